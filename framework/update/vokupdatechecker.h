#pragma once

class QWidget;
struct VokUpdateRequest;

namespace Vok {

// The program's answer to a main window's update check: the Help menu's
// check and the automatic check after start both use one window, made on the
// first check (window is null then) and kept until the program quits. Hands
// the window the request, starts its check and returns the window to keep.
QWidget* checkForUpdatesInWindow(QWidget* window, const VokUpdateRequest& request);

} // namespace Vok
