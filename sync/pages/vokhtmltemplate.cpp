/*
 * Reads a page template and fills in its background colour.
 */
#include "vokhtmltemplate.h"

#include "vokwebpagetext.h"
#include "vokpref.h"
#include "vokutils.h"

bool VokHtmlTemplate::isCacheDisabled()
{
    const VokPref* pref = Vok::settings();
    return pref && pref->value(QStringLiteral("disable_css_cache"), false).toBool();
}

void VokHtmlTemplate::load(const QString& file)
{
    // Empty text counts as nothing kept, so a failed read is tried again.
    if (!m_text.isEmpty() && !isCacheDisabled())
        return;
    m_text = VokWebPageText::readHtmlsFile(file);
    // A colour set later takes effect only at the next read.
    m_text.replace(QStringLiteral("_BG_COLOR_"), m_backgroundColor);
}
