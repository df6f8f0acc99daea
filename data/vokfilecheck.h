#pragma once

#include <atomic>

#include <QByteArray>
#include <QMutex>
#include <QString>

struct sqlite3;

// Whether one of the program's database files can be used, in two depths.
//
// atOpen() is what a file must pass before a connection is opened on it, and
// costs the same for an empty file and one of a million items: the header
// (SQLite's mark and a page size that fits the file), the schema, and the
// tables and columns the program reads in a file of its kind, each read
// through one row. It is asked on the GUI thread at every open.
//
// whole() reads every page (SQLite's quick check). It takes seconds on a
// large file that is not in the disk cache, so it runs on a worker once the
// window has shown (VokFileChecker).
//
// Both read through a connection of their own that cannot write: a damaged
// file is found exactly as it was. Any thread.
class VokFileCheck
{
public:
    enum class State {
        Sound,
        // SQLite says the file is no database or a broken one, or it lacks
        // what the program reads.
        Damaged,
        // The check could not say (busy, no memory, no room for the log, a
        // stop): nothing is known against the file.
        Unchecked,
    };

    // What the file holds, and so which tables and columns it must have.
    enum class Kind { User, Core, Books, Notebook };

    // Ends a whole() under way from another thread. SQLite reads most of a
    // file in one step of its quick check, between which a progress handler
    // is never called: a stop raised only as a flag was seen seconds later,
    // and minutes later on a busy machine. stop() also interrupts the step
    // on the check's connection, which SQLite sees at the next page.
    class Stop
    {
    public:
        // Any thread; for good: a check begun later ends at once.
        void stop();
        bool isStopped() const { return m_stopped.load(); }

    private:
        friend class VokFileCheck;
        // The connection a stop interrupts; nullptr before it closes.
        // False when the stop came first.
        bool attach(sqlite3* db);

        QMutex m_mutex;
        sqlite3* m_db = nullptr;
        std::atomic<bool> m_stopped{false};
    };

    static State atOpen(const QString& file, Kind kind, QString* why = nullptr);
    // stop, when set, ends the check early (Unchecked).
    static State whole(const QString& file, Stop* stop = nullptr, QString* why = nullptr);

    // The file's device and inode: the same name may stand for a new file
    // later. Empty for a missing file.
    static QByteArray identity(const QString& file);

    // Whether the calling thread is inside one of these checks, or inside a
    // Reading: what SQLite reports of the damage a check comes upon is the
    // check's to answer.
    static bool isChecking();

    // While one lives, the calling thread reads a file known to be damaged
    // (a kept copy): the damage SQLite reports meanwhile is the reader's to
    // answer, not a sign that a file in use is damaged.
    class Reading
    {
    public:
        Reading();
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
    };

    // SQLite's result codes that speak of the file itself: SQLITE_CORRUPT
    // and SQLITE_NOTADB, in any extended form.
    static bool isDamageCode(int code);
};
