/*
 * Chooses a font family that can draw the edition's script and registers it as a Qt font
 * substitute. setLanguage() has to come first, because cover() reads the stored language and does
 * nothing while it is neither "ja" nor "zh". cover() asks the font database and leaves the choice
 * to familyFor(), which depends only on its arguments.
 */
#include "vokfontfallback.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

QString g_language;

QStringList knownFamilies(const QString& language)
{
    // The order is the preference: familyFor() takes the first one that is installed and has the
    // script.
    if (language == QLatin1String("ja"))
        return {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"), QStringLiteral("IPAGothic"),
                QStringLiteral("IPAPGothic"),       QStringLiteral("TakaoGothic"),  QStringLiteral("VL Gothic")};
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("AR PL UMing CN")};
}

bool hasWritingSystem(const QString& language)
{
    return language == QLatin1String("ja") || language == QLatin1String("zh");
}

} // namespace

void VokFontFallback::setLanguage(const QString& language)
{
    g_language = language;
}

void VokFontFallback::setApplicationFont()
{
    QFont font;
    font.setFamily(QStringLiteral("Tahoma"));
    cover(font.family());
    QGuiApplication::setFont(font);
}

QString VokFontFallback::desktopFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void VokFontFallback::cover(const QString& family)
{
    if (family.isEmpty() || !hasWritingSystem(g_language))
        return;
    const QFontDatabase::WritingSystem script =
        g_language == QLatin1String("ja") ? QFontDatabase::Japanese : QFontDatabase::SimplifiedChinese;
    const QFontDatabase database;
    const QString found =
        familyFor(g_language, family, database.families(script),
                  [&database, script](const QString& name) { return database.writingSystems(name).contains(script); });
    // Either no family has the script, or the family draws it itself and needs no substitute.
    if (found.isEmpty() || found == family)
        return;
    QStringList substitutes = QFont::substitutes(family);
    if (substitutes.value(0) == found)
        return;
    substitutes.removeAll(found);
    substitutes.prepend(found);
    // insertSubstitutions() appends to an existing list, so the old one is removed first. With "A,
    // IPAGothic" registered and IPAGothic found, the list becomes "IPAGothic, A"; without the
    // removal A would stay in front.
    QFont::removeSubstitutions(family);
    QFont::insertSubstitutions(family, substitutes);
}

QString VokFontFallback::familyFor(const QString& language, const QString& wanted, const QStringList& installed,
                                   const HasScript& hasScript)
{
    if (!hasWritingSystem(language))
        return QString();
    if (installed.contains(wanted, Qt::CaseInsensitive) && hasScript(wanted))
        return wanted;
    for (const QString& known : knownFamilies(language)) {
        if (installed.contains(known, Qt::CaseInsensitive) && hasScript(known))
            return known;
    }
    // Last resort, in the order of the installed list: the script is covered, whatever the style
    // of the family.
    for (const QString& family : installed) {
        if (hasScript(family))
            return family;
    }
    return QString();
}
