#include "vokutils.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

bool isPrivateFolder(const QString& path, QString* error)
{
    QString ignored;
    QString* why = error ? error : &ignored;
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        *why = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = QStringLiteral("%1 is not a folder").arg(path);
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *why = QStringLiteral("%1 belongs to user %2").arg(path).arg(info.st_uid);
        return false;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *why = QStringLiteral("%1 is open to other users (mode %2)").arg(path).arg(info.st_mode & 07777, 0, 8);
        return false;
    }
    return true;
}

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

QString makePrivateFolder(const QString& path, QString* error)
{
    QString why;
    // Made with its mode in one step; one that already exists must be ours
    // and closed, whoever made it.
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST)
        why = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    else if (isPrivateFolder(path, &why))
        return QDir::cleanPath(path);
    if (error)
        *error = why;
    return QString();
}

bool makePrivatePath(const QString& path)
{
    const QString folder = QDir::cleanPath(QDir().absoluteFilePath(path));
    // The folders that are missing, the outermost first.
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString above = QFileInfo(at).path();
        if (above == at)
            break;
        at = above;
    }
    for (const QString& made : qAsConst(missing)) {
        // With its mode in one step, as for a file: never open to others.
        if (::mkdir(QFile::encodeName(made).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(folder).isDir();
}

QString privateRuntimeDir(QString* error)
{
    QString why;
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && isPrivateFolder(runtime, &why))
        return QDir::cleanPath(runtime);
    // Never the shared temporary folder: another user could make the
    // folder there first. Under the user's own cache folder nobody else can.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) {
        if (error)
            *error = QStringLiteral("no cache folder under the home folder");
        return QString();
    }
    return makePrivateFolder(cache + QStringLiteral("/vok-runtime"), error);
}

QString privateTempDir(const QString& name, QString* error)
{
    const QString shared = QDir(QDir::tempPath()).absoluteFilePath(name);
    QString why;
    const QString folder = makePrivateFolder(shared, &why);
    if (!folder.isEmpty())
        return folder;
    // Another user made it, or opened it: the spool moves to a folder of
    // this user's own.
    const QString runtime = privateRuntimeDir(&why);
    const QString own = runtime.isEmpty() ? QString() : makePrivateFolder(runtime + "/" + name, &why);
    if (own.isEmpty() && error)
        *error = why;
    return own;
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

const char* const OrganisationName = "Quillon";

QStringList formerOrganisationNames()
{
    return {QStringLiteral("pelmo"), QStringLiteral("kalvo")};
}

QString userAppDataDir(const QString& appKey)
{
    if (!isSafeFileName(appKey))
        return QString();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    QDir().mkpath(base);
    const QString vendor = base + QLatin1Char('/') + QLatin1String(OrganisationName);
    const QString dir = vendor + QStringLiteral("/") + appKey;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner;
    // Downloaded installers are started from here: no one else may put a file in.
    for (const QString& folder : {vendor, dir}) {
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            writeDebugFailure(".\\vokutils", __LINE__, "vokutils::userAppDataDir");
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
    writeDebugFailure(".\\vokutils", 505, "Vok::openNewProcessWithNoJob");
    return false;
}

} // namespace Vok
