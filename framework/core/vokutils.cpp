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
#include <QUrl>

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

bool isSafeFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains('/')
           && !name.contains('\\') && !name.contains(QChar(0));
}

QString urlFileName(const QString& url)
{
    QString name = QUrl(url).path(QUrl::FullyDecoded);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

QString userAppDataDir(const QString& appKey)
{
    if (!isSafeFileName(appKey))
        return QString();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    QDir().mkpath(base);
    const QString vendor = base + QStringLiteral("/Quillon");
    const QString dir = vendor + QStringLiteral("/") + appKey;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner;
    // Downloaded installers are started from here: no one else may put a file in.
    for (const QString& folder : {vendor, dir}) {
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            writeDebugLog("%s(%d): in %s : %s %08x\n", ".\\vokutils", __LINE__, "vokutils::userAppDataDir",
                          qPrintable(QDateTime::currentDateTime().toString("yyyy/MM/dd hh:mm:ss")), errno);
        QFile::setPermissions(folder, ownerOnly);
    }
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
