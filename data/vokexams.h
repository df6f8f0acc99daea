#pragma once

#include <QByteArray>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include "voksingleton.h"
#include "vokuploadedrows.h"

// Results of finished exams, one row per exam, in the user table "exams".
// Rows are written here, uploaded by the sync job and, when the server
// answers, replaced by its copies: an exam is known across devices by its
// user, book and time.
class VokExams : public QObject, public VokSingleton<VokExams>
{
    Q_OBJECT
    friend class VokSingleton<VokExams>;
public:
    // (ts, score) of one exam.
    using History = QPair<uint, int>;

    // 0 written, -2 the insert failed.
    int saveHistory(int kbiid, const QString& bkid, int count, int score, uint elapsed);
    // The current user's exams of the book, newest first, at most limit.
    QVector<History> histories(const QString& bkid, int limit);
    // JSON of the user's rows not yet uploaded; empty when there are none.
    QByteArray dataForSync(const QString& uid);
    // Writes the server's rows of user uid (their ids as {"$id": ...} maps)
    // as synced rows, each over the local row of the same book and time;
    // a local row not as it was sent (changed or made after the request)
    // stays as it is. Rows sent and not answered keep their sync value.
    // Deletes nothing. Returns the number of rows that could not be written.
    int update(const QVariant& rows, const QString& uid, const VokUploadedRows& sent);

private:
    VokExams() = default;
};
