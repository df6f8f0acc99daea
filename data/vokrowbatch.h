#pragma once

#include <map>
#include <memory>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "voksqlcondition.h"

class VokRowWriter;

// Writes rows of one table given as maps, as a sync hands them over: each
// row is found by its condition (an empty one finds it by its "_id") and
// updated in place, or added. Keys that are no column of the table are left
// out. The rows of a batch (a reply's notes, a catalogue table) nearly
// always give the same keys: one VokRowWriter serves every row with the same
// keys, so the table's columns are checked and the statements made once for
// the batch instead of once per row.
// The batch writes in the caller's transaction: a caller that sees a row
// fail rolls the whole batch back, and the old rows stay.
class VokRowBatch
{
public:
    // An invalid connection object means the calling thread's user
    // connection.
    explicit VokRowBatch(const QString& table, const QSqlDatabase& connection = QSqlDatabase());
    ~VokRowBatch();
    VokRowBatch(const VokRowBatch&) = delete;
    VokRowBatch& operator=(const VokRowBatch&) = delete;

    // 0 written, -2 the write failed, -3 the look-up failed (or the table
    // is none of the connection's).
    int write(const QVariantMap& row, const VokSqlCondition& condition = VokSqlCondition());

private:
    struct Writer
    {
        // The keys of the rows that are columns of the table, in order.
        QStringList columns;
        std::unique_ptr<VokRowWriter> writer;
    };

    Writer& writerFor(const QVariantMap& row);

    QString m_table;
    QSqlDatabase m_db;
    bool m_checked = false;
    bool m_isTable = false;
    // The writer of each set of keys the rows gave.
    std::map<QStringList, Writer> m_writers;
};
