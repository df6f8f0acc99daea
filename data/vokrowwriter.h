#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include "voksqlcondition.h"

// Writes rows of one table that give the same columns: a row that its
// condition finds is updated in place, any other is added with the next
// local id. The statement texts are made once per writer and the statements
// are prepared once per connection, so a sync that merges hundreds of rows
// of one table through one writer compiles nothing per row.
// Values are converted as VokSqlUtil::valueText() converts a server's and
// always bound. An invalid connection object means the calling thread's user
// connection.
class VokRowWriter
{
public:
    // What write() did.
    enum Result { Written = 0, WriteFailed = -2, LookUpFailed = -3 };

    // columns: the columns the rows give, in the order of their values. A
    // name that is not a column of the table makes every write fail.
    VokRowWriter(const QString& table, const QStringList& columns, const QSqlDatabase& connection = QSqlDatabase());

    // Columns every row written gets with a fixed value besides its own (a
    // server's row is a synced one). Set before the first write.
    void setFixed(const QStringList& columns, const QVariantList& values);
    // A row found with every column as the new one gives it gets only the
    // fixed values: no index over its other columns is rewritten.
    void setSkipUnchanged(bool skip) { m_skipUnchanged = skip; }

    // Writes one row: values in the order of the columns; condition finds
    // the stored row, an empty one finds it by "_id" = idText (an empty id
    // matches as empty text, never as NULL).
    int write(const QVariantList& values, const VokSqlCondition& condition, const QString& idText = QString());

private:
    bool prepare();
    int lookUp(const VokSqlCondition& condition, const QVariantList& values, qint64& localId, bool& same);
    bool run(const QString& sql, const QVariantList& values);
    // Updates the row the condition finds in one statement: the rows it
    // changed, or a Result when the statement failed.
    // byId: the condition is the row's "_id", which is then not written.
    int updateFound(const VokSqlCondition& condition, bool byId, const QVariantList& texts);
    // Adds the row with the next local id.
    int insert(const QVariantList& texts);

    QString m_table;
    QStringList m_columns;
    QSqlDatabase m_db;
    QStringList m_fixedColumns;
    QVariantList m_fixedValues;
    bool m_skipUnchanged = false;
    bool m_prepared = false;
    bool m_valid = false;
    // The table's name quoted; empty when it is no table of the connection.
    QString m_name;
    // The table's local id ("id"), or SQLite's row id for a table without
    // one (authors).
    QString m_idColumn;
    bool m_localId = false;
    // Columns of the look-up after the id, when unchanged rows are skipped.
    QString m_lookUpColumns;
    QString m_update;
    // The update without its condition, and without "_id" for a row found
    // by it; the position of "_id" in the columns (-1: none).
    QString m_updateHead;
    QString m_updateHeadById;
    int m_idPosition = -1;
    QString m_insert;
    QString m_fixedOnly;
    // Positions in the values of the columns an insert writes (a given
    // "id" is not written: the local id is the program's own).
    QVector<int> m_insertValues;
    // Per column: a text value is written as it comes (no flag column).
    QVector<bool> m_keepsText;
    // The look-up statement of each condition text met.
    QHash<QString, QString> m_lookUps;
    // The update of the row found, of each condition text met.
    QHash<QString, QString> m_updatesFound;
};
