#pragma once

#include <QString>

// Files of the current skin as the cards load them.
namespace CardSkin {

// The full path of the current skin's file of that name; empty when the
// skin has none. The skin list gives paths inside the program folder
// relative to it; these are made absolute here, so loading never depends on
// the working directory.
QString filePath(const QString& name);

} // namespace CardSkin
