#include "vokutils.h"

#include <cerrno>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include "vokdebuglog.h"
#include "vokpref.h"

namespace {
QString g_applicationDirOverride;
Vok::ProcessStarter g_processStarter = nullptr;

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    return QProcess::startDetached(program, arguments, workingDir);
}
} // namespace

namespace Vok {

QString applicationDir()
{
    if (!g_applicationDirOverride.isEmpty())
        return g_applicationDirOverride;
    return QCoreApplication::applicationDirPath();
}

void setApplicationDirOverride(const QString& dir)
{
    g_applicationDirOverride = dir;
}

VokPref* settings()
{
    return VokPref::current();
}

QString clientsDistPath(const QString& relativePath)
{
    const QString appDir = applicationDir();
    const QString appKey = settings() ? settings()->appKey() : QString();
    const QString dist = appDir + "/clients.dist/" + appKey + relativePath;
    if (!appKey.isEmpty() && QFileInfo::exists(dist))
        return dist;
    return appDir + relativePath;
}

bool isCacheMode()
{
    VokPref* pref = settings();
    if (!pref)
        return true;
    if (pref->customizeCode() == QLatin1String("360"))
        return false;
    const QString installPath = pref->value("install_path").toString();
    if (installPath.isEmpty())
        return true;
    return QDir(installPath) != QDir(applicationDir());
}

bool isValidEmail(const QString& text)
{
    if (text.isEmpty())
        return false;
    static const QRegularExpression re(QStringLiteral(
        "^[a-zA-Z0-9!#$%&'*+\\/=?^_`{|}~-]+(?:\\.[a-zA-Z0-9!#$%&'*+\\/=?^_`{|}~-]+)*"
        "@(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?$"),
        QRegularExpression::InvertedGreedinessOption);
    return re.match(text).hasMatch();
}

QString platformName()
{
    // The server knows clients by this name; every desktop build sends it.
    return QStringLiteral("win");
}

QString osVersionName()
{
    // The server groups clients by "name;version"; a Linux build reports its
    // kernel family and release in the same shape.
    const QString type = QSysInfo::productType();
    const QString version = QSysInfo::productVersion();
    if (type.isEmpty() || version.isEmpty() || version == QLatin1String("unknown"))
        return QStringLiteral("linux;other");
    return type.toLower() + ";" + version;
}

QString documentsDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + "/Documents";
    QDir().mkpath(dir);
    return dir;
}

void setProcessStarter(ProcessStarter starter)
{
    g_processStarter = starter;
}

bool openNewProcessWithNoJob(const QString& program, const QStringList& arguments,
                             const QString& workingDir)
{
    if (program.isEmpty())
        return false;
    // A detached process is not a child of ours: it outlives us and is not
    // part of our process group, which is what the hand-off needs.
    ProcessStarter starter = g_processStarter ? g_processStarter : &startDetached;
    if (starter(program, arguments, workingDir))
        return true;
    writeDebugLog("%s(%d): in %s : %s %08x\n", ".\\vokutils", 505, "Vok::openNewProcessWithNoJob",
                  qPrintable(QDateTime::currentDateTime().toString("yyyy/MM/dd hh:mm:ss")), errno);
    return false;
}

} // namespace Vok
