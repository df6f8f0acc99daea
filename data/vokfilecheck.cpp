#include "vokfilecheck.h"

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVector>

namespace {

// How long a check waits for a writer's lock on the file.
constexpr int BusyTimeoutMs = 5000;
// SQLite's own mark at the start of every database file.
const char Magic[] = "SQLite format 3";
constexpr int HeaderSize = 100;

struct Table
{
    const char* name;
    // The columns the program reads; a table the schema gained later, or a
    // column, does not belong here, or every older file would count as
    // damaged.
    QVector<const char*> columns;
};

QVector<Table> tablesOf(VokFileCheck::Kind kind)
{
    switch (kind) {
    case VokFileCheck::Kind::User:
        return {{"mems", {"id", "_id", "uid", "krid", "level", "nrt", "sync"}},
                {"last_sync", {"uid"}},
                {"users", {"_id", "email"}},
                {"userinfos", {"uid"}},
                {"userprefs", {"uid"}},
                {"current_books", {"uid", "bkid"}},
                {"allmemstats", {"uid"}},
                {"dailymemstats", {"uid"}},
                {"allkbasememstats", {"uid"}},
                {"dailykbasememstats", {"uid"}}};
    case VokFileCheck::Kind::Core:
        return {{"kbases", {"_id", "iid", "settings"}},
                {"kalvo", {"vok_id"}},
                {"hardranks", {"_id"}},
                {"estvocabbooks", {"kbiid"}}};
    case VokFileCheck::Kind::Books:
        // What every book record is read with (VokBooks).
        return {{"books",
                 {"_id", "name", "full_name", "author_id", "item_count", "ts", "kbiid", "count", "type", "pkiid",
                  "kbiids", "pkiids"}},
                {"authors", {"_id", "nick"}}};
    case VokFileCheck::Kind::Notebook:
        return {{"krecords", {"id", "_id", "ref_id", "bkid", "question"}}};
    }
    return {};
}

VokFileCheck::State stateOf(int code)
{
    return VokFileCheck::isDamageCode(code) ? VokFileCheck::State::Damaged : VokFileCheck::State::Unchecked;
}

quint32 readBigEndian(const QByteArray& bytes, int at)
{
    return (quint32(quint8(bytes.at(at))) << 24) | (quint32(quint8(bytes.at(at + 1))) << 16)
           | (quint32(quint8(bytes.at(at + 2))) << 8) | quint32(quint8(bytes.at(at + 3)));
}

bool hasLog(const QString& file)
{
    for (const char* suffix : {"-wal", "-journal"}) {
        const QFileInfo log(file + QLatin1String(suffix));
        if (log.exists() && log.size() > 0)
            return true;
    }
    return false;
}

// The first HeaderSize bytes: SQLite's mark and a page size that divides
// the file. A file cut short, another program's file or random bytes fail
// here without SQLite reading a page.
VokFileCheck::State checkHeader(const QString& file, QString& why)
{
    QFile data(file);
    if (!data.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot be read: %1").arg(data.errorString());
        return VokFileCheck::State::Unchecked;
    }
    const qint64 size = data.size();
    const QByteArray header = data.read(HeaderSize);
    if (header.size() < HeaderSize || !header.startsWith(QByteArray(Magic, sizeof Magic))) {
        why = QStringLiteral("has no database header");
        return VokFileCheck::State::Damaged;
    }
    const int raw = (quint8(header.at(16)) << 8) | quint8(header.at(17));
    const int pageSize = raw == 1 ? 65536 : raw;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0) {
        why = QStringLiteral("has a page size of %1 for %2 bytes").arg(raw).arg(size);
        return VokFileCheck::State::Damaged;
    }
    // The page count the header gives, when SQLite still vouches for it:
    // more pages than the file holds is a file cut short. Not while a log
    // beside it holds pages a checkpoint had not yet written when it stopped.
    const quint32 pages = readBigEndian(header, 28);
    const bool counted = readBigEndian(header, 24) == readBigEndian(header, 92);
    if (counted && qint64(pages) * pageSize > size && !hasLog(file)) {
        why = QStringLiteral("holds %1 bytes of %2 pages").arg(size).arg(pages);
        return VokFileCheck::State::Damaged;
    }
    return VokFileCheck::State::Sound;
}

// One read-only connection, closed when it goes out of scope.
class ReadOnlyFile
{
public:
    ~ReadOnlyFile() { sqlite3_close_v2(m_db); }

    int open(const QString& file)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        return rc;
    }
    sqlite3* handle() const { return m_db; }
    QString message() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString(); }

    // Runs sql to its end; the first column of each row goes to values.
    int run(const char* sql, QStringList* values = nullptr, int maxRows = -1)
    {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        int rows = 0;
        if (rc == SQLITE_OK) {
            while ((maxRows < 0 || rows < maxRows) && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
                ++rows;
                if (values)
                    *values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            }
            if (rc == SQLITE_ROW)
                rc = SQLITE_DONE;
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(m_db);
    }

private:
    sqlite3* m_db = nullptr;
};

thread_local int t_checking = 0;

struct Checking
{
    Checking() { ++t_checking; }
    ~Checking() { --t_checking; }
};

VokFileCheck::State checkTables(ReadOnlyFile& db, VokFileCheck::Kind kind, QString& why)
{
    for (const Table& table : tablesOf(kind)) {
        QStringList columns;
        for (const char* column : table.columns)
            columns << QStringLiteral("\"%1\"").arg(QLatin1String(column));
        // One row: the table's root and the path to its first leaf, however
        // many rows it holds.
        const QByteArray sql = QStringLiteral("SELECT %1 FROM \"%2\" LIMIT 1")
                                   .arg(columns.isEmpty() ? QStringLiteral("1") : columns.join(QLatin1Char(',')),
                                        QLatin1String(table.name))
                                   .toUtf8();
        const int rc = db.run(sql.constData());
        if (rc == SQLITE_OK)
            continue;
        why = QStringLiteral("%1: %2").arg(QLatin1String(table.name), db.message());
        // No such table or column: a file of another kind, or one cut short.
        if ((rc & 0xff) == SQLITE_ERROR)
            return VokFileCheck::State::Damaged;
        return stateOf(rc);
    }
    return VokFileCheck::State::Sound;
}

// SQLite's quick check of the whole file: every page is read.
VokFileCheck::State quickCheck(ReadOnlyFile& db, QString& why)
{
    QStringList problems;
    const int rc = db.run("PRAGMA quick_check", &problems, 20);
    if (rc != SQLITE_OK) {
        why = db.message();
        return stateOf(rc);
    }
    if (problems == QStringList{QStringLiteral("ok")})
        return VokFileCheck::State::Sound;
    why = problems.mid(0, 5).join(QLatin1String("; "));
    return VokFileCheck::State::Damaged;
}

} // namespace

QByteArray VokFileCheck::identity(const QString& file)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return QByteArray();
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
#else
    return QFileInfo::exists(file) ? QFileInfo(file).canonicalFilePath().toUtf8() : QByteArray();
#endif
}

bool VokFileCheck::isChecking()
{
    return t_checking > 0;
}

VokFileCheck::Reading::Reading()
{
    ++t_checking;
}

VokFileCheck::Reading::~Reading()
{
    --t_checking;
}

bool VokFileCheck::isDamageCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

VokFileCheck::State VokFileCheck::atOpen(const QString& file, Kind kind, QString* why)
{
    const Checking checking;
    QString reason;
    State state = State::Sound;
    const QFileInfo info(file);
    // A folder under the file's name opens as an empty database that no
    // statement can use.
    if (info.isDir()) {
        reason = QStringLiteral("is a folder");
        state = State::Damaged;
    } else if (!info.exists()) {
        reason = QStringLiteral("does not exist");
        state = State::Unchecked;
    } else {
        state = checkHeader(file, reason);
    }
    if (state == State::Sound) {
        ReadOnlyFile db;
        const int opened = db.open(file);
        if (opened != SQLITE_OK) {
            reason = QStringLiteral("cannot be opened: %1").arg(QString::fromUtf8(sqlite3_errstr(opened)));
            state = stateOf(opened);
        } else if (const int rc = db.run("SELECT type, name, tbl_name, sql FROM sqlite_master"); rc != SQLITE_OK) {
            // The schema is read whole as the first statement is prepared.
            reason = QStringLiteral("schema: %1").arg(db.message());
            state = stateOf(rc);
        } else {
            state = checkTables(db, kind, reason);
        }
    }
    if (why)
        *why = reason;
    return state;
}

VokFileCheck::State VokFileCheck::whole(const QString& file, Stop* stop, QString* why)
{
    const Checking checking;
    QString reason;
    State state = State::Unchecked;
    ReadOnlyFile db;
    const int opened = QFileInfo(file).isFile() ? db.open(file) : SQLITE_CANTOPEN;
    if (opened != SQLITE_OK) {
        reason = QStringLiteral("cannot be opened: %1").arg(QString::fromUtf8(sqlite3_errstr(opened)));
        state = stateOf(opened);
    } else {
        // Declared after db: the stop lets the connection go before it
        // closes.
        const Stop::Watch watch(stop, db.handle());
        if (watch.stopped())
            reason = QStringLiteral("stopped");
        else
            state = quickCheck(db, reason);
    }
    if (why)
        *why = reason;
    return state;
}
