#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// The stand-in server's own SQLite store: accounts, web sessions with their
// check codes, password tickets and the mails that carry them, comments, and
// every user's synced rows. One file in the data folder (in memory without
// one); every call is one statement or one transaction under the store's
// lock, so the server's worker threads share it safely.
class StandinStore
{
public:
    struct Account
    {
        std::string uid;
        std::string email;
        std::string username;
        std::string notebookId;
        int grpid = 4;
    };
    struct Session
    {
        std::string uid;
        std::string captcha;
        long long expires = 0;
    };
    struct Mail
    {
        std::string email;
        std::string subject;
        std::string body;
        long long ts = 0;
    };
    // One line of the leaderboard: an account and how many items it has
    // studied (its memory rows).
    struct Leader
    {
        std::string uid;
        std::string username;
        long long studied = 0;
    };
    // One synced row: its key within its kind, the row as JSON, and the
    // server time of its last change.
    struct Row
    {
        std::string key;
        std::string json;
        long long changed = 0;
    };

    static constexpr const char* DemoEmail = "demo@example.com";
    static constexpr const char* DemoPassword = "demo1234";
    static constexpr const char* DemoUid = "5ded00000000000000000001";

    // dataDir empty: a store in memory, gone with the server.
    explicit StandinStore(const std::string& dataDir);
    ~StandinStore();
    StandinStore(const StandinStore&) = delete;
    StandinStore& operator=(const StandinStore&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    const std::string& error() const { return m_error; }

    std::optional<Account> accountByEmail(const std::string& email);
    std::optional<Account> accountById(const std::string& uid);
    bool usernameTaken(const std::string& username);
    bool checkPassword(const std::string& uid, const std::string& password);
    // The new account's uid; empty when it could not be stored.
    std::string createAccount(const std::string& email, const std::string& username, const std::string& password);
    bool setPassword(const std::string& uid, const std::string& password);
    int failedLogins(const std::string& email);
    void setFailedLogins(const std::string& email, int count);

    // A new web session with no user; returns its token.
    std::string createSession(long long expires);
    std::optional<Session> session(const std::string& token);
    void bindSession(const std::string& token, const std::string& uid, long long expires);
    void dropSession(const std::string& token);
    void expireSessions();
    void setCaptcha(const std::string& token, const std::string& code);
    // Takes the session's check code: a code serves one attempt.
    std::string takeCaptcha(const std::string& token);

    std::string createTicket(const std::string& email);
    // The e-mail of an unused ticket, which is used up; empty otherwise.
    std::string useTicket(const std::string& ticket);
    void addMail(const Mail& mail);
    std::vector<Mail> mails();
    void addComment(const std::string& uid, const std::string& fieldsJson);
    int commentCount();

    std::optional<Row> row(const std::string& uid, const std::string& kind, const std::string& key);
    bool putRow(const std::string& uid, const std::string& kind, const Row& row);
    // Rows of a kind changed at or after a time, in key order.
    std::vector<Row> rowsSince(const std::string& uid, const std::string& kind, long long since);

    // The accounts with most studied items first (ties by name), at most
    // limit of them.
    std::vector<Leader> leaderboard(int limit);

    // Runs work between BEGIN and COMMIT; rolls back when it returns false.
    template <typename Work>
    bool transaction(Work work)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!exec("BEGIN IMMEDIATE"))
            return false;
        if (!work() || !exec("COMMIT")) {
            exec("ROLLBACK");
            return false;
        }
        return true;
    }

    static std::string newObjectId();

private:
    bool exec(const char* sql);
    bool createSchema();
    void seedDemoAccount();
    static std::string passwordHash(const std::string& salt, const std::string& password);

    sqlite3* m_db = nullptr;
    std::string m_error;
    std::recursive_mutex m_mutex;
};
