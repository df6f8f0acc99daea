/*
 * Gives each test process a throwaway world to run in and watches what it logs. The environment
 * step comes first: it creates the temporary home that the path variables point into, and a
 * program folder refuses to be built without it. A program folder then fills a second temporary
 * directory with copies from the build output and redirects the program's idea of its own
 * directory there for as long as the object lives. Message collection stands apart, sharing a
 * mutex-guarded list between the installed handler and the collector object.
 */
#include "voktest.h"

#include <cstdlib>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QTranslator>

#include "vokapplication.h"
#include "vokfontfallback.h"
#include "vokutils.h"

namespace {
// Null until initEnvironment() runs and again once the exit handler has deleted it; ProgramDir
// takes null to mean the environment was never set up.
QTemporaryDir* g_home = nullptr;

void setEnv(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}
} // namespace

namespace VokTest {

QString binDir()
{
    return QStringLiteral(VOK_TEST_BIN_DIR);
}

QString sourceDir()
{
    return QStringLiteral(VOK_TEST_SOURCE_DIR);
}

QString homeDir()
{
    return g_home ? g_home->path() : QString();
}

void initEnvironment()
{
    // The template's XXXXXX becomes a unique suffix, so parallel test processes get separate
    // homes. tempPath() is read here while TMPDIR still has the caller's value; further down it is
    // pointed inside this home.
    g_home = new QTemporaryDir(QDir::tempPath() + "/voktest-XXXXXX");
    const QString home = g_home->path();
    for (const char* sub : {"/config", "/data", "/cache", "/runtime", "/tmp"})
        QDir().mkpath(home + sub);
    // The XDG rules want the runtime folder accessible to its owner alone, hence mode 0700.
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
    setEnv("HOME", home);
    setEnv("XDG_CONFIG_HOME", home + "/config");
    setEnv("XDG_DATA_HOME", home + "/data");
    setEnv("XDG_CACHE_HOME", home + "/cache");
    setEnv("XDG_RUNTIME_DIR", home + "/runtime");
    setEnv("TMPDIR", home + "/tmp");
    // The program's saved passwords stay out of the keyring of whoever runs
    // the tests.
    setEnv("VOK_NO_SECRET_SERVICE", "1");
    // A platform chosen by the caller wins, which lets a test be run again on a real X server. It
    // has to be settled before the application object loads its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Deleting the QTemporaryDir removes the whole tree at normal exit.
    std::atexit([] {
        delete g_home;
        g_home = nullptr;
    });
}

void useShotLanguage()
{
    const QString language = qEnvironmentVariable("VOK_SHOTS_LANGUAGE");
    if (language.isEmpty())
        return;
    // Qt's own texts first, as the program installs them.
    static QTranslator* qt = VokApplication::loadQtTranslator(language, nullptr);
    if (qt)
        QCoreApplication::installTranslator(qt);
    // Static because installTranslator() takes no ownership and the translator must outlive this
    // call. Qt searches the latest installed first, so these texts take precedence over Qt's own.
    static QTranslator translator;
    if (!translator.load(binDir() + "/lang/vok_" + language + ".qm"))
        qFatal("no translation for the language \"%s\"", qPrintable(language));
    QCoreApplication::installTranslator(&translator);
    QLocale::setDefault(QLocale(language));
    VokFontFallback::setLanguage(language);
    // Under a plain QCoreApplication the cast gives null and the font step is skipped, as fonts
    // need a GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        VokFontFallback::cover(QGuiApplication::font().family());
}

bool copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy() refuses to overwrite, so an existing target has to go first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Matches on the trimmed text before the first "=", ignoring sections, and rewrites every line
// with that key. With key "b" and value "5", "a=1\nb=2" becomes "a=1\nb=5"; with key "c" it gains
// a third line, "c=5". A file that can't be opened counts as empty and is created.
bool setIniValue(const QString& path, const QString& key, const QString& value)
{
    QFile file(path);
    QStringList lines;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    bool found = false;
    for (QString& line : lines) {
        if (line.section(QLatin1Char('='), 0, 0).trimmed() == key) {
            line = key + "=" + value;
            found = true;
        }
    }
    if (!found)
        lines << key + "=" + value;
    return writeFile(path, lines.join(QLatin1Char('\n')).toUtf8());
}

ProgramDir::ProgramDir()
{
    // Without the test's own home the program's settings are the runner's,
    // shared with every test process running beside this one.
    if (!g_home)
        qFatal("A program folder needs the test environment: use VOK_TEST_MAIN");
    // Only what the program finds beside itself: distribution files,
    // templates and shipped packs. Skins, translations and pages are linked
    // by path lookups of their own tests.
    const QDir bin(binDir());
    const QStringList files = bin.entryList({"*.txt", "*.rdb"}, QDir::Files);
    for (const QString& name : files)
        copyFile(bin.filePath(name), m_dir.filePath(name));
    // Tests talk only to servers they start: the shipped speech service of
    // the demo server is left out.
    static const QRegularExpression speech(QStringLiteral("(^|\n)tts_url=[^\n]*"));
    // The group keeps the line break before the key: "x=1\ntts_url=abc\ny=2" becomes
    // "x=1\ntts_url=\ny=2". Without it the line would be joined to the one above.
    for (const QString& name : bin.entryList({"settings_*.txt"}, QDir::Files)) {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        // The namespace's writeFile: the member takes a name, not a path.
        VokTest::writeFile(m_dir.filePath(name), QString(text).replace(speech, QStringLiteral("\\1tts_url=")).toUtf8());
    }
    // The shipped packs, and the md5s of them as published ("<server>_md5").
    QStringList shipped{QStringLiteral("packs")};
    shipped += bin.entryList({"*_md5"}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : qAsConst(shipped)) {
        QDirIterator files(bin.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // The path relative to the output folder is kept, so nested pack folders come out with
            // the same layout.
            copyFile(file, m_dir.filePath(bin.relativeFilePath(file)));
        }
    }
    // Runs after the copying, so it changes the copied settings.txt and not the one in the build
    // output.
    const QString appKey = qEnvironmentVariable("VOK_SHOTS_APP_KEY");
    if (!appKey.isEmpty())
        setIniValue(m_dir.filePath("settings.txt"), QStringLiteral("app_key"), appKey);
    Vok::setApplicationDirOverride(m_dir.path());
}

ProgramDir::~ProgramDir()
{
    // This body runs before m_dir is destroyed, so the override is withdrawn while the folder
    // still exists.
    Vok::setApplicationDirOverride(QString());
}

void ProgramDir::writeFile(const QString& name, const QByteArray& content) const
{
    VokTest::writeFile(m_dir.filePath(name), content);
}

} // namespace VokTest

namespace VokTest {

namespace {
QMutex g_warningMutex;
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

// Can be entered from several threads at once, so the append is locked; the lock is released
// before the message is forwarded.
void collectWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        QMutexLocker lock(&g_warningMutex);
        g_warnings << message;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

WarningCollector::WarningCollector()
{
    {
        // Starts each collector with an empty list, before the handler can add to it.
        QMutexLocker lock(&g_warningMutex);
        g_warnings.clear();
    }
    m_previous = qInstallMessageHandler(collectWarning);
    g_previousHandler = m_previous;
}

WarningCollector::~WarningCollector()
{
    qInstallMessageHandler(m_previous);
    g_previousHandler = nullptr;
}

// A case-sensitive substring match, returning a copy made under the lock.
QStringList WarningCollector::containing(const QString& text) const
{
    QMutexLocker lock(&g_warningMutex);
    return g_warnings.filter(text);
}

} // namespace VokTest
