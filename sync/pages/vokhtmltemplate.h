#pragma once

#include <QString>

// A page template of the htmls folder, read once and kept: later loads
// answer from memory unless the setting "disable_css_cache" asks for the
// file every time (handy while a page is being written). The marker
// "_BG_COLOR_" becomes the background colour given, by default nothing.
class VokHtmlTemplate
{
public:
    // Reads the file when nothing is kept yet or the cache is off; a file
    // that cannot be read leaves an empty text.
    void load(const QString& file);
    QString text() const { return m_text; }
    QString backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QString& colour) { m_backgroundColor = colour; }

    static bool isCacheDisabled();

private:
    QString m_text;
    QString m_backgroundColor;
};
