#pragma once

namespace Vok {

// Makes the program's main windows check for updates through the update
// window: the Help menu's check and the automatic check after start both use
// one window, made on the first check and kept until the program quits.
void installUpdateChecker();

} // namespace Vok
