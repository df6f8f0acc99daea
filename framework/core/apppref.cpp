/*
 * Keeps the client's preferences: the signed-in user and current book, the servers, saved
 * passwords, and the folders for books, apps and packs. The constructor loads the often used
 * values into members, and the setters change member and stored setting together. User and book
 * share m_userMutex, which is held only to copy or assign them, not during settings access, host
 * calls or signals. The sign-in password goes to the secret store first and falls back to a
 * scrambled setting. The folder lists are ordered for a search such as findExistingFile(), where
 * the first match wins.
 */
#include "apppref.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTextCodec>

#include "caracrypt.h"
#include "voksecretstore.h"
#include "vokframeworkhost.h"
#include "vokutils.h"

namespace {
// scramble() and unscramble() have to use the same key, or stored values would not come back as
// text.
const char* const CipherKey = "plum-vent-rook";
// One byte is kept for the closing zero, which leaves 1023 for text, or 2046 hex digits.
constexpr int BufferSize = 1024;
// Deployment addresses: the local stand-in server answers on loopback.
const QString DefaultServerDomain = QStringLiteral("http://127.0.0.1:%1/").arg(VOK_SERVER_PORT);
const QString JapaneseSiteUrl = QStringLiteral("http://127.0.0.1:%1/site/ja/").arg(VOK_SERVER_PORT);
const QString SiteUrl = QStringLiteral("http://127.0.0.1:%1/site/zh/").arg(VOK_SERVER_PORT);

int serverIndex(const QString& key, int count)
{
    // The same key keeps its server as long as the list's length and order stay: "ab" sums to 97 +
    // 98 = 195, which with 2 servers is index 1. count must not be 0; the callers return early on
    // an empty list.
    uint sum = 0;
    for (const QChar c : key)
        sum += c.unicode();
    return static_cast<int>(sum % static_cast<uint>(count));
}

// Cuts UTF-8 text to at most max bytes without splitting a character.
QByteArray cutUtf8(const QByteArray& bytes, int max)
{
    if (bytes.size() <= max)
        return bytes;
    // A byte of the form 10xxxxxx continues a character, so the cut moves back to that character's
    // first byte and drops it whole. "abcé" has 5 bytes; with a max of 4 the cut would split the é
    // and moves back to 3, leaving "abc".
    int end = max;
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads a pair of hex digits the way "%02x" does: leading digits only.
unsigned char hexPair(const QString& text, int at)
{
    // "4a" gives 74, "4g" gives 4, and a bad first digit gives 0.
    int value = 0;
    for (int i = at; i < at + 2 && i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return static_cast<unsigned char>(value);
}

QString decodeText(const char* bytes)
{
    QTextCodec::ConverterState state;
    // Reads up to the first zero byte, so the buffer passed in has to be terminated.
    const QByteArray raw(bytes);
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(raw.constData(), raw.size(), &state);
    // Values written by older builds were 8-bit text, not UTF-8.
    if (state.invalidChars > 0)
        return QString::fromLatin1(raw);
    return text;
}
} // namespace

AppPref::AppPref()
{
    m_serverDomain = value("server_domain", DefaultServerDomain).toString();
    m_serverName = value("server_name", QStringLiteral("kalvo-pelmo")).toString();
    // The user has to be known before the book, whose key ends with the user's id.
    m_currentUserId = value("current_user_id").toString();
    if (!m_currentUserId.isEmpty())
        m_currentBookId = value("current_book_id" + m_currentUserId).toString();
    readServerLists();
    setProductSiteUrl(isJapaneseEdition() ? JapaneseSiteUrl : SiteUrl);
}

QString AppPref::defaultServerDomain()
{
    return DefaultServerDomain;
}

QString AppPref::visitorUserId()
{
    return QStringLiteral("4c2d480e7e021e3340000008");
}

void AppPref::readServerLists()
{
    QSettings servers(rootDir() + "/servers.txt", QSettings::IniFormat);
    servers.beginGroup("loadbalance");
    // Each number is looked up on its own and empty entries are skipped, so gaps do no harm, but a
    // server's place in the list can differ from its number.
    for (int n = 1; n <= 5; ++n) {
        const QString number = QString::number(n);
        const QString staticServer = servers.value("static_servers_" + number).toString();
        const QString voiceServer = servers.value("voice_servers_" + number).toString();
        const QString imageServer = servers.value("image_servers_" + number).toString();
        if (!staticServer.isEmpty())
            m_staticServers << staticServer;
        if (!voiceServer.isEmpty())
            m_voiceServers << voiceServer;
        if (!imageServer.isEmpty())
            m_imageServers << imageServer;
    }
    const QString flagSuffix = QStringLiteral("-loadbalance");
    for (const QString& key : servers.childKeys()) {
        // A key "abc-loadbalance" with the value "true" adds "abc", the form in which
        // isLoadBalanceEnabled() looks up the server name.
        if (key.endsWith(flagSuffix) && servers.value(key).toString() == QLatin1String("true"))
            m_loadBalanced << key.left(key.size() - flagSuffix.size());
    }
}

QString AppPref::currentUserId() const
{
    QMutexLocker lock(&m_userMutex);
    return m_currentUserId;
}

void AppPref::setCurrentUserId(const QString& uid)
{
    // Signing in as the visitor counts as a change even when the visitor is already current, so
    // the signals go out then too.
    const bool changed = uid != currentUserId() || uid == visitorUserId();
    setValue("login_user_changed", changed);
    setValue("current_user_id", uid);
    // Looked up before locking, so that the mutex is not held during settings access.
    const QString bookId = value("current_book_id" + uid).toString();
    {
        // Both fields are switched under one lock, so that user and book belong together.
        QMutexLocker lock(&m_userMutex);
        m_currentUserId = uid;
        m_currentBookId = bookId;
    }
    if (changed) {
        // Emitted after the lock is released, because a slot may call currentUserId() or
        // currentBookId(), which take it.
        emit currentUserChanged();
        emit currentBookChanged();
    }
}

QString AppPref::currentBookId() const
{
    QString bookId;
    {
        // The lock covers only the copy; the host is asked for its default after it is released.
        QMutexLocker lock(&m_userMutex);
        bookId = m_currentBookId;
    }
    if (!bookId.isEmpty())
        return bookId;
    // Nobody chose one yet: the distribution's default book.
    return VokFrameworkHost::get().defaultBookId();
}

void AppPref::setCurrentBookId(const QString& bookId)
{
    // Fetched before the block below, since currentUserId() locks the same mutex.
    const QString uid = currentUserId();
    {
        QMutexLocker lock(&m_userMutex);
        m_currentBookId = bookId;
    }
    setValue("current_book_id" + uid, bookId);
    // Setting and host both have the new book before the signal, so a listener reading it back
    // from either finds no old one.
    VokFrameworkHost::get().recordCurrentBook(uid, bookId);
    emit currentBookChanged();
}

bool AppPref::isCurrentBookUnset()
{
    if (isSimplifiedApp())
        return false;
    // Asks the stored setting, since currentBookId() would hide a missing choice behind the
    // default book.
    return value("current_book_id" + currentUserId()).toString().isEmpty();
}

QString AppPref::currentUserName() const
{
    const QString uid = currentUserId();
    return uid.isEmpty() ? QString() : VokFrameworkHost::get().userName(uid);
}

QString AppPref::currentUserEmail() const
{
    const QString uid = currentUserId();
    if (uid.isEmpty())
        return QString();
    // The user's file holds the account's row; a file set aside as damaged
    // takes it along, and the address kept at the last sign-in lets the
    // account sign in again by itself and fill its file anew.
    const QString email = VokFrameworkHost::get().userEmail(uid);
    return email.isEmpty() ? value(uid + QStringLiteral("/email")).toString() : email;
}

void AppPref::setCurrentUserEmail(const QString& email)
{
    keepUserEmail(currentUserId(), email);
}

void AppPref::keepUserEmail(const QString& uid, const QString& email)
{
    const QString key = uid + QStringLiteral("/email");
    // No address is kept for the visitor or without a user, and an unchanged one is not written
    // again.
    if (!uid.isEmpty() && uid != visitorUserId() && value(key).toString() != email)
        setValue(key, email);
}

void AppPref::setServerDomain(const QString& domain)
{
    // authPassword() builds its key from this domain, so a change of server also changes which
    // password it reads.
    m_serverDomain = domain;
    setValue("server_domain", domain);
    emit serverDomainChanged();
}

void AppPref::setServerName(const QString& name)
{
    m_serverName = name;
    setValue("server_name", name);
}

bool AppPref::isLoadBalanceEnabled() const
{
    return m_loadBalanced.contains(m_serverName);
}

QString AppPref::staticServer(const QString& key) const
{
    if (m_staticServers.isEmpty())
        return QString();
    return m_staticServers.at(serverIndex(key, m_staticServers.size()));
}

QString AppPref::voiceServer(const QString& key) const
{
    if (m_voiceServers.isEmpty())
        return QString();
    return m_voiceServers.at(serverIndex(key, m_voiceServers.size()));
}

QString AppPref::randomImageServer() const
{
    if (m_imageServers.isEmpty())
        return QString();
    // Picks anew on each call, unlike the keyed lookups above; bounded(n) gives 0 to n - 1, and
    // the empty list has been ruled out.
    return m_imageServers.at(QRandomGenerator::global()->bounded(m_imageServers.size()));
}

bool AppPref::autoLogin() const
{
    // On until the user turns it off, since a missing setting reads as true.
    return value("auto_login", true).toBool();
}

void AppPref::setAutoLogin(bool on)
{
    setValue("auto_login", on);
}

QString AppPref::savedPassword() const
{
    return savedPasswordOf(currentUserId());
}

QString AppPref::savedPasswordOf(const QString& uid) const
{
    if (uid.isEmpty())
        return QString();
    const QString key = "password_" + uid;
    VokSecretStore* store = VokSecretStore::current();
    QString password;
    // Ok settles it. NotFound goes on to the settings copy and tries to move it into the store.
    // Unavailable returns the settings copy where it is, as there is nowhere to move it.
    switch (store->read(key, password)) {
    case VokSecretStore::Result::Ok:
        return password;
    case VokSecretStore::Result::NotFound:
        break;
    case VokSecretStore::Result::Unavailable:
        return decryptedValue(key);
    }
    // A password an older version scrambled into the settings moves into
    // the secret service once, and leaves the file when it arrived there.
    password = decryptedValue(key);
    // The setting goes only after the store has reported success; otherwise it would be the sole
    // copy lost. The move happens inside a const getter, hence the cast.
    if (!password.isEmpty() && store->write(key, password) == VokSecretStore::Result::Ok)
        const_cast<AppPref*>(this)->remove(key);
    return password;
}

void AppPref::setSavedPassword(const QString& password)
{
    const QString uid = currentUserId();
    if (uid.isEmpty())
        return;
    const QString key = "password_" + uid;
    VokSecretStore* store = VokSecretStore::current();
    // An empty password forgets the saved one.
    const bool stored = password.isEmpty() ? store->remove(key) != VokSecretStore::Result::Unavailable
                                           : store->write(key, password) == VokSecretStore::Result::Ok;
    // For an empty password, a store that finds nothing to remove counts as success as well.
    if (stored) {
        // In the secret service (or gone from it): no copy stays in the file.
        remove(key);
        return;
    }
    // The store did not take it, so the scrambled setting serves as fallback, which
    // savedPasswordOf() reads. An empty password becomes an empty string there and reads back as
    // none.
    setEncryptedValue(key, password);
}

QString AppPref::authPassword() const
{
    // Kept per server: the current domain is part of the key.
    return decryptedValue(m_serverDomain + ":auth_password");
}

void AppPref::setAuthPassword(const QString& password)
{
    setEncryptedValue(m_serverDomain + ":auth_password", password);
}

QString AppPref::scramble(const QString& text)
{
    char buffer[BufferSize] = {0};
    // Cut to 1023 bytes so that the last byte of the buffer stays zero.
    const QByteArray bytes = cutUtf8(text.toUtf8(), BufferSize - 1);
    memcpy(buffer, bytes.constData(), bytes.size());
    CARACrypt cipher;
    cipher.transformText(CipherKey, buffer);
    QString hex;
    // Two hex digits per byte let any transformed byte, even a zero, survive in a text setting.
    // The loop therefore runs over the input's length and does not look for a closing zero.
    hex.reserve(bytes.size() * 2);
    for (int i = 0; i < bytes.size(); ++i)
        hex += QString::asprintf("%02x", static_cast<unsigned char>(buffer[i]));
    return hex;
}

QString AppPref::unscramble(const QString& hex)
{
    // 2046 digits fill 1023 bytes and leave the closing zero that decodeText() relies on; longer
    // input would run past the buffer.
    if (hex.isEmpty() || hex.size() > 2 * (BufferSize - 1))
        return QString();
    char buffer[BufferSize] = {0};
    // With an odd number of digits the last one stands alone: "abc" gives the bytes 0xab and 0x0c.
    for (int i = 0, n = 0; i < hex.size(); i += 2, ++n)
        buffer[n] = static_cast<char>(hexPair(hex, i));
    CARACrypt cipher;
    // The same call as in scramble(): the transformation is used in both directions.
    cipher.transformText(CipherKey, buffer);
    return decodeText(buffer);
}

QString AppPref::decryptedValue(const QString& key) const
{
    return unscramble(value(key).toString());
}

void AppPref::setEncryptedValue(const QString& key, const QString& text)
{
    setValue(key, scramble(text));
}

QString AppPref::settingsFilePath() const
{
    const QString appDir = Vok::applicationDir();
    // A settings file named after the app key wins over the common one, which is returned even
    // when it does not exist.
    const QString edition = appDir + "/settings_" + appKey() + ".txt";
    if (QFileInfo::exists(edition))
        return edition;
    return appDir + "/settings.txt";
}

QVariant AppPref::settingsFileValue(const QString& key, bool unscrambleValue)
{
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    // Has to be set before the first value is read, or non-ASCII text would be decoded wrongly.
    file.setIniCodec("UTF-8");
    const QVariant value = file.value(key);
    if (!unscrambleValue)
        return value;
    return unscramble(value.toString());
}

bool AppPref::isSimplifiedApp()
{
    // Negative means not read yet; afterwards the answer stays 0 or 1 and the file is not opened
    // again.
    if (m_simplifiedApp < 0)
        m_simplifiedApp = settingsFileValue("simplifiedApp").toString() == QLatin1String("true") ? 1 : 0;
    return m_simplifiedApp == 1;
}

int AppPref::dataVersion()
{
    const int version = settingsFileValue("data_version").toInt();
    // A missing or unreadable number converts to 0 and counts as version 1.
    return version < 1 ? 1 : version;
}

QString AppPref::dataBase()
{
    // The book, app, md5 and pack paths below build on this, so cache mode moves them together;
    // avatarPath() stays in the data directory.
    return Vok::isCacheMode() ? dataDir() + "/cache" : dataDir();
}

QString AppPref::booksPath()
{
    return dataBase() + "/books";
}

QString AppPref::appsPath()
{
    // The server's name in the folder keeps the apps of different servers apart.
    return dataBase() + "/" + m_serverName + "_apps";
}

QString AppPref::md5Path()
{
    return dataBase() + "/" + m_serverName + "_md5";
}

QString AppPref::appDirMd5Path() const
{
    return Vok::applicationDir() + "/" + m_serverName + "_md5";
}

QString AppPref::cachePath()
{
    return dataBase();
}

QString AppPref::packsPath()
{
    return dataBase() + "/packs";
}

QString AppPref::avatarPath()
{
    return dataDir() + "/books/user/avatar/" + currentUserId() + ".jpg";
}

QStringList AppPref::bookDirs()
{
    const QString d = dataDir();
    const QString a = Vok::applicationDir();
    // In cache mode the cached books come first, then those in the data directory, then the packs.
    QStringList dirs;
    if (Vok::isCacheMode())
        dirs << d + "/cache/books" << d + "/books" << a + "/packs/books" << d + "/packs/books";
    else
        dirs << d + "/books" << a + "/packs/books";
    // Keeps the first of equal entries. When data and application directory are the same, both
    // packs folders are one and would be searched twice.
    dirs.removeDuplicates();
    return dirs;
}

QStringList AppPref::appDirs()
{
    const QString d = dataDir();
    const QString a = Vok::applicationDir();
    const QString apps = "/" + m_serverName + "_apps";
    QStringList dirs;
    if (Vok::isCacheMode())
        dirs << d + "/cache" + apps << d + apps;
    else
        dirs << d + apps << a + apps;
    dirs.removeDuplicates();
    return dirs;
}

QStringList AppPref::packsDirs()
{
    // Unlike packDirs(), this list names the application's packs folder, not the application
    // directory itself.
    const QString d = dataDir();
    const QString a = Vok::applicationDir();
    QStringList dirs;
    if (Vok::isCacheMode())
        dirs << d + "/packs" << d + "/cache" << a + "/packs";
    else
        dirs << d << a + "/packs";
    dirs.removeDuplicates();
    return dirs;
}

QStringList AppPref::packDirs()
{
    const QString d = dataDir();
    const QString a = Vok::applicationDir();
    QStringList dirs;
    if (Vok::isCacheMode())
        dirs << d + "/cache" << d << a;
    else
        dirs << d << a;
    dirs.removeDuplicates();
    return dirs;
}

QString AppPref::findExistingFile(const QStringList& dirs, const QString& relativePath)
{
    for (const QString& dir : dirs) {
        // The parts are joined as they are, so relativePath has to bring its leading slash.
        const QString path = dir + relativePath;
        if (QFileInfo::exists(path))
            return path;
    }
    // An empty string tells the caller that no folder has the file.
    return QString();
}
