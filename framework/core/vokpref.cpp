#include "vokpref.h"

#include <atomic>

#include <unistd.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include "vokutils.h"

namespace {
VokPref* g_current = nullptr;

const char* const SettingsGroup = "Settings/";
// Where the online update service answers when the distribution names none.
const char* const DefaultUpdateUrl = "http://127.0.0.1:8765/ols/update";

// The folder of the settings file is the user's alone, as the file is,
// before the store makes it on its first write: made so when missing, and
// closed when an earlier version made it open to everyone.
void protectStoreFolder(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (Vok::makePrivatePath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString upperDriveLetter(QString path)
{
    if (path.size() > 1 && path.at(1) == QLatin1Char(':'))
        path[0] = path.at(0).toUpper();
    return path;
}

// The temporary folder is removed with everything in it at exit, so its name
// must never climb out of the system temporary folder or hit another user's.
QString safeTempName(const QString& appName)
{
    // Checked by hand: tempDir() asks at each spooled reply and at every
    // exit, and a regular expression here compiled one each time.
    QString name = appName;
    for (QChar& c : name) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                          || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                          || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                          || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!kept)
            c = QLatin1Char('_');
    }
    if (name.isEmpty() || name.count('.') == name.size())
        name = QStringLiteral("vok");
    return name + "-" + QString::number(getuid());
}
} // namespace

VokPref::VokPref(QObject* parent)
    : QObject(parent)
    , m_vendor(QLatin1String(Vok::OrganisationName))
    , m_updateUrl(QString::fromLatin1(DefaultUpdateUrl))
{
    if (!g_current)
        g_current = this;
    readDistributionFile();
    // One name for every file of the program: its settings, its data and
    // cache (Qt's standard places follow the organisation and application
    // names) and the updater's downloads.
    QCoreApplication::setOrganizationDomain(m_vendor);
    QCoreApplication::setOrganizationName(m_vendor);
    openStore(m_iniAppKey);
}

VokPref::~VokPref()
{
    m_writer.waitForDone();
    if (m_store) {
        m_store->sync();
        protectStoreFile();
    }
    if (g_current == this)
        g_current = nullptr;
}

VokPref* VokPref::current()
{
    return g_current;
}

void VokPref::setCurrent(VokPref* pref)
{
    g_current = pref;
}

QString VokPref::findDistributionFile(const QString& appDir, const QString& baseName)
{
    // "a_b_c" tries settings_a_b.txt, then settings_a.txt; the full base name
    // itself is never tried.
    QString name = baseName;
    for (;;) {
        const int at = name.lastIndexOf('_');
        if (at < 1)
            break;
        name = name.left(at);
        const QString candidate = appDir + "/settings_" + name + ".txt";
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return appDir + "/settings.txt";
}

void VokPref::readDistributionFile()
{
    m_distributionFile = findDistributionFile(Vok::applicationDir(), programBaseName());
    QSettings file(m_distributionFile, QSettings::IniFormat);
    file.setIniCodec("UTF-8");

    m_iniAppKey = file.value("app_key").toString();
    if (!m_iniAppKey.isEmpty())
        m_appKey = m_iniAppKey;
    m_clientId = file.value("client_id").toInt();
    const QString name = file.value("app_name").toString();
    if (!name.isEmpty())
        m_appName = name;
    // The folders of the standard places are named by the key, as the
    // updater's folder is; the display name is for the eye only.
    const QString folderName = m_iniAppKey.isEmpty() ? name : m_iniAppKey;
    if (!folderName.isEmpty())
        QCoreApplication::setApplicationName(folderName);
    const QString url = file.value("update_url").toString();
    if (!url.isEmpty())
        m_updateUrl = url;
    const QString version = file.value("app_version").toString();
    if (!version.isEmpty())
        m_appVersion = version;
    const QString code = file.value("customize_code").toString();
    if (!code.isEmpty())
        m_customizeCode = code;
}

void VokPref::openStore(const QString& applicationName)
{
    if (m_store)
        return;
    if (m_customizeCode == QLatin1String("360")) {
        m_store = new QSettings(dataDir() + "/prefs.ini", QSettings::IniFormat);
        protectStoreFolder(m_store->fileName());
        delayStoreWrites();
        protectStoreFile();
        return;
    }
    const QString application = applicationName.isEmpty() ? appName() : applicationName;
    m_store = new QSettings(QSettings::IniFormat, QSettings::UserScope, m_vendor, application);
    protectStoreFolder(m_store->fileName());
    delayStoreWrites();
    adoptFormerStore(application);
    protectStoreFile();
}

void VokPref::delayStoreWrites()
{
    // The store asks for its write from the event loop as soon as a value
    // changed, which on a start is before the first page has drawn: a write
    // with its syncs to the disk that the page does not need. The request is
    // held back and the write done a moment later, through sync(), which
    // also keeps the file the user's alone.
    m_writeTimer = new QTimer(this);
    m_writeTimer->setSingleShot(true);
    m_writeTimer->setInterval(WriteDelayMs);
    connect(m_writeTimer, &QTimer::timeout, this, &VokPref::writeInBackground);
    m_store->installEventFilter(this);
    m_writer.setMaxThreadCount(1);
}

void VokPref::writeInBackground()
{
    // A write still waiting for its turn takes this value with it.
    if (m_writeQueued.exchange(true))
        return;
    m_writer.start([this] {
        m_writeQueued = false;
        sync();
    });
}

bool VokPref::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_store && event->type() == QEvent::UpdateRequest) {
        if (!m_writeTimer->isActive())
            m_writeTimer->start();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void VokPref::adoptFormerStore(const QString& application)
{
    // Settings an installer once recorded under a former organisation name
    // are read once into the one store; the former file stays as it was.
    if (QFileInfo::exists(m_store->fileName()))
        return;
    for (const QString& former : Vok::formerOrganisationNames()) {
        QSettings old(QSettings::IniFormat, QSettings::UserScope, former, application);
        if (!QFileInfo::exists(old.fileName()))
            continue;
        const QStringList keys = old.allKeys();
        QMutexLocker lock(&m_storeMutex);
        m_keptValues.clear();
        for (const QString& key : keys)
            m_store->setValue(key, old.value(key));
        m_store->sync();
        return;
    }
}

void VokPref::protectStoreFile() const
{
    // Saved passwords are only obfuscated, so the file is the user's alone.
    const QString file = storeFileName();
    if (!file.isEmpty() && QFileInfo::exists(file))
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString VokPref::storeFileName() const
{
    return m_store ? m_store->fileName() : QString();
}

QVariant VokPref::value(const QString& key, const QVariant& defaultValue) const
{
    QMutexLocker lock(&m_storeMutex);
    if (!m_store)
        return defaultValue;
    auto kept = m_keptValues.constFind(key);
    if (kept == m_keptValues.constEnd()) {
        const QString storeKey = SettingsGroup + key;
        KeptValue read;
        read.present = m_store->contains(storeKey);
        if (read.present)
            read.value = m_store->value(storeKey);
        kept = m_keptValues.insert(key, read);
    }
    return kept->present ? kept->value : defaultValue;
}

bool VokPref::setValue(const QString& key, const QVariant& value, bool sync)
{
    QMutexLocker lock(&m_storeMutex);
    if (!m_store)
        return false;
    // Cleared whole: the store reads a key by its normalised form, which
    // another spelling of this key may share.
    m_keptValues.clear();
    const QString storeKey = SettingsGroup + key;
    // A start sets values it mostly finds stored already (the skin, the
    // data version): set again, each would rewrite and flush the whole file.
    if (!m_store->contains(storeKey) || m_store->value(storeKey) != value)
        m_store->setValue(storeKey, value);
    if (!sync)
        return true;
    m_store->sync();
    protectStoreFile();
    return m_store->status() == QSettings::NoError;
}

void VokPref::remove(const QString& key)
{
    QMutexLocker lock(&m_storeMutex);
    if (!m_store)
        return;
    m_keptValues.clear();
    m_store->beginGroup(SettingsGroup + key);
    m_store->remove(QString());
    m_store->endGroup();
}

void VokPref::sync()
{
    QMutexLocker lock(&m_storeMutex);
    if (!m_store)
        return;
    // A sync also reads what another copy of the program wrote.
    m_keptValues.clear();
    m_store->sync();
    protectStoreFile();
}

bool VokPref::isJapaneseEdition() const
{
    return m_appKey.endsWith(QLatin1String("-jp"));
}

QVariant VokPref::distributionValue(const QString& key, const QVariant& defaultValue) const
{
    if (m_distributionFile.isEmpty())
        return defaultValue;
    QSettings file(m_distributionFile, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    return file.value(key, defaultValue);
}

QVariant VokPref::runtimeValue(const QString& key, const QVariant& defaultValue) const
{
    return m_runtimeValues.value(key, defaultValue);
}

QString VokPref::appName()
{
    if (m_appName.isEmpty())
        m_appName = programBaseName();
    return m_appName;
}

QString VokPref::programBaseName()
{
    if (m_programBaseName.isEmpty()) {
        QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (name.endsWith(QLatin1String("_dbg")))
            name.chop(4);
        m_programBaseName = name;
    }
    return m_programBaseName;
}

QString VokPref::displayVersion() const
{
    if (m_appVersion.count('.') <= 2)
        return m_appVersion;
    return m_appVersion.left(m_appVersion.lastIndexOf('.'));
}

bool VokPref::isBetaVersion() const
{
    const QStringList parts = m_appVersion.split('.', Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return false;
    return parts.at(2).toInt() % 2 == 0;
}

QString VokPref::dataDir()
{
    QString dir;
    if (m_customizeCode == QLatin1String("360")) {
        if (m_commonAppData.isEmpty())
            m_commonAppData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        dir = m_commonAppData + QStringLiteral("/%1/%2").arg(QCoreApplication::organizationName(), m_appKey);
    } else if (Vok::isCacheMode()) {
        if (hasDistributionDataDir())
            dir = Vok::applicationDir() + "/clients.dist/" + m_appKey;
    } else {
        dir = value("appdatadir").toString();
    }
    if (dir.isEmpty()) {
        // The program folder of a Linux installation is not writable, so the
        // per-user data folder takes its place.
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        adoptFormerDataDir(dir);
    }
    return dir;
}

bool VokPref::hasDistributionDataDir()
{
    // Asked on every look for a pack or a voice: the folder is looked for
    // once it was found, and again while it is missing.
    const QString program = Vok::applicationDir();
    QMutexLocker lock(&m_distributionMutex);
    if (!m_distributionDataDirOf.isEmpty() && m_distributionDataDirOf == program)
        return true;
    if (!QFileInfo(program + "/clients.dist/").isDir())
        return false;
    m_distributionDataDirOf = program;
    return true;
}

void VokPref::adoptFormerDataDir(const QString& dir)
{
    // Once a run: the user's files from the folder a former organisation
    // name kept them in move to the one folder, unless it has databases of
    // its own already (the updater's downloads may be there before).
    if (m_formerDataRead)
        return;
    m_formerDataRead = true;
    if (!QDir(dir).entryList({QStringLiteral("*.rdb")}, QDir::Files).isEmpty())
        return;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList names{m_appName, QCoreApplication::applicationName()};
    names.removeAll(QString());
    for (const QString& former : Vok::formerOrganisationNames()) {
        for (const QString& name : qAsConst(names)) {
            const QString old = base + QLatin1Char('/') + former + QLatin1Char('/') + name;
            if (!QFileInfo(old).isDir() || QDir(old).isEmpty())
                continue;
            QDir().mkpath(dir);
            const QStringList entries = QDir(old).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (!QFileInfo::exists(dir + QLatin1Char('/') + entry))
                    QFile::rename(old + QLatin1Char('/') + entry, dir + QLatin1Char('/') + entry);
            }
            QDir(old).rmdir(old);
            return;
        }
    }
}

QString VokPref::rootDir()
{
    if (!m_rootDir.isEmpty())
        return m_rootDir;
    const QString appDir = Vok::applicationDir();
    QString root = appDir;
    if (!QFileInfo(appDir + "/skin").isDir()) {
        for (const char* relative : {"/../dist/skin", "/../../skin", "/../../../skin"}) {
            const QFileInfo info(appDir + relative);
            if (info.isDir()) {
                root = QDir(info.absoluteFilePath() + "/..").absolutePath();
                break;
            }
        }
    }
    m_rootDir = upperDriveLetter(QDir::cleanPath(root));
    return m_rootDir;
}

QString VokPref::tempDir()
{
    // The spool holds the server's replies (the e-mail, every learned row)
    // and the pack zips between their check and their install: a folder
    // that only this user can enter, never one another user made.
    const QString name = safeTempName(appName());
    // Chosen once per process: replies and the zips they resume must not
    // move between two folders when the shared one changes meanwhile.
    static QMutex mutex;
    static QHash<QString, QString> chosen;
    static QHash<QString, QString> made;
    QMutexLocker lock(&mutex);
    // This copy's folder made before and still a private folder of this
    // user's: its parent was checked when it was made, and nobody else can
    // replace what lies in a private folder. Only a folder that is gone or
    // changed is made and checked again, with its parent.
    const QString before = made.value(name);
    if (!before.isEmpty() && Vok::isPrivateFolder(before))
        return upperDriveLetter(before);
    QString why;
    QString shared = chosen.value(name);
    if (shared.isEmpty() || Vok::makePrivateFolder(shared, &why).isEmpty()) {
        shared = Vok::privateTempDir(name, &why);
        chosen.insert(name, shared);
    }
    // Another copy of the program under this account (started from another
    // home) shares that folder: each copy keeps to a folder of its own inside
    // it, so one copy's exit never takes the other's files.
    const QString folder =
        shared.isEmpty()
            ? QString()
            : Vok::makePrivateFolder(shared + QStringLiteral("/run-%1").arg(QCoreApplication::applicationPid()), &why);
    made.insert(name, folder);
    if (!folder.isEmpty())
        return upperDriveLetter(folder);
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qWarning() << "VokPref: no private temporary folder:" << why;
    // Nothing that is not private: the spool's users refuse an empty one.
    return QString();
}

QString VokPref::skinTempDir()
{
    const QString dir = tempDir();
    QDir(dir).mkpath("skin");
    return dir + "/skin";
}

bool VokPref::removeDir(const QString& path)
{
    // removeRecursively deletes symbolic links themselves and never what they
    // point to.
    QDir dir(path);
    if (!dir.exists())
        return false;
    return dir.removeRecursively();
}
