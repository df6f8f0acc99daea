#pragma once

#include <QByteArray>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include "voksingleton.h"
#include "vokuploadedrows.h"

// Results of finished vocabulary-size estimates, one row per estimate, in
// the user table "estvocabs". Rows are written here, uploaded by the user
// information sync and replaced by the server's copies when it answers; a
// result is known across devices by its user, kbase and time.
class VokEstvocabs : public QObject, public VokSingleton<VokEstvocabs>
{
    Q_OBJECT
    friend class VokSingleton<VokEstvocabs>;
public:
    // (ts, quantity) of one estimate.
    using History = QPair<uint, int>;

    // A new local row stamped with the server-corrected time. False when the
    // insert failed (the failure is logged).
    bool saveHistory(int kbiid, int finish, int quantity, uint elapsed);
    // JSON of the user's rows not yet uploaded; empty when there are none.
    QByteArray dataForSync(const QString& uid);
    // Writes the server's rows of user uid as synced rows, each over the
    // local row of the same kbase and time, all or nothing; a local row not
    // as it was sent (changed or made after the request) stays as it is,
    // and rows sent and not answered keep their sync value. Deletes nothing.
    // Returns how many could not be written (0 on success); a row that
    // cannot be written leaves the table as it was.
    int update(const QVariant& rows, const QString& uid, const VokUploadedRows& sent);
    // The current user's results of the kbase, newest first, at most limit.
    QVector<History> histories(int kbiid, int limit);

private:
    VokEstvocabs() = default;
};
