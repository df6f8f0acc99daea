/*
 * Builds and runs SQL that is not tied to one table: look-ups of the newest value or next id, bulk
 * inserts from maps or text lines, and a query result as JSON. A method that writes SQL for a
 * named table first passes the name through quotedTable(), and an empty answer ends it before a
 * statement is made. Column names from rows and headers are checked against the table in the same
 * way before an insert names them. insertRows() and rowsToInsertSql() take a first id from
 * lastId() and open no transaction, so a caller that wants all or nothing brings its own.
 */
#include "voksqlutil.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokdebuglog.h"
#include "vokrowbatch.h"
#include "vokstatementcache.h"

namespace {
// A compound select of SQLite holds at most 500 terms, and a statement at
// most 32766 bound values; the text limit keeps statements short.
constexpr int MaxStatementText = 20480;
constexpr int MaxCompoundRows = 500;
// Tested after a row has been added, so a statement may pass it by the values of one row; the gap
// up to 32766 takes them in.
constexpr int MaxBoundValues = 30000;

// The table comes without the prefix of an attached database. A table not listed here gives an
// empty list and so has no flags.
bool isBooleanColumn(const QString& table, const QString& column)
{
    static const QHash<QString, QStringList> columns{
        {QStringLiteral("books"), {QStringLiteral("coupon"), QStringLiteral("comment_closed")}},
        {QStringLiteral("kbases"),
         {QStringLiteral("has_guide"), QStringLiteral("has_dict"), QStringLiteral("has_notes1"),
          QStringLiteral("read_aided")}},
        {QStringLiteral("userexts"), {QStringLiteral("auto_renew")}},
        {QStringLiteral("userinfos"), {QStringLiteral("isintegrity")}},
        {QStringLiteral("krecords"), {QStringLiteral("audio"), QStringLiteral("decoration")}},
        {QStringLiteral("usedbooks"), {QStringLiteral("reading")}},
    };
    return columns.value(table).contains(column);
}

void bindAll(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(value);
}

// Bound values of one multi-row statement, below SQLite's limit of 32766,
// and the rows of one statement at most.
constexpr int BatchVariables = 999;
// With 12 columns, the id included, 999 / 12 makes 83 rows a statement; with 5 columns the 199
// that would fit are cut to 100.
constexpr int RowsPerBatch = 100;

void logFailure(const QString& what, const QSqlQuery& query)
{
    const QString line = what + query.lastQuery() + "," + query.lastError().text();
    qWarning().noquote() << line;
    // The line goes in as an argument, because a percent sign in the SQL, as in a like pattern,
    // would otherwise be read as a format directive.
    writeDebugLog("%s", line.toUtf8().constData());
}
} // namespace

// A QSqlQuery on an invalid connection object would fall back to Qt's default connection, so the
// object is replaced before a query sees it.
QSqlDatabase VokSqlUtil::resolve(const QSqlDatabase& connection)
{
    if (connection.isValid())
        return connection;
    return VokDatabase::instance()->connection();
}

QString VokSqlUtil::quoted(const QString& identifier)
{
    QString text = identifier;
    text.replace('"', QLatin1String("\"\""));
    return '"' + text + '"';
}

QString VokSqlUtil::quotedTable(const QString& table, const QSqlDatabase& db)
{
    if (VokDatabase::instance()->columns(table, db).isEmpty())
        return QString();
    // A table of an attached database ("pack_notebook.krecords") is quoted
    // part by part; the name was found on the connection, so both are real.
    const int dot = table.indexOf('.');
    if (dot > 0 && VokDatabase::isPlainIdentifier(table.left(dot)))
        return quoted(table.left(dot)) + '.' + quoted(table.mid(dot + 1));
    return quoted(table);
}

// A QVariantMap iterates in key order, so rows with the same keys give the same column order.
// insertRows() depends on that.
QStringList VokSqlUtil::acceptedKeys(const QString& table, const QVariantMap& row, const QSqlDatabase& db)
{
    QStringList keys;
    VokDatabase* database = VokDatabase::instance();
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (database->isValidField(table, it.key(), db))
            keys << it.key();
    }
    return keys;
}

// Gives the next free id: 42 when the highest is 41. The result is 1 for an empty table, an
// unknown table and a failed query alike. Nothing reserves the number, so no other writer may
// insert before the caller does.
int VokSqlUtil::lastId(const QString& table, const QSqlDatabase& connection)
{
    const QSqlDatabase db = resolve(connection);
    const QString name = quotedTable(table, db);
    if (name.isEmpty()) {
        qWarning() << "VokSqlUtil::lastId " << "no table" << table;
        return 1;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select id from %1 order by id desc limit 1").arg(name))) {
        qWarning() << "VokSqlUtil::lastId " << query.lastError().text();
        return 1;
    }
    return query.next() ? query.value(0).toInt() + 1 : 1;
}

// SQLite sorts NULL below every other value, so in descending order a NULL comes first only when
// the column holds nothing else; it then reads as 0, like an empty table.
uint VokSqlUtil::lastModified(const QString& table, const QString& column, const QSqlDatabase& connection)
{
    const QSqlDatabase db = resolve(connection);
    const QString name = quotedTable(table, db);
    if (name.isEmpty() || !VokDatabase::instance()->isValidField(table, column, db))
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 order by %1 desc limit 1").arg(quoted(column), name))) {
        writeDebugLog("VokSqlUtil::lastModified %s", query.lastError().text().toUtf8().constData());
        return 0;
    }
    return query.next() ? query.value(0).toUInt() : 0;
}

// When several rows match, the one SQLite delivers first counts. An empty result means no row, an
// unknown name or a failed query.
QString VokSqlUtil::uidByField(const QString& connectionName, int value, const QString& table,
                               const QString& column)
{
    if (value < 1)
        return QString();
    const QSqlDatabase db = VokDatabase::instance()->connection(connectionName);
    const QString name = quotedTable(table, db);
    if (name.isEmpty() || !VokDatabase::instance()->isValidField(table, column, db))
        return QString();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select _id from %1 where %2 = ?").arg(name, quoted(column)));
    query.addBindValue(value);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

int VokSqlUtil::updateRow(const QString& table, const QVariantMap& row, const VokSqlCondition& condition,
                          const QSqlDatabase& connection)
{
    return VokRowBatch(table, connection).write(row, condition);
}

int VokSqlUtil::insertVariantRows(const QString& table, const QVariantList& rows, const QSqlDatabase& connection)
{
    VokRowBatch batch(table, connection);
    int failed = 0;
    for (const QVariant& row : rows) {
        if (batch.write(row.toMap()) < 0)
            ++failed;
    }
    if (failed == 0)
        return 0;
    // Minus the number of rows written, or minus all rows when none was:
    // a complete failure never reads as success.
    const int written = rows.size() - failed;
    // Of 5 rows with 2 failing the result is -3; with all 5 failing it is -5.
    return written > 0 ? -written : -rows.size();
}

// Joins the rows with union select and runs a statement whenever a limit is reached. The first row
// of a statement names its columns and later ones only add values, so the rows of a call must
// share the same accepted keys. After a failure, the statements already run stay written unless
// the caller rolls back.
int VokSqlUtil::insertRows(const QString& table, const QVariantList& rows, const QSqlDatabase& connection)
{
    const QSqlDatabase db = resolve(connection);
    const QString name = quotedTable(table, db);
    if (rows.isEmpty())
        return 0;
    if (name.isEmpty())
        return -2;
    int next = lastId(table, db);
    QString text;
    QVariantList values;
    int termCount = 0;
    auto run = [&]() {
        QSqlQuery query(db);
        query.prepare(text);
        bindAll(query, values);
        const bool ok = query.exec();
        if (!ok)
            logFailure(QStringLiteral("VokSqlUtil::insertRows "), query);
        text.clear();
        values.clear();
        termCount = 0;
        return ok;
    };
    for (const QVariant& element : rows) {
        const QVariantMap row = element.toMap();
        QStringList keys = acceptedKeys(table, row, db);
        keys.removeAll(QStringLiteral("id"));
        if (text.isEmpty()) {
            QStringList columns{QStringLiteral("\"id\"")};
            for (const QString& key : qAsConst(keys))
                columns << quoted(key);
            text = QStringLiteral("insert into %1 (%2) select").arg(name, columns.join(','));
        } else {
            // A union removes equal rows, but each row has its own id, so two rows that agree in
            // everything else both stay.
            text += QLatin1String(" union select");
        }
        text += QLatin1String(" ? as \"id\"");
        values << next++;
        for (const QString& key : qAsConst(keys)) {
            text += QLatin1String(", ?");
            values << valueText(row.value(key), key, table);
        }
        ++termCount;
        // A further row adds 23 characters plus 3 a key. With 5 keys that is 38, and 500 rows are
        // reached first, at about 19,000 characters; with 10 keys it is 53, and the text limit
        // ends the statement before row 390.
        if (text.size() > MaxStatementText || termCount >= MaxCompoundRows || values.size() > MaxBoundValues) {
            if (!run())
                return -2;
        }
    }
    if (!text.isEmpty() && !run())
        return -2;
    return 0;
}

int VokSqlUtil::rowsToInsertSql(const QString& table, const QStringList& lines, const QSqlDatabase& connection,
                                const std::atomic<bool>* stop)
{
    if (lines.size() < 2)
        return 0;
    const QSqlDatabase db = resolve(connection);
    const QString name = quotedTable(table, db);
    if (name.isEmpty())
        return -(lines.size() - 1);
    const QStringList header = lines.first().split(',');
    // Only real columns are written; the values under any other header name
    // are left out, and the local id is always the program's own.
    QVector<int> used;
    QStringList columns{QStringLiteral("\"id\"")};
    VokDatabase* database = VokDatabase::instance();
    for (int i = 0; i < header.size(); ++i) {
        if (header.at(i) == QLatin1String("id") || !database->isValidField(table, header.at(i), db))
            continue;
        used << i;
        columns << quoted(header.at(i));
    }
    static const QStringList escaped{QStringLiteral("memo"), QStringLiteral("question"), QStringLiteral("answer"),
                                     QStringLiteral("notes"), QStringLiteral("notes1")};
    // Many rows (a first sync brings hundreds of thousands) go in statements
    // of a batch of rows each: one statement per row costs most of the time.
    // A batch that fails is written row by row, so that only the rows that
    // cannot be written count as failed. The lines are read a batch at a
    // time, so neither the memory nor a stop grows with the reply.
    const int batch = qBound(1, BatchVariables / int(columns.size()), RowsPerBatch);
    const QString insert = QStringLiteral("insert into %1 (%2) values").arg(name, columns.join(','));
    const QString row = QLatin1Char('(') + marks(columns.size()) + QLatin1Char(')');
    // Kept by number of rows. A call needs at most three sizes: the full batch, the shorter last
    // one and the single row of a repeat.
    QHash<int, QSqlQuery> statements;
    auto statementFor = [&](int count) -> QSqlQuery* {
        auto it = statements.find(count);
        if (it == statements.end()) {
            QStringList tuples;
            for (int i = 0; i < count; ++i)
                tuples << row;
            QSqlQuery query(db);
            if (!query.prepare(insert + tuples.join(','))) {
                logFailure(QStringLiteral("VokSqlUtil::rowsToInsertSql "), query);
                return nullptr;
            }
            it = statements.insert(count, query);
        }
        return &it.value();
    };
    // The values of each line that fits the header, the local id first.
    QVector<QVariantList> rows;
    rows.reserve(batch);
    auto write = [&](int from, int count) {
        QSqlQuery* query = statementFor(count);
        if (!query)
            return false;
        for (int r = from; r < from + count; ++r) {
            for (const QVariant& value : rows.at(r))
                query->addBindValue(value);
        }
        return query->exec();
    };
    int written = 0;
    int failed = 0;
    auto writeBatch = [&] {
        if (write(0, rows.size())) {
            written += rows.size();
        } else {
            // SQLite by default undoes a failed statement as a whole, so none of the batch is in
            // the table when its rows are repeated singly. A row that fails again leaves a gap in
            // the ids.
            for (int r = 0; r < rows.size(); ++r) {
                if (write(r, 1)) {
                    ++written;
                } else {
                    ++failed;
                    // The single-row statement still carries the error of the write just made. It
                    // is null when it did not prepare, which statementFor() has logged already.
                    if (QSqlQuery* single = statementFor(1))
                        logFailure(QStringLiteral("VokSqlUtil::rowsToInsertSql "), *single);
                }
            }
        }
        rows.clear();
    };
    int next = lastId(table, db);
    bool fitting = false;
    for (int n = 1; n < lines.size(); ++n) {
        const QStringList parts = lines.at(n).split(',');
        // A line with more or fewer parts than the header counts neither as written nor as failed;
        // only a comparison with the number of lines shows it.
        if (parts.size() != header.size())
            continue;
        fitting = true;
        QVariantList values{next++};
        for (int i : qAsConst(used)) {
            const QString& column = header.at(i);
            // Unescaping comes after the split, so whatever characters it brings back cannot shift
            // the columns.
            values << (escaped.contains(column) ? vokutils::unescapeField(parts.at(i)) : parts.at(i));
        }
        rows << values;
        if (rows.size() < batch)
            continue;
        if (stop && stop->load())
            return -written;
        writeBatch();
    }
    if (!rows.isEmpty()) {
        if (stop && stop->load())
            return -written;
        writeBatch();
    }
    // With no fitting line nothing has been prepared yet; this tries the one-row insert, so that a
    // statement SQLite does not accept is still reported as a failure of all the lines.
    if (!fitting && !statementFor(1))
        return -(lines.size() - 1);
    return failed ? -written : written;
}

QVariantMap VokSqlUtil::data(const QString& line, const QStringList& fields)
{
    const QStringList parts = line.split(',');
    QVariantMap map;
    if (parts.size() != fields.size()) {
        qWarning() << "VokSqlUtil::data(): data or fields error";
        return map;
    }
    for (int i = 0; i < fields.size(); ++i)
        map.insert(fields.at(i), parts.at(i));
    return map;
}

// No rows and a failed query both give empty bytes, not "[]"; only the failure is logged. Columns
// of the same name need an alias, as the later one replaces the earlier in the object.
QByteArray VokSqlUtil::queryToJson(const QString& select, const QSqlDatabase& connection, const QVariantList& values)
{
    QSqlQuery query(resolve(connection));
    query.prepare(select);
    bindAll(query, values);
    if (!query.exec()) {
        logFailure(QStringLiteral("VokSqlUtil::queryToJson "), query);
        return QByteArray();
    }
    QJsonArray rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QJsonObject object;
        for (int i = 0; i < record.count(); ++i)
            object.insert(record.fieldName(i), QJsonValue::fromVariant(record.value(i)));
        rows.append(object);
    }
    if (rows.isEmpty())
        return QByteArray();
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

QString VokSqlUtil::columnList(const QVariantMap& row)
{
    QString text = QStringLiteral("`id`");
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        text += ",`" + it.key() + "`";
    return text;
}

// Flattens a server value to the text that is bound. A map gives its "$id", or "sec" when it has
// none, and any other map an empty text; a list gives only its first element.
QString VokSqlUtil::valueText(const QVariant& value, const QString& column, const QString& table)
{
    if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        if (map.contains(QStringLiteral("$id")))
            return map.value(QStringLiteral("$id")).toString();
        if (map.contains(QStringLiteral("sec")))
            return map.value(QStringLiteral("sec")).toString();
        return QString();
    }
    if (value.type() == QVariant::List) {
        const QVariantList list = value.toList();
        return list.isEmpty() ? QString() : list.first().toString();
    }
    const QString text = value.toString();
    if (column == QLatin1String("del")) {
        if (text == QLatin1String("1") || text == QLatin1String("0"))
            return text;
        return text == QLatin1String("true") ? QStringLiteral("1") : QStringLiteral("0");
    }
    // Without a dot the search gives -1, so mid(0) is the whole name; in pack_notebook.krecords
    // the dot is at 13 and mid(14) leaves krecords.
    if (isBooleanColumn(table.mid(table.indexOf('.') + 1), column))
        return text == QLatin1String("true") ? QStringLiteral("1") : QStringLiteral("0");
    return text;
}

QString VokSqlUtil::marks(int count)
{
    QString text;
    text.reserve(count * 2);
    for (int i = 0; i < count; ++i)
        text += i ? QStringLiteral(",?") : QStringLiteral("?");
    return text;
}

// Names the same two cases as the flag branches of valueText(), so a change there belongs here as
// well.
bool VokSqlUtil::keepsText(const QString& column, const QString& table)
{
    return column != QLatin1String("del") && !isBooleanColumn(table.mid(table.indexOf('.') + 1), column);
}

namespace vokutils {

QString variantMapToString(const QVariant& value)
{
    if (value.type() != QVariant::Map)
        return QString();
    return value.toMap().value(QStringLiteral("$id")).toString();
}

// A map without the member, or with one that is no number, gives 0 too.
uint secondsFromVariant(const QVariant& value)
{
    if (value.type() != QVariant::Map)
        return 0;
    return value.toMap().value(QStringLiteral("sec")).toUInt();
}

} // namespace vokutils
