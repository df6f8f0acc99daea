/*
 * Keeps the server's state behind one SQLite connection, which the constructor opens, gives its
 * tables and seeds with a demo account. A typical call takes the mutex, prepares a local
 * Statement, binds its values in placeholder order, then steps through rows or runs it to its end.
 * The mutex is recursive because calls build on each other: takeCaptcha uses session and
 * setCaptcha, and work passed to transaction may call the store again. When opening or the schema
 * fails, the handle is null and the reason is in the error text, so check isOpen before the first
 * query.
 */
#include "standinstore.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include <sqlite3.h>

#include <QCryptographicHash>

namespace {

// One engine for the whole process, seeded on first use. It has no lock of its own, so draw from
// it through randomHex, which holds one.
std::mt19937_64& randomEngine()
{
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

// Gives two lower-case hex digits per byte: 8 bytes make 16 characters, 4 make 8. Zero bytes give
// an empty text.
std::string randomHex(int bytes)
{
    // A lock apart from the store's, because the static newObjectId gets here without holding
    // m_mutex.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::string text;
    char digits[3];
    for (int i = 0; i < bytes; ++i) {
        // The mask keeps the low eight bits of a draw, and the padding keeps the length fixed: 5
        // becomes "05", 0x1234 becomes "34".
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(randomEngine()() & 0xff));
        text += digits;
    }
    return text;
}

// One prepared statement with bound values; finalized when it goes.
class Statement
{
public:
    // The -1 makes SQLite read sql up to its null. Only the first statement in the text is
    // compiled; several at once go through exec. On an error m_stmt stays null, which step and run
    // report as false.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    // Finalizing null does nothing. Callers declare their lock before the Statement, so this runs
    // while the lock is still held.
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // Fills the next "?" and returns the statement for chaining, so the order of the bind calls
    // must match the order of the placeholders.
    Statement& bind(const std::string& text)
    {
        // SQLITE_TRANSIENT has SQLite copy the text at once, so a temporary such as the result of
        // passwordHash may be gone before the statement runs. Placeholders count from 1, hence the
        // increment first.
        sqlite3_bind_text(m_stmt, ++m_index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(long long value)
    {
        sqlite3_bind_int64(m_stmt, ++m_index, value);
        return *this;
    }
    // True while a row is there.
    bool step() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    // True when the statement ran to its end.
    bool run() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_DONE; }
    // Columns count from 0, unlike placeholders, and hold values only after step returned true. A
    // NULL column reads as an empty string.
    std::string text(int column) const
    {
        // Ask for the text before the byte count: this call may convert the value, and the count
        // then fits the converted text.
        const unsigned char* value = sqlite3_column_text(m_stmt, column);
        return value ? std::string(reinterpret_cast<const char*>(value), sqlite3_column_bytes(m_stmt, column))
                     : std::string();
    }
    long long integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt* m_stmt = nullptr;
    // The last placeholder filled. It only goes up, so a Statement serves one set of values.
    int m_index = 0;
};

// Reads by position, so each SELECT passed here must list uid, email, username, notebkid, grpid in
// that order.
StandinStore::Account accountFrom(const Statement& query)
{
    StandinStore::Account account;
    account.uid = query.text(0);
    account.email = query.text(1);
    account.username = query.text(2);
    account.notebookId = query.text(3);
    account.grpid = static_cast<int>(query.integer(4));
    return account;
}

long long now()
{
    return static_cast<long long>(std::time(nullptr));
}

} // namespace

StandinStore::StandinStore(const std::string& dataDir)
{
    // SQLite's special name for a private database in memory.
    std::string file = ":memory:";
    if (!dataDir.empty()) {
        // The error_code overload reports failure without throwing. A folder that could not be
        // made shows up when the file is opened just below.
        std::error_code ignored;
        std::filesystem::create_directories(dataDir, ignored);
        file = (std::filesystem::path(dataDir) / "vokserver.sqlite").string();
    }
    // FULLMUTEX makes SQLite serialize the use of this connection itself, in addition to m_mutex.
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr)
        != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed. Read the message first, since it belongs to the handle.
        m_error = "cannot open " + file + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // Waits up to 5 seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    // The result is not checked, since the store also works in another journal mode; a database in
    // memory keeps its own.
    exec("PRAGMA journal_mode=WAL");
    if (!createSchema()) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // Comes last because it needs the accounts table.
    seedDemoAccount();
}

StandinStore::~StandinStore()
{
    sqlite3_close(m_db);
}

// Runs one or more statements that need no bound values and no rows back. It takes the lock
// itself, which transaction may already hold. A failure replaces m_error; a success leaves the old
// text there.
bool StandinStore::exec(const char* sql)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = message ? message : "unknown error";
        // SQLite allocated the message, so its own function frees it, after m_error has taken a
        // copy.
        sqlite3_free(message);
        return false;
    }
    return true;
}

// IF NOT EXISTS lets this run at each start and keeps existing data. It also means that a column
// added here does not reach a table that already exists. The UNIQUE columns make createAccount
// fail on duplicates, the three-part key of rows is what putRow replaces by, and the index matches
// the filter of rowsSince.
bool StandinStore::createSchema()
{
    return exec("CREATE TABLE IF NOT EXISTS accounts (uid TEXT PRIMARY KEY, email TEXT UNIQUE, "
                "username TEXT UNIQUE, salt TEXT, hash TEXT, notebkid TEXT, grpid INTEGER, created INTEGER);"
                "CREATE TABLE IF NOT EXISTS failed_logins (email TEXT PRIMARY KEY, count INTEGER);"
                "CREATE TABLE IF NOT EXISTS sessions (token TEXT PRIMARY KEY, uid TEXT, captcha TEXT, "
                "expires INTEGER);"
                "CREATE TABLE IF NOT EXISTS tickets (ticket TEXT PRIMARY KEY, email TEXT, used INTEGER, "
                "created INTEGER);"
                "CREATE TABLE IF NOT EXISTS mails (id INTEGER PRIMARY KEY, email TEXT, subject TEXT, body TEXT, "
                "ts INTEGER);"
                "CREATE TABLE IF NOT EXISTS comments (id INTEGER PRIMARY KEY, uid TEXT, fields TEXT, ts INTEGER);"
                "CREATE TABLE IF NOT EXISTS rows (uid TEXT, kind TEXT, rkey TEXT, data TEXT, changed INTEGER, "
                "PRIMARY KEY (uid, kind, rkey));"
                "CREATE INDEX IF NOT EXISTS rows_changed ON rows (uid, kind, changed);");
}

// Leaves an existing demo account alone, so a password changed there survives a restart.
void StandinStore::seedDemoAccount()
{
    if (accountByEmail(DemoEmail))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string salt = randomHex(8);
    // Eight columns but seven placeholders: grpid is the literal 4.
    Statement insert(m_db, "INSERT INTO accounts (uid, email, username, salt, hash, notebkid, grpid, created) "
                           "VALUES (?, ?, ?, ?, ?, ?, 4, ?)");
    insert.bind(DemoUid).bind(DemoEmail).bind("demo").bind(salt).bind(passwordHash(salt, DemoPassword));
    // Goes on where the five values above stopped, with the notebook id and then the creation
    // time.
    insert.bind("5ded000000000000000000b1").bind(now()).run();
}

// SHA-256 over salt, colon and password, as 64 hex digits: salt "ab" with "x" hashes "ab:x".
// Changing this form makes the stored hashes useless.
std::string StandinStore::passwordHash(const std::string& salt, const std::string& password)
{
    const QByteArray bytes = QByteArray::fromStdString(salt + ":" + password);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// Eight hex digits of the current time, then 16 random ones: 24 characters. Ids from different
// seconds sort by age, and those from one second differ by the random part.
std::string StandinStore::newObjectId()
{
    // Room for eight digits and the null. The cast to unsigned keeps the number within eight
    // digits.
    char seconds[9];
    std::snprintf(seconds, sizeof seconds, "%08x", static_cast<unsigned>(now()));
    return std::string(seconds) + randomHex(8);
}

// NOCASE ignores the case of ASCII letters only, so an address typed in capitals finds the same
// account.
std::optional<StandinStore::Account> StandinStore::accountByEmail(const std::string& email)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement query(m_db, "SELECT uid, email, username, notebkid, grpid FROM accounts WHERE email = ? "
                          "COLLATE NOCASE");
    if (!query.bind(email).step())
        return std::nullopt;
    return accountFrom(query);
}

std::optional<StandinStore::Account> StandinStore::accountById(const std::string& uid)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement query(m_db, "SELECT uid, email, username, notebkid, grpid FROM accounts WHERE uid = ?");
    if (!query.bind(uid).step())
        return std::nullopt;
    return accountFrom(query);
}

bool StandinStore::usernameTaken(const std::string& username)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement query(m_db, "SELECT 1 FROM accounts WHERE username = ? COLLATE NOCASE");
    return query.bind(username).step();
}

// Hashes the given password with the stored salt and compares. An unknown uid gives false, just
// like a wrong password.
bool StandinStore::checkPassword(const std::string& uid, const std::string& password)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement query(m_db, "SELECT salt, hash FROM accounts WHERE uid = ?");
    if (!query.bind(uid).step())
        return false;
    return passwordHash(query.text(0), password) == query.text(1);
}

// A duplicate uid, email or username violates the table's keys, so the insert does not finish and
// the result is empty.
std::string StandinStore::createAccount(const std::string& email, const std::string& username,
                                        const std::string& password)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string uid = newObjectId();
    const std::string salt = randomHex(8);
    Statement insert(m_db, "INSERT INTO accounts (uid, email, username, salt, hash, notebkid, grpid, created) "
                           "VALUES (?, ?, ?, ?, ?, ?, 4, ?)");
    insert.bind(uid).bind(email).bind(username).bind(salt).bind(passwordHash(salt, password));
    // The notebook gets an id of its own, separate from the uid.
    insert.bind(newObjectId()).bind(now());
    return insert.run() ? uid : std::string();
}

bool StandinStore::setPassword(const std::string& uid, const std::string& password)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A new salt for each change, so setting the same password again still stores a different
    // hash.
    const std::string salt = randomHex(8);
    Statement update(m_db, "UPDATE accounts SET salt = ?, hash = ? WHERE uid = ?");
    // An UPDATE that matches no row also runs to its end, so only the change count reveals an
    // unknown uid. The count belongs to the connection, so the lock must cover both calls.
    return update.bind(salt).bind(passwordHash(salt, password)).bind(uid).run()
           && sqlite3_changes(m_db) == 1;
}

int StandinStore::failedLogins(const std::string& email)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement query(m_db, "SELECT count FROM failed_logins WHERE email = ? COLLATE NOCASE");
    // No row means no failures so far.
    return query.bind(email).step() ? static_cast<int>(query.integer(0)) : 0;
}

void StandinStore::setFailedLogins(const std::string& email, int count)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Lower-casing the address makes each spelling hit the same primary key, so REPLACE overwrites
    // the count and adds no second row.
    Statement update(m_db, "INSERT OR REPLACE INTO failed_logins (email, count) VALUES (lower(?), ?)");
    update.bind(email).bind(count).run();
}

// The token is 32 hex digits. An empty uid marks a session that nobody is logged in to.
std::string StandinStore::createSession(long long expires)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string token = randomHex(16);
    Statement insert(m_db, "INSERT INTO sessions (token, uid, captcha, expires) VALUES (?, '', '', ?)");
    insert.bind(token).bind(expires).run();
    return token;
}

// Hands back expires without comparing it, so a session past its time is still found.
std::optional<StandinStore::Session> StandinStore::session(const std::string& token)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement query(m_db, "SELECT uid, captcha, expires FROM sessions WHERE token = ?");
    if (!query.bind(token).step())
        return std::nullopt;
    Session session;
    session.uid = query.text(0);
    session.captcha = query.text(1);
    session.expires = query.integer(2);
    return session;
}

// The token stays the same when a user is attached. An unknown token matches no row, and this is
// not reported.
void StandinStore::bindSession(const std::string& token, const std::string& uid, long long expires)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE sessions SET uid = ?, expires = ? WHERE token = ?");
    update.bind(uid).bind(expires).bind(token).run();
}

// Clears only the user. The row stays, so the token still names a session, now an anonymous one.
void StandinStore::dropSession(const std::string& token)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE sessions SET uid = '' WHERE token = ?");
    update.bind(token).run();
}

void StandinStore::expireSessions()
{
    // 1 is one second after the start of Unix time, so long past. Sessions without a user keep
    // their own expiry.
    exec("UPDATE sessions SET expires = 1 WHERE uid != ''");
}

void StandinStore::setCaptcha(const std::string& token, const std::string& code)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE sessions SET captcha = ? WHERE token = ?");
    update.bind(code).bind(token).run();
}

// Reading and clearing happen under one lock, so two threads cannot both take the same code. An
// unknown token and a session without a code both give an empty string.
std::string StandinStore::takeCaptcha(const std::string& token)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::optional<Session> current = session(token);
    if (!current)
        return std::string();
    // Clears the stored code only; current is a copy and still holds it for the return.
    setCaptcha(token, std::string());
    return current->captcha;
}

std::string StandinStore::createTicket(const std::string& email)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string ticket = randomHex(4);
    Statement insert(m_db, "INSERT INTO tickets (ticket, email, used, created) VALUES (?, ?, 0, ?)");
    insert.bind(ticket).bind(email).bind(now()).run();
    return ticket;
}

// Lookup and marking share one lock, so of two threads with the same ticket only one gets the
// address. The used row is kept, and "used = 0" hides it from later lookups.
std::string StandinStore::useTicket(const std::string& ticket)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement query(m_db, "SELECT email FROM tickets WHERE ticket = ? AND used = 0");
    if (ticket.empty() || !query.bind(ticket).step())
        return std::string();
    const std::string email = query.text(0);
    Statement update(m_db, "UPDATE tickets SET used = 1 WHERE ticket = ?");
    update.bind(ticket).run();
    return email;
}

void StandinStore::addMail(const Mail& mail)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement insert(m_db, "INSERT INTO mails (email, subject, body, ts) VALUES (?, ?, ?, ?)");
    // A ts of 0 stands for the present time; another value is stored as given.
    insert.bind(mail.email).bind(mail.subject).bind(mail.body).bind(mail.ts ? mail.ts : now()).run();
}

std::vector<StandinStore::Mail> StandinStore::mails()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<Mail> result;
    // Ids grow with each insert, so this is the order of arrival, whatever the ts values say.
    Statement query(m_db, "SELECT email, subject, body, ts FROM mails ORDER BY id");
    while (query.step())
        result.push_back({query.text(0), query.text(1), query.text(2), query.integer(3)});
    return result;
}

void StandinStore::addComment(const std::string& uid, const std::string& fieldsJson)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement insert(m_db, "INSERT INTO comments (uid, fields, ts) VALUES (?, ?, ?)");
    insert.bind(uid).bind(fieldsJson).bind(now()).run();
}

int StandinStore::commentCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement query(m_db, "SELECT count(*) FROM comments");
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

std::optional<StandinStore::Row> StandinStore::row(const std::string& uid, const std::string& kind,
                                                   const std::string& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement query(m_db, "SELECT rkey, data, changed FROM rows WHERE uid = ? AND kind = ? AND rkey = ?");
    if (!query.bind(uid).bind(kind).bind(key).step())
        return std::nullopt;
    return Row{query.text(0), query.text(1), query.integer(2)};
}

// A second put with the same uid, kind and key replaces the first. The change time is stored as
// the caller gives it, and rowsSince later filters by it.
bool StandinStore::putRow(const std::string& uid, const std::string& kind, const Row& row)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Statement insert(m_db, "INSERT OR REPLACE INTO rows (uid, kind, rkey, data, changed) VALUES (?, ?, ?, ?, ?)");
    return insert.bind(uid).bind(kind).bind(row.key).bind(row.json).bind(row.changed).run();
}

// Counts each account's "mem" rows; an account without them is listed with 0. With bo 5, al 9 and
// cy 5 the order is al, bo, cy. SQLite takes a negative limit as no limit.
std::vector<StandinStore::Leader> StandinStore::leaderboard(int limit)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<Leader> result;
    Statement query(m_db, "SELECT a.uid, a.username, (SELECT count(*) FROM rows r WHERE r.uid = a.uid AND "
                          "r.kind = 'mem') AS studied FROM accounts a ORDER BY studied DESC, a.username LIMIT ?");
    query.bind(static_cast<long long>(limit));
    while (query.step())
        result.push_back({query.text(0), query.text(1), query.integer(2)});
    return result;
}

// The bound is inclusive, so a row changed at the very time of since is sent again and not missed:
// of changes at 10, 11 and 12, since 11 gives the last two.
std::vector<StandinStore::Row> StandinStore::rowsSince(const std::string& uid, const std::string& kind,
                                                       long long since)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<Row> result;
    Statement query(m_db, "SELECT rkey, data, changed FROM rows WHERE uid = ? AND kind = ? AND changed >= ? "
                          "ORDER BY rkey");
    query.bind(uid).bind(kind).bind(since);
    while (query.step())
        result.push_back({query.text(0), query.text(1), query.integer(2)});
    return result;
}
