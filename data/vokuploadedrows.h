#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include "voksqlcondition.h"

// The rows of one user table that an upload carried, as the upload wrote
// them (the JSON of "select * ... sync != 1", by local id), kept by the sync
// job from its request to the reply. It tells a row sent as it still is from
// one the user changed, or made, after the request left: only the first may
// make way for the server's copy; the others stay as they are, unsynced,
// and go up with the next sync.
class VokUploadedRows
{
public:
    VokUploadedRows() = default;
    // json: the upload's rows; empty when nothing of the table was sent.
    explicit VokUploadedRows(const QByteArray& json);

    bool isEmpty() const { return m_rows.isEmpty(); }
    // The local ids of uid's unsynced rows of table (on db) that are not
    // as they were sent. -1 in the set: the rows could not be read, so no
    // local row may be replaced.
    QSet<int> changedSince(const QString& table, const QString& uid, const QSqlDatabase& db) const;

    // Writes one server row, marked synced, over the local row that
    // condition finds, or as a new row; a local row in keep (or a keep set
    // holding -1) stays as it is. 1 written, 0 kept, -1 the write failed.
    static int mergeServerRow(const QString& table, QVariantMap row, const VokSqlCondition& condition,
                              const QSet<int>& keep, const QSqlDatabase& db);

private:
    QHash<int, QJsonObject> m_rows;
};
