#include "vokapplication.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "vokfontfallback.h"
#include "vokpref.h"

VokApplication::VokApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Source strings are UTF-8, which is what tr() reads in Qt 5.
    // Skin pictures come with "@2x" twins; on a screen of double density Qt
    // takes those and draws them at half their pixel size.
    setAttribute(Qt::AA_UseHighDpiPixmaps);
}

VokApplication::~VokApplication() = default;

VokApplication* VokApplication::instance()
{
    return qobject_cast<VokApplication*>(QCoreApplication::instance());
}

void VokApplication::setSettings(VokPref* settings)
{
    m_settings = settings;
    VokPref::setCurrent(settings);
}

QStringList VokApplication::translationFiles(const QString& languageDir, const QString& language)
{
    // The suffix is compared here, not by a name filter, which would load
    // the regular expression compiler at every start.
    const QFileInfoList files = QDir(languageDir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList matching;
    for (const QFileInfo& file : files) {
        if (!file.fileName().endsWith(QLatin1String(".qm"), Qt::CaseInsensitive))
            continue;
        const QString base = file.completeBaseName();
        const int at = base.indexOf('_');
        if (at >= 0 && base.mid(at + 1) == language)
            matching << file.absoluteFilePath();
    }
    return matching;
}

int VokApplication::installTranslators(const QString& languageDir, const QString& language)
{
    // Numbers, sizes and dates of the interface follow its language, not
    // the machine's locale, so they match the translated texts around them.
    if (!language.isEmpty())
        QLocale::setDefault(QLocale(language));
    VokFontFallback::setLanguage(language);
    // Installed first: a translator installed later is asked first, so the
    // program's own texts win where both know a text.
    if (QTranslator* qt = loadQtTranslator(language, this))
        installTranslator(qt);
    const QStringList files = translationFiles(languageDir, language);
    for (const QString& file : files) {
        auto* translator = new QTranslator(this);
        translator->load(file);
        installTranslator(translator);
    }
    return files.size();
}

QTranslator* VokApplication::loadQtTranslator(const QString& language, QObject* parent)
{
    if (language.isEmpty())
        return nullptr;
    auto* translator = new QTranslator(parent);
    // The locale's UI languages lead "zh" to the file of its main region,
    // qtbase_zh_CN.qm.
    if (translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return translator;
    delete translator;
    return nullptr;
}
