#pragma once

#include <atomic>

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "voksqlcondition.h"

// The statements every table class shares: next local id, newest value,
// merge of a server row, bulk inserts and the upload JSON. Values are always
// bound; table and column names from the server are used only when they are
// real tables and columns of the connection written, and then quoted.
// An invalid connection object means the calling thread's user connection.
class VokSqlUtil
{
public:
    static int lastId(const QString& table, const QSqlDatabase& connection = QSqlDatabase());
    static uint lastModified(const QString& table, const QString& column,
                             const QSqlDatabase& connection = QSqlDatabase());
    static QString uidByField(const QString& connectionName, int value, const QString& table,
                              const QString& column);
    // 0 written, -2 the write failed, -3 the look-up failed. An empty
    // condition finds the row by the map's "_id".
    static int updateRow(const QString& table, const QVariantMap& row, const VokSqlCondition& condition,
                         const QSqlDatabase& connection = QSqlDatabase());
    static int insertVariantRows(const QString& table, const QVariantList& rows,
                                 const QSqlDatabase& connection = QSqlDatabase());
    static int insertRows(const QString& table, const QVariantList& rows,
                          const QSqlDatabase& connection = QSqlDatabase());
    // Inserts the rows of a text part (a header line of column names, then
    // a line of comma-separated values a row) in statements of a batch of
    // rows each: the number written, negative when rows failed (the callers
    // compare its magnitude with their rows). Once stop is raised no
    // further batch is written: the rows left are not, and the caller rolls
    // its transaction back.
    static int rowsToInsertSql(const QString& table, const QStringList& lines,
                               const QSqlDatabase& connection = QSqlDatabase(),
                               const std::atomic<bool>* stop = nullptr);
    static QVariantMap data(const QString& line, const QStringList& fields);
    static QByteArray queryToJson(const QString& select, const QSqlDatabase& connection = QSqlDatabase(),
                                  const QVariantList& values = QVariantList());
    static QString columnList(const QVariantMap& row);
    static QString valueText(const QVariant& value, const QString& column, const QString& table);
    // Whether valueText() gives a text value of the column back as it is
    // (the column holds no flag written as 0 or 1).
    static bool keepsText(const QString& column, const QString& table);

    // The connection itself, or the calling thread's user connection.
    static QSqlDatabase resolve(const QSqlDatabase& connection);
    // A table name quoted for SQL; empty when it is not a table of the
    // connection (names from the server never reach SQL otherwise).
    static QString quotedTable(const QString& table, const QSqlDatabase& db);
    static QString quoted(const QString& identifier);
    // count bound-value marks: "?,?,?".
    static QString marks(int count);
    // The keys of row that are columns of the table, in key order.
    static QStringList acceptedKeys(const QString& table, const QVariantMap& row, const QSqlDatabase& db);
};

namespace vokutils {
// The "$id" member of a server map; empty when the value is not a map.
QString variantMapToString(const QVariant& value);
// The "sec" member of a server map as a number; 0 when it is not a map.
uint secondsFromVariant(const QVariant& value);
} // namespace vokutils
