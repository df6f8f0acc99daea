#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include "vokdatabaseproblem.h"
#include "vokfilecheck.h"
#include "vokrenewalnote.h"
#include "voksingleton.h"
#include "vokthreadconnections.h"

// Owns the program's named SQLite connections (the user database as Qt's
// default connection, "books", "core", "notebook", "cache" and "voice"),
// decides which file each opens, creates missing files from the shipped
// templates and upgrades them when the data version changes.
//
// One connection per thread: the named connections belong to the thread that
// made this object (the GUI thread). Any other thread asks connection(name)
// and gets a clone of its own on the same file (busy time-out, WAL on
// read-write files), made on first use and removed when the thread ends;
// VokThreadConnections keeps those clones and the transaction levels.
// Table classes always take their connection from connection(), so the same
// code runs on any thread.
//
// The program installs VokDataHost::askRecreateWrongUserFile, the question
// shown when a user file holds another user's rows (see onUserChanged()).
//
// The user's file, the core and books files and the user's notebook are
// checked as they are opened, with what costs the same for an empty file and
// a large one (VokFileCheck::atOpen: the header, the schema, the tables and
// columns the program reads). A file found damaged then is never written
// to, deleted or overwritten: it is set aside under a new name beside it
// (VokFileUtil::moveAside), a new file is made from the template
// in its place and filled by the next sync, and the program is told
// (VokDataHost::reportDatabaseProblem) so that the user learns where the old
// file went. A file opened again later in the run may still be held by a
// worker's connection or an attachment (VokThreadConnections::unlessHeldOpen):
// such a file is renewed in place instead, as one found damaged in use.
//
// Once the window has shown (startWholeChecks()), every file open is read
// whole on a worker (VokFileChecker), and every open file again when SQLite
// reports a damaged file on any connection. A file found damaged then is in
// use by every thread: it is kept as an exact copy beside itself and given
// the template's content in place (VokFileRenewal), so that no connection
// writes on into the kept copy; the user is told the same.
//
// Either way fileRenewed() names the kept copy: the program brings into the
// new file what the copy holds that the server does not have yet
// (VokMemSave::takeKeptCopy) and has a signed-in account's file filled again
// from the server.
//
// A file that cannot be opened or made because its disk has no room is
// never taken for damaged: the program is told the folder that is full, and
// a new file is promised only when one was made.
class VokDatabase : public QObject, public VokSingleton<VokDatabase>
{
    Q_OBJECT
    friend class VokSingleton<VokDatabase>;
public:
    // The calling thread's connection of a named database: "" (the user
    // database), "books", "core", "notebook", "cache" or "voice". On the GUI
    // thread these are the named connections themselves; elsewhere a clone
    // that follows the GUI connection's file. The clone is closed when the
    // GUI connection is closed, so nothing is written into a file the GUI
    // has left; a clone inside a transaction follows only once that
    // transaction has ended.
    QSqlDatabase connection(const QString& name = QString());
    // A worker's connection to the file of one user, whoever is signed in
    // now: made on first use (busy time-out, WAL), removed when the thread
    // ends, never moved to another file, and closed (invalid) when that user
    // has no file. On the GUI thread: the user connection when it has that
    // user's file open, else an invalid connection.
    QSqlDatabase userFileConnection(const QString& uid);
    bool isOwnerThread() const;
    // The program has told the user of problem (its box is up): a renewal
    // that put a new file in place is done with. GUI thread.
    void problemTold(const VokDatabaseProblem& problem);

    // While one lives, the calling thread's user connection (connection()
    // and everything that takes it: the table classes, transaction()) is
    // the connection to the file of one user, whoever is signed in
    // meanwhile; invalid when that user has no file. A sync job pins the
    // user it builds its request for, so that the reply lands in that
    // user's file and nowhere else. Pins do not nest.
    class PinnedUser
    {
    public:
        explicit PinnedUser(const QString& uid);
        ~PinnedUser();
        PinnedUser(const PinnedUser&) = delete;
        PinnedUser& operator=(const PinnedUser&) = delete;
    };

    bool openUserDatabase(const QString& file);
    bool openConnection(QSqlDatabase& db, const QString& file);

    // On the calling thread's user connection, nested by a depth kept per
    // connection: the outermost level is a real transaction (BEGIN IMMEDIATE
    // / COMMIT / ROLLBACK), deeper levels are savepoints (SAVEPOINT /
    // RELEASE / ROLLBACK TO), so a writer called inside another writer's
    // transaction never commits it early. A failed commit keeps its level
    // open: the caller rolls it back.
    bool transaction();
    bool commit();
    bool rollback();
    // The same on a connection of the calling thread (see userFileConnection).
    bool transaction(QSqlDatabase db);
    bool commit(QSqlDatabase db);
    bool rollback(QSqlDatabase db);
    // Whether SQLite itself holds a transaction open on the connection. A
    // full disk or an I/O error can end one without a ROLLBACK from us;
    // statements after that would each commit on their own.
    static bool inTransaction(const QSqlDatabase& db);
    // Open levels on the calling thread's user connection.
    int transactionDepth();

    QString databaseFile(const QString& name, const QString& uid);
    QString oldDatabaseFile(const QString& uid, int kind);
    QString templateFile(const QString& name);
    bool ensureDatabaseFiles(const QString& user, const QString& books, const QString& core);
    bool ensureCoreFile();
    bool openNotebookDatabase(QSqlDatabase& db, const QString& notebookId, bool& existed);
    bool openCacheDatabase(QSqlDatabase& db, bool& existed);
    // The file of the cache of fetched krecords and books.
    QString cacheFile() const;
    bool openVoiceDatabase(QSqlDatabase& db, int kbiid);

    bool hasVisitorData();
    void setHasVisitorData(bool has);
    QString firstLoginUserId();
    bool isSingleUserFile(const QString& uid);

    // Whether field is a real column of table. With a connection, the
    // columns of that connection's table; without one, the user, books and
    // core connections are asked in this order. A table that none of them
    // holds accepts only plain identifiers.
    bool isValidField(const QString& table, const QString& field);
    bool isValidField(const QString& table, const QString& field, const QSqlDatabase& db);
    // The column names of a table on a connection (cached per file).
    QStringList columns(const QString& table, const QSqlDatabase& db);
    static bool isPlainIdentifier(const QString& name);

    // Sets SQLite up for this process; call it first thing in main(), before
    // anything opens a database. False when SQLite was already in use.
    static bool configureSqlite();

    bool copyUserData(const QString& fromUid, const QString& fromNotebookId, const QString& toUid);
    QStringList userDatabaseFiles(int kind);
    bool createKrecordsIndex();
    // Runs CREATE INDEX statements on a pack's file through a short
    // read-write connection (the pool's connections stay read-only). Any
    // thread; false when the pack is missing or a statement failed.
    bool createPackIndexes(int packId, const QStringList& statements);
    // Gives a file made by an older version the indexes of its template:
    // an index the template has and the file lacks is made, one whose
    // definition changed is made again; other indexes stay. One transaction;
    // false (the file as it was) when a statement failed.
    static bool upgradeIndexes(const QSqlDatabase& db, const QString& templatePath);

    // The file the user connection opened last through open().
    QString currentUserFile() const { return m_currentUserFile; }

    // Puts the books database the book-list sync downloaded in place of the
    // open one at once, on this thread's connection and on every worker's;
    // false (the open one stays) when none was downloaded. GUI thread.
    bool installDownloadedBooks();

    // From now on every file this object has open, and each it opens later,
    // is read whole on a worker (VokFileChecker). The program calls it once
    // its window has drawn; before, nothing reads a file whole.
    void startWholeChecks();
    // The folder whose disk had no room when the last open() failed; empty
    // when it did not fail for that.
    QString noRoomFolder() const { return m_noRoomFolder; }
    // SQLite reported a damaged file on some connection: every open file is
    // read whole again, at most once in DamageSweepSpacingMs. Any thread
    // (SQLite's log calls it).
    static void noteDamageReport();
    static constexpr int DamageSweepSpacingMs = 60000;

signals:
    // open() has opened the file of this user.
    void userFileOpened(const QString& uid);
    // A damaged file was kept as keptAs and a new file, made from the
    // template, took its place: one the program had open while it ran, or
    // one found damaged as it was opened. name is "" (the current user's
    // file), "core", "books" or "notebook".
    void fileRenewed(const QString& name, const QString& keptAs);

public slots:
    // With no user, or one without a valid id, the previous user's file is
    // closed and false returned.
    bool open();
    void close();
    // Opens the new user's file; only that file is checked for another
    // user's rows and, when the user agrees, recreated.
    void onUserChanged();

private slots:
    void onWholeChecked(const QString& file, int state, const QByteArray& identity, int renewals, const QString& why);

private:
    // upgradeIndexes() of a notebook file, once per file and run.
    void upgradeNotebookIndexes(const QSqlDatabase& db, const QString& file);
    VokDatabase();
    ~VokDatabase() override;

    void closeUserFile();
    // Opens db on file once the checks at open found nothing against it;
    // a damaged file is set aside and db opened on a new file made from the
    // template of templateName. A file that cannot be opened or made for
    // want of room is reported as such.
    bool openChecked(QSqlDatabase& db, const QString& file, const QString& templateName, VokFileCheck::Kind kind);
    // The user's notebook, as the users row of the open user file names it:
    // checked as it is opened, and set aside and made anew when damaged.
    void checkNotebook(const QString& uid);
    // The address of the account, kept beside the settings from a sound
    // file, for when the file has to be set aside.
    void keepUserEmail(const QString& uid);
    void closeNamed(QSqlDatabase& db);
    void refreshShippedPacks();
    void installBooksPack();
    void upgradeDataVersion();
    bool openNamed(QSqlDatabase& db, const QString& file);
    // With marks, the new file carries a renewal's marks from the moment it
    // has its name.
    bool copyTemplate(const QString& name, const QString& file, const VokRenewalNote* marks = nullptr);
    // A renewal of file (open under name) that a run before this one began
    // and did not see through (its note, VokRenewalNote): a copy whose
    // renewal never happened goes, a file moved aside gets its new file,
    // and the user is told of a renewal the run did not tell. Before
    // anything opens or makes file.
    void settleRenewal(const QString& name, const QString& file);
    // The new file in the place of a file moved aside by a run that ended
    // before it was made; false when it could not be made.
    bool finishMove(const QString& name, const QString& file, const VokRenewalNote& note);
    // The books list came from its template again: the stored md5 of the
    // downloaded list goes, and so does that of the pack md5 list, which
    // has the sync skip the books list while the server's md5s stay the
    // same: the next sync fetches the list again.
    void forgetBooksListMd5();
    void report(const VokDatabaseProblem& problem);
    // The whole checks: the files open now under each name.
    QStringList openFiles() const;
    // Which name has file open now (false: none).
    bool nameOfOpenFile(const QString& file, QString* name) const;
    void queueWholeCheck(const QString& file);
    void onDamageReported();
    void sweepOpenFiles();
    // Gives the damaged file open under name the template's content in
    // place; tries again while another connection writes.
    void renewDamaged(const QString& name, const QString& file, int attempt);
    void afterRenewal(const QString& name, const QString& file, const QVariantMap& userRow);
    void forgetColumnsOf(const QString& file);
    // file was renewed in place: the whole checks that read it before count
    // for nothing.
    void noteRenewed(const QString& file);
    // Takes the damaged file found at open from its name, keeping it: moved
    // aside when no other connection can have it open, else renewed in
    // place. False (problem says why) when it could do neither; problem's
    // replaced is set when the file holds the template's content already.
    bool setAsideAtOpen(const QString& name, const QString& file, VokDatabaseProblem& problem);
    void moveUserRows(QSqlDatabase& db, const QString& fromUid, const QString& toUid);
    QString moveUserTables(QSqlDatabase& db, const QString& fromUid, const QString& fromNotebookId,
                           const QString& toUid, const QString& toNotebookId);
    void copyNotebook(const QString& fromNotebookId, const QString& toNotebookId);

    QSqlDatabase m_user;
    QSqlDatabase m_books;
    QSqlDatabase m_core;
    QSqlDatabase m_notebook;
    QSqlDatabase m_cache;
    QSqlDatabase m_voice;
    QString m_currentUserFile;
    // The notebook of the user whose file is open; empty when none.
    QString m_notebookFile;
    QString m_noRoomFolder;
    bool m_wholeChecks = false;
    // A damage reported before the whole checks were allowed.
    bool m_damageReportedEarly = false;
    // When the last sweep after a damage report began (ms since the epoch);
    // a later report within the spacing waits for one more sweep at its end.
    qint64 m_lastSweepMs = 0;
    bool m_sweepPending = false;
    // Files being renewed: a second report of one is not acted on twice.
    QStringList m_renewing;
    // Column names per connection file and table.
    QHash<QString, QStringList> m_columns;
    mutable QMutex m_mutex;
    // The files of the named connections, the worker threads' clones and
    // the transaction levels of every connection.
    VokThreadConnections m_threads;
};
