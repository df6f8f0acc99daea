#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Chinese and Japanese texts drawn in a skin font that has no CJK glyphs
// (Tahoma, or a family the user picked) would fall back to whatever font
// fontconfig finds first: in the Japanese edition often a Chinese one, whose
// kanji have the wrong shapes. The edition's script family is registered as
// the first substitute of every family the program draws with, so Latin
// text keeps the skin's font and CJK text gets glyphs of its own language.
class VokFontFallback
{
public:
    using HasScript = std::function<bool(const QString& family)>;

    // The edition's language ("zh", "ja"); other languages need no fallback.
    static void setLanguage(const QString& language);
    // The program's default font (Tahoma where installed), covered for the
    // edition; the skin's style sheet names its own family over it.
    static void setApplicationFont();
    // The desktop's interface font: the family a skin that names none draws
    // in.
    static QString desktopFamily();
    // Makes the script family the first substitute of family (no-op when
    // family already has the script or no installed family has it).
    static void cover(const QString& family);
    // The family that draws the language's script in place of wanted:
    // wanted itself when it has the script, else the first installed of the
    // language's known families, else any installed family with the script,
    // else empty.
    static QString familyFor(const QString& language, const QString& wanted, const QStringList& installed,
                             const HasScript& hasScript);
};
