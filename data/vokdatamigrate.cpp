/*
 * Copies a user's data from the previous version's database file into the current user database,
 * and adds missing columns to the cache file. startMigrate() notes the user and starts the thread;
 * migrateData() then opens the old file and has copyTables() go through a fixed list of tables
 * inside one transaction. For each table a layout pairs the old columns with the current ones, and
 * copyRows() rewrites the rows by it. CopyState carries what was learnt about unlinked mems to
 * storeMemSyncTime(), the last step before the commit. The old file is renamed only after that
 * commit.
 */
#include "vokdatamigrate.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdatahost.h"
#include "vokmem.h"
#include "voksqlutil.h"

namespace {
// Qt knows connections by name across the whole process, so two copies at once would take each
// other's connection; m_runMutex in migrateData() keeps them apart.
const QString MigrateConnection = QStringLiteral("migrate");
const QString Mems = QStringLiteral("mems");
const QString UserPrefs = QStringLiteral("userprefs");
// No time kept yet; old files also use it for "never synchronised".
constexpr uint NoTime = 0xffffffffu;
// Mem rows read between two progress messages, and also between two looks at whether the copy
// should stop.
constexpr int ProgressStep = 100;

// The previous version's file on a read-only connection of its own: the copy
// never writes into it. The connection is removed again when done.
class OldDatabase
{
public:
    explicit OldDatabase(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), MigrateConnection);
        // Options count only when set before open(). Read-only also means that SQLite creates no
        // file here, and a lock held elsewhere is waited for up to 5000 ms.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        db.setDatabaseName(file);
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~OldDatabase() { close(); }
    OldDatabase(const OldDatabase&) = delete;
    OldDatabase& operator=(const OldDatabase&) = delete;

    // A failed open shows only as a stored error text, so this must be asked before connection()
    // is used for reading.
    bool isOpen() const { return m_error.isEmpty() && !m_closed; }
    QString error() const { return m_error; }
    // The false keeps Qt from opening the connection by itself when it is closed.
    QSqlDatabase connection() const { return QSqlDatabase::database(MigrateConnection, false); }

    void close()
    {
        // migrateData() closes early so that the file can be renamed; the destructor then comes
        // here a second time and must do nothing.
        if (m_closed)
            return;
        m_closed = true;
        {
            // The inner block destroys this handle before removeDatabase(), which needs every
            // handle and query on the connection gone.
            QSqlDatabase db = connection();
            db.close();
        }
        QSqlDatabase::removeDatabase(MigrateConnection);
    }

private:
    QString m_error;
    bool m_closed = false;
};

} // namespace

// Which columns of an old table are read, and where the ones that need
// care stand among them.
struct VokDataMigrate::TableLayout
{
    // The order here is the order of the select, so an index into this list is also the index of
    // the value in a row that was read.
    QStringList columns;   // read from the old table, "kbid" renamed to "kbiid"
    // Runs parallel to keptNames: the value at kept[i] goes into the column keptNames[i].
    QVector<int> kept;     // positions of the columns the current table holds
    QStringList keptNames;
    int kbid = -1;
    int krid = -1;
    int krid1 = -1;
    int ts = -1;
    bool localId = false;  // the current table has a local id
    bool memBooks = false; // mems: bkid and bkid1 are added
    bool missing = false;  // the current user database has no such table
};

namespace {
using TableLayout = VokDataMigrate::TableLayout;

QStringList oldColumns(QSqlDatabase& old, const QString& table, bool* ok)
{
    QStringList columns;
    QSqlQuery query(old);
    *ok = query.exec(QStringLiteral("pragma table_info(%1)").arg(VokSqlUtil::quoted(table)));
    if (!*ok) {
        qWarning().noquote() << "VokDatabase::migrateData" << query.lastError().text();
        return columns;
    }
    // bkid and bkid1 are left out because copyRows() looks them up afresh through MemBooks;
    // reading them here as well would name them twice in the insert.
    static const QStringList droppedFromMems{QStringLiteral("krid0"), QStringLiteral("krid2"),
                                             QStringLiteral("krid3"), QStringLiteral("bkid"),
                                             QStringLiteral("bkid1")};
    while (query.next()) {
        const QString name = query.value(1).toString();
        if (table == Mems && droppedFromMems.contains(name))
            continue;
        columns << name;
    }
    return columns;
}

// Pairs the columns by name, ignoring case. With old columns id, uid, kbid, ts and current ones
// id, uid, kbiid, ts, kept becomes 1, 2, 3 and keptNames becomes uid, kbiid, ts.
TableLayout layoutOf(const QString& table, const QStringList& columns, const QStringList& current)
{
    TableLayout layout;
    layout.columns = columns;
    layout.kbid = columns.indexOf(QStringLiteral("kbid"));
    // Renamed before the comparison below, which would otherwise find no current column for it and
    // drop the value.
    if (layout.kbid >= 0)
        layout.columns[layout.kbid] = QStringLiteral("kbiid");
    layout.krid = columns.indexOf(QStringLiteral("krid"));
    layout.krid1 = columns.indexOf(QStringLiteral("krid1"));
    layout.ts = columns.indexOf(QStringLiteral("ts"));
    layout.missing = current.isEmpty();
    // kept stays empty here. That is no error yet: copyRows() fails only when there is a row to
    // write.
    if (layout.missing)
        return layout;
    layout.localId = current.contains(QStringLiteral("id"), Qt::CaseInsensitive);
    for (int i = 0; i < layout.columns.size(); ++i) {
        const QString& name = layout.columns.at(i);
        // Rows get new local ids here: the old ones may already be taken.
        if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            continue;
        if (!current.contains(name, Qt::CaseInsensitive)) {
            qWarning().noquote() << "VokDatabase::migrateData, " + table + " has no column" << name;
            continue;
        }
        layout.kept << i;
        layout.keptNames << name;
    }
    layout.memBooks = table == Mems && current.contains(QStringLiteral("bkid"))
                      && current.contains(QStringLiteral("bkid1"));
    return layout;
}

// The placeholders stand in the order of keptNames, then bkid and bkid1; copyRows() must bind in
// just that order.
QString insertStatement(const QString& table, const TableLayout& layout)
{
    QStringList columns;
    for (const QString& name : layout.keptNames)
        columns << VokSqlUtil::quoted(name);
    if (layout.memBooks)
        columns << QStringLiteral("\"bkid\"") << QStringLiteral("\"bkid1\"");
    QStringList marks;
    // Counted before "id" is put in front, since the id is computed by the statement and has no
    // placeholder.
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString name = VokSqlUtil::quoted(table);
    if (!layout.localId)
        return QStringLiteral("insert into %1 (%2) values(%3)").arg(name, columns.join(','), marks.join(','));
    // The new local id is taken inside the insert, as every row writer does.
    columns.prepend(QStringLiteral("\"id\""));
    // max() without a group gives exactly one row even on an empty table, so one row is inserted
    // each time: the first gets id 1, and after a highest id of 41 the next gets 42.
    return QStringLiteral("insert into %1 (%2) select ifnull(max(id), 0) + 1%3%4 from %1")
        .arg(name, columns.join(','), marks.isEmpty() ? QString() : QStringLiteral(","), marks.join(','));
}

// Turns the renamed column back into "kbid", the name it has in the old file.
QString selectStatement(const QString& table, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& name : columns)
        quoted << VokSqlUtil::quoted(name == QLatin1String("kbiid") ? QStringLiteral("kbid") : name);
    return QStringLiteral("select %1 from %2").arg(quoted.join(','), VokSqlUtil::quoted(table));
}

// Gives 0 when the count fails; copyRows() then sends no progress messages and makes no stop
// checks within the table, but still copies it.
int rowCount(QSqlDatabase& old, const QString& table)
{
    QSqlQuery query(old);
    if (!query.exec(QStringLiteral("select count(*) from %1").arg(VokSqlUtil::quoted(table))) || !query.next()) {
        qWarning().noquote() << "VokDatabase::migrateData, :" << query.lastQuery();
        return 0;
    }
    return query.value(0).toInt();
}

// The book ids of a mem's two krecords, from the old file's krecords; empty
// where a krecord is missing.
class MemBooks
{
public:
    explicit MemBooks(QSqlDatabase& old) : m_query(old)
    {
        // Prepared once and run again for each mem. If it cannot be prepared, find() leaves both
        // ids empty, so the mems count as unlinked but are still copied.
        m_ready = m_query.prepare(QStringLiteral("select _id, bkid from krecords where _id = ? or _id = ?"));
        if (!m_ready)
            qWarning().noquote() << "VokDatabase::migrateData, :" << m_query.lastQuery()
                                 << m_query.lastError().text();
    }

    void find(const QString& krid, const QString& krid1, QString* bkid, QString* bkid1)
    {
        bkid->clear();
        bkid1->clear();
        if (!m_ready)
            return;
        m_query.addBindValue(krid);
        m_query.addBindValue(krid1);
        if (!m_query.exec()) {
            qWarning().noquote() << "VokDatabase::migrateData, :" << m_query.lastQuery();
            return;
        }
        // The rows come in no fixed order, so each is matched by its id. The two tests are
        // separate because one row serves both when krid and krid1 are equal.
        while (m_query.next()) {
            const QString id = m_query.value(0).toString();
            if (id == krid)
                *bkid = m_query.value(1).toString();
            if (id == krid1)
                *bkid1 = m_query.value(1).toString();
        }
        // Resets the statement so that it holds no read open on the old file until the next mem.
        m_query.finish();
    }

private:
    QSqlQuery m_query;
    bool m_ready = false;
};

bool isInterrupted()
{
    // Asks the thread the copy runs on, as Qt requires; the request itself comes from the
    // destructor's requestInterruption().
    return QThread::currentThread()->isInterruptionRequested();
}
} // namespace

// What one copy learns on its way through the tables.
struct VokDataMigrate::CopyState
{
    QString uid;
    // The kbase's string _id to its numeric iid.
    QHash<QString, int> kbases;
    // Whether the account tables are copied as well; userprefs is copied in either case.
    bool allTables = false;
    // A mem row whose kbase or krecords could not be linked.
    bool unlinkedMem = false;
    // The time just before the oldest such row.
    uint lowestTs = NoTime;
};

VokDataMigrate::VokDataMigrate() = default;

VokDataMigrate::~VokDataMigrate()
{
    // A copy cut short rolls back; the old file stays for the next login.
    requestInterruption();
    // A QThread must not be destroyed while it runs, so this blocks until the copy has reached its
    // next stop check and rolled back.
    wait();
}

// The names must be spelled as in both files: each is used to read the old table and to write the
// current one.
QStringList VokDataMigrate::tableNames()
{
    return {Mems,
            QStringLiteral("usedbooks"),
            QStringLiteral("favbooks"),
            QStringLiteral("exams"),
            QStringLiteral("estvocabs"),
            QStringLiteral("allkbasememstats"),
            QStringLiteral("allmemstats"),
            QStringLiteral("dailykbasememstats"),
            QStringLiteral("dailymemstats"),
            QStringLiteral("hourlykbasememstats"),
            QStringLiteral("hourlymemstats"),
            QStringLiteral("monthlykbasememstats"),
            QStringLiteral("monthlymemstats"),
            QStringLiteral("weeklykbasememstats"),
            QStringLiteral("weeklymemstats"),
            QStringLiteral("users"),
            QStringLiteral("userinfos"),
            QStringLiteral("userexts"),
            UserPrefs,
            QStringLiteral("schedules")};
}

// The "user" prefix takes in users, userinfos, userexts and userprefs, but not usedbooks. The
// statistics tables share "memstat" further on in the name, at position 3 in allmemstats. Other
// names give an empty text.
QString VokDataMigrate::progressText(const QString& table)
{
    if (table == Mems)
        return tr("migrate mems data...");
    if (table == QLatin1String("favbooks"))
        return tr("migrate favbooks data...");
    if (table == QLatin1String("usedbooks"))
        return tr("migrate usedbooks data...");
    if (table.startsWith(QLatin1String("user")) || table == QLatin1String("schedules")
        || table == QLatin1String("exams") || table == QLatin1String("estvocabs"))
        return tr("migrate user data...");
    if (table.indexOf(QLatin1String("memstat")) > 0)
        return tr("migrate memstat data...");
    return QString();
}

// Can be called again at no harm to the file: a column that is already there is left alone, and a
// failure on one table does not keep the other from being tried.
void VokDataMigrate::updateDatabase()
{
    AppPref* pref = AppPref::instance();
    const QString file = pref->dataDir() + "/" + pref->appKey() + "_cache_" + pref->serverName() + ".rdb";
    // Without a cache file there is nothing to upgrade, so none is opened.
    if (!QFileInfo::exists(file))
        return;
    QSqlDatabase db;
    bool existed = false;
    if (!VokDatabase::instance()->openCacheDatabase(db, existed))
        return;
    addCacheColumn(db, QStringLiteral("krecords"), QStringLiteral("ord"),
                   QStringLiteral("ALTER TABLE krecords ADD COLUMN ord int(11) DEFAULT 0"));
    addCacheColumn(db, QStringLiteral("books"), QStringLiteral("vendor_id"),
                   QStringLiteral("ALTER TABLE books ADD COLUMN vendor_id char(24) DEFAULT NULL"));
}

// True when the column is there at the end, whether found or added. Existing rows take the default
// named in the ALTER statement.
bool VokDataMigrate::addCacheColumn(QSqlDatabase& db, const QString& table, const QString& column,
                                    const QString& alter)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma table_info('%1')").arg(table))) {
        qWarning().noquote() << "VokDataMigrate::updateDatabase" << query.lastError().text();
        return false;
    }
    while (query.next()) {
        if (query.value(1).toString() == column)
            return true;
    }
    query.finish();
    QSqlQuery add(db);
    if (!add.exec(alter)) {
        qWarning().noquote() << "VokDataMigrate::updateDatabase " << alter << add.lastError().text();
        return false;
    }
    return true;
}

void VokDataMigrate::startMigrate()
{
    // A call during a copy is dropped, and the user it would have noted with it.
    if (isRunning())
        return;
    {
        QMutexLocker lock(&m_uidMutex);
        // Taken on the caller's side before the thread starts, so a later change of the current
        // user does not change whose old file is looked for.
        m_uid = AppPref::instance()->currentUserId();
    }
    start(QThread::InheritPriority);
}

void VokDataMigrate::run()
{
    QString uid;
    {
        QMutexLocker lock(&m_uidMutex);
        uid = m_uid;
    }
    migrateData(uid);
}

// Read once before the copy, so that rows need no query each. A kbid whose kbase has iid 12 is
// written as 12.
QHash<QString, int> VokDataMigrate::loadKbaseMap()
{
    QHash<QString, int> map;
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("core")));
    if (!query.exec(QStringLiteral("select _id, iid from kbases"))) {
        qWarning().noquote() << "VokDatabase::migrateData, :" << query.lastQuery();
        return map;
    }
    while (query.next())
        map.insert(query.value(0).toString(), query.value(1).toInt());
    return map;
}

// Either sign is enough. A migrated user can have a sync time of 0 and is then still known by the
// mems.
bool VokDataMigrate::userHasData(const QString& uid)
{
    VokMem* mem = VokMem::instance();
    return mem->lastSyncTime(QStringLiteral("mem_ts"), uid) != 0 || mem->hasMems(uid);
}

// Every way out goes through finish(), so each call reports exactly one result. True means that
// data was copied; having nothing to do gives false, like a failure.
bool VokDataMigrate::migrateData(const QString& uid)
{
    // Held to the end, because the old file's connection has one fixed name and the check for
    // existing data must not overlap another copy.
    QMutexLocker running(&m_runMutex);
    const QHash<QString, int> kbases = loadKbaseMap();
    // A user who already has data here keeps it; the old file stays.
    if (userHasData(uid))
        return finish(NothingToDo);
    const QString file = VokDatabase::instance()->oldDatabaseFile(uid, 1);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return finish(NothingToDo);
    OldDatabase old(file);
    if (!old.isOpen())
        return finish(Failed, tr("The old database cannot be opened: %1").arg(old.error()));
    CopyState state;
    state.uid = uid;
    state.kbases = kbases;
    // Signed in from saved credentials, the account rows of the old file are
    // the only ones there are; after a server login the server's are newer.
    state.allTables = VokDataHost::get().isSessionLost();
    QString error;
    bool copied = false;
    {
        // The inner block ends this handle before old.close() removes the connection.
        QSqlDatabase db = old.connection();
        copied = copyTables(db, state, &error);
    }
    old.close();
    if (!copied)
        return finish(Failed, error);
    // Comes after the commit and after the old connection is closed. A failed copy returns above,
    // so its file keeps its name and can be tried again.
    retireOldFile(file);
    return finish(Migrated);
}

// All tables and the sync time go in together or not at all. A half-copied user would pass
// userHasData() at the next login, and the rest would never be fetched from the old file.
bool VokDataMigrate::copyTables(QSqlDatabase& old, CopyState& state, QString* error)
{
    VokDatabase* database = VokDatabase::instance();
    const QSqlDatabase user = database->connection();
    if (!user.isOpen() || !database->transaction()) {
        *error = tr("The user database cannot be written: %1").arg(user.lastError().text());
        return false;
    }
    const QStringList tables = tableNames();
    bool ok = true;
    for (int i = 0; ok && i < tables.size(); ++i) {
        const QString& table = tables.at(i);
        // userprefs is taken out of the account tables because copyRows() compares its age with
        // the current row, so it can be merged even after a server login.
        const bool accountTable = (table.startsWith(QLatin1String("user")) && table != UserPrefs)
                                  || table == QLatin1String("schedules");
        if (!accountTable || state.allTables) {
            emit log(progressText(table));
            ok = copyTable(old, table, state, error);
        }
        // Tables other than mems are stopped only here, between two tables.
        if (ok && isInterrupted()) {
            *error = tr("The copy was stopped.");
            ok = false;
        }
        // Skipped account tables count too, so a full run ends at the total.
        if (ok)
            emit progress(i + 1, tables.size());
    }
    // Inside the transaction, so that the mems never appear without the sync time that fits them.
    // An earlier failure skips the call and keeps its own error text.
    ok = ok && storeMemSyncTime(old, state, error);
    if (ok && !database->commit()) {
        *error = tr("The copy cannot be committed: %1").arg(user.lastError().text());
        ok = false;
    }
    // Also reached after a failed commit, which leaves its transaction level open for this
    // rollback.
    if (!ok) {
        database->rollback();
        qWarning().noquote() << "VokDatabase::migrateData, rolled back:" << *error;
    }
    return ok;
}

// A table that cannot be read fails the whole copy; a table the old file lacks is passed over as
// success.
bool VokDataMigrate::copyTable(QSqlDatabase& old, const QString& table, CopyState& state, QString* error)
{
    bool readable = false;
    const QStringList columns = oldColumns(old, table, &readable);
    if (!readable) {
        *error = tr("%1 cannot be read from the old database.").arg(table);
        return false;
    }
    // The old version had no such table: nothing to copy.
    if (columns.isEmpty())
        return true;
    const QSqlDatabase user = VokDatabase::instance()->connection();
    const TableLayout layout = layoutOf(table, columns, VokDatabase::instance()->columns(table, user));
    return copyRows(old, table, layout, state, error);
}

// Rewrites each row in steps: kbase id, book ids, the choice for userprefs, then the insert. The
// first row that cannot be written ends the copy, and copyTables() rolls back what went in before
// it.
bool VokDataMigrate::copyRows(QSqlDatabase& old, const QString& table, const TableLayout& layout,
                              CopyState& state, QString* error)
{
    QSqlQuery rows(old);
    // Lets Qt drop each row once it is read instead of keeping a large mems table in memory.
    rows.setForwardOnly(true);
    if (!rows.exec(selectStatement(table, layout.columns))) {
        *error = tr("%1 cannot be read from the old database: %2").arg(table, rows.lastError().text());
        return false;
    }
    const bool isMems = table == Mems;
    const int total = isMems ? rowCount(old, table) : 0;
    MemBooks memBooks(old);
    QSqlQuery insert(VokDatabase::instance()->connection());
    // Prepared at the first row: an old table without rows needs no
    // counterpart here.
    bool prepared = false;
    for (int index = 0; rows.next(); ++index) {
        // With 250 mems this reports at 100 and 200. The total is 0 for the other tables, which
        // also keeps them out of this block.
        if (total != 0 && index > 0 && index % ProgressStep == 0) {
            emit log(tr("migrate mems data(%1/%2)").arg(index).arg(total));
            if (isInterrupted()) {
                *error = tr("The copy was stopped.");
                return false;
            }
        }
        QVariantList values;
        for (int i = 0; i < layout.columns.size(); ++i)
            values << rows.value(i);
        bool linked = true;
        // An unknown kbase becomes iid 0 and marks the row as unlinked. What follows depends on
        // the table: a mem is written with 0, any other row is left out.
        if (layout.kbid >= 0) {
            const int iid = state.kbases.value(values.at(layout.kbid).toString(), 0);
            values[layout.kbid] = QString::number(iid);
            linked = iid > 0;
        }
        QString bkid;
        QString bkid1;
        if (isMems) {
            if (layout.krid >= 0 && layout.krid1 >= 0) {
                // Both books must be found; one missing krecord is enough to make the mem
                // unlinked.
                memBooks.find(values.at(layout.krid).toString(), values.at(layout.krid1).toString(), &bkid, &bkid1);
                linked = linked && !bkid.isEmpty() && !bkid1.isEmpty();
            }
            // Unlinked mems are kept too; the next mem sync fetches again
            // everything from just before the oldest of them.
            if (!linked) {
                state.unlinkedMem = true;
                if (layout.ts >= 0) {
                    const uint ts = values.at(layout.ts).toUInt();
                    // Unlinked rows at 900 and then 300 give 899 and then 299. A time of 0 stays
                    // 0, since subtracting 1 would wrap round to the value of NoTime.
                    if (ts < state.lowestTs)
                        state.lowestTs = ts > 0 ? ts - 1 : 0;
                }
            }
        } else if (!linked) {
            // Unlike an unlinked mem, a row left out here does not move the mem sync time back.
            continue;
        }
        if (table == UserPrefs && layout.ts > 0) {
            const int action = userPrefsAction(state, values.at(layout.ts), error);
            if (action < 0)
                return false;
            if (action == 0)
                continue;
        }
        // Tested per row, so a table missing from the user database matters only when the old one
        // has something to put in it.
        if (layout.missing) {
            *error = tr("%1 is missing from the user database.").arg(table);
            return false;
        }
        if (!prepared && !insert.prepare(insertStatement(table, layout))) {
            *error = tr("%1 cannot be written: %2").arg(table, insert.lastError().text());
            return false;
        }
        prepared = true;
        // The same order as in insertStatement(): the kept columns first, then the two book ids.
        for (int i : layout.kept)
            insert.addBindValue(values.at(i));
        if (layout.memBooks) {
            // A missing book is an empty id, never NULL.
            insert.addBindValue(bkid.isNull() ? QStringLiteral("") : bkid);
            insert.addBindValue(bkid1.isNull() ? QStringLiteral("") : bkid1);
        }
        if (!insert.exec()) {
            qDebug().noquote() << "VokDatabase::migrateData, insert into " + table << insert.lastError().text();
            *error = tr("%1 cannot be written: %2").arg(table, insert.lastError().text());
            return false;
        }
    }
    return true;
}

// Decides about one old userprefs row: 1 inserts it, 0 leaves it out, -1 fails the copy. With a
// current ts of 200, an old 200 gives 0, while an old 201 deletes the current row and gives 1.
int VokDataMigrate::userPrefsAction(const CopyState& state, const QVariant& oldTs, QString* error)
{
    const QSqlDatabase user = VokDatabase::instance()->connection();
    QSqlQuery query(user);
    query.prepare(QStringLiteral("select id, ts from userprefs where uid = ?"));
    query.addBindValue(state.uid);
    if (!query.exec()) {
        qWarning().noquote() << "VokDatabase::migrateData, :userprefs" << query.lastError().text();
        return 1;
    }
    if (!query.next())
        return 1;
    // Only strictly newer old preferences replace the current ones.
    if (oldTs.toUInt() <= query.value(1).toUInt())
        return 0;
    const int id = query.value(0).toInt();
    // The id is read before this, as finish() ends the result; the select is then no longer open
    // on the table when the delete runs.
    query.finish();
    QSqlQuery remove(user);
    remove.prepare(QStringLiteral("delete from userprefs where id = ?"));
    remove.addBindValue(id);
    // The delete is part of the copy's transaction, so a failure later on brings the current
    // preferences back.
    if (!remove.exec()) {
        *error = tr("userprefs cannot be written: %1").arg(remove.lastError().text());
        return -1;
    }
    return 1;
}

// Picks where the next mem sync starts. With an unlinked mem at 300 it is 299, even if the old
// file says 5000; with all mems linked, the old file's own time is carried over.
bool VokDataMigrate::storeMemSyncTime(QSqlDatabase& old, const CopyState& state, QString* error)
{
    uint time = 0;
    if (state.unlinkedMem) {
        // Still NoTime when the old mems have no ts column; 0 then stands for no sync time.
        time = state.lowestTs == NoTime ? 0 : state.lowestTs;
    } else {
        QSqlQuery query(old);
        query.prepare(QStringLiteral("select mem_ts from last_sync where uid = ?"));
        query.addBindValue(state.uid);
        // A user without a last_sync row, or a query that fails, leaves the time at 0.
        if (query.exec() && query.next())
            time = query.value(0).toUInt();
        if (time == NoTime)
            time = 0;
    }
    const QVariantMap row{{QStringLiteral("uid"), state.uid}, {QStringLiteral("mem_ts"), time}};
    // A negative result is the failure sign here; it fails the copy, so the mems are rolled back
    // too.
    if (VokSqlUtil::updateRow(QStringLiteral("last_sync"), row, VokSqlCondition(QStringLiteral("uid=?"), {state.uid}),
                              VokDatabase::instance()->connection())
        < 0) {
        qWarning() << "VokMem::updateLastCommitTime update failed.";
        *error = tr("The mem sync time cannot be stored.");
        return false;
    }
    return true;
}

// Moves the file together with its write-ahead log and shared-memory file. For a.rdb the log
// becomes a.rdb.migrated-wal, the name SQLite looks for beside a.rdb.migrated.
bool VokDataMigrate::retireOldFile(const QString& file)
{
    // Kept beside the new data under another name, so that no later login
    // finds it again.
    const QString target = file + QStringLiteral(".migrated");
    bool retired = true;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (!QFileInfo::exists(file + suffix))
            continue;
        // QFile::rename() does not overwrite, so a target left from earlier has to go first.
        QFile::remove(target + suffix);
        // If the rename fails the file is deleted instead, its rows being committed by now; only
        // when both fail does the old name remain.
        if (!QFile::rename(file + suffix, target + suffix) && !QFile::remove(file + suffix))
            retired = false;
    }
    if (!retired)
        qWarning().noquote() << "VokDataMigrate::migrateData, the old database cannot be moved:" << file;
    return retired;
}

// The signal goes out while migrateData() still holds m_runMutex, and on the worker before the
// thread has ended. A directly connected slot must therefore not call migrateData(), and
// startMigrate() called from it there does nothing.
bool VokDataMigrate::finish(Result result, const QString& message)
{
    if (result == Failed)
        qWarning().noquote() << "VokDataMigrate::migrateData failed:" << message;
    emit migrateFinished(result, message);
    return result == Migrated;
}
