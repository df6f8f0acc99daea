#pragma once

#include <QByteArray>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include "voksingleton.h"

// Results of finished exams, one row per exam, in the user table "exams".
// Rows are written here, uploaded by the sync job and replaced by the
// server's copies when it answers.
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
    // Deletes the current user's rows not yet uploaded.
    void removeLocal();
    // Replaces the current user's unsynced rows by the server's rows; returns
    // the number of rows that could not be written.
    int update(const QVariant& rows);

private:
    VokExams() = default;
};
