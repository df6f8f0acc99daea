#pragma once

#include <QIcon>
#include <QString>

// Files of the current skin as the cards load them.
namespace CardSkin {

// The full path of the current skin's file of that name; empty when the
// skin has none. The skin list gives paths inside the program folder
// relative to it; these are made absolute here, so loading never depends on
// the working directory.
QString filePath(const QString& name);

// The current skin's picture of that name as an icon; null when the skin
// has none.
QIcon icon(const QString& name);

// icon with its disabled form drawn as the glyph itself, faint. The style
// makes a disabled icon by pulling it towards white, so on a dark skin a
// light glyph would look as live disabled as enabled. Set such icons in
// code: a style rule's icon replaces the disabled form at every restyle.
QIcon withFaintDisabled(const QIcon& icon);

} // namespace CardSkin
