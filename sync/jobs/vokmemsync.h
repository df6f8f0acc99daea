#pragma once

#include <QByteArray>
#include <QHash>

#include "vokdatasync.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokmemstat.h"

// The learning-data sync (type 7): one exchange uploads the user's changed
// mems, the changed statistics of the five periods (overall and per kbase)
// and the changed notebook notes, and applies the server's rows of the same
// kinds from the reply, all in one transaction on the sync thread's user
// connection with the notebook attached to it.
//
// A row the learner changes while its upload is in flight is not lost:
// mems and notes keep the local row, statistics take the server's row plus
// what was added since. A reply that cannot be applied whole (unreadable,
// without mems, a row that cannot be written, a failed commit) changes
// nothing: no flag, no "mem_ts"; the job fails.
class VokMemSync : public VokDataSync
{
    Q_OBJECT
public:
    static constexpr int SyncType = 7;
    // Bodies above this size go compressed.
    static constexpr int PlainBodyLimit = 10240;

    explicit VokMemSync(QObject* parent = nullptr);

    void reset() override;
    void nextStep() override;

    // The request body of the current user's changed rows.
    QByteArray requestBody();
    // "sync3/dynamicData" and the body as sent: zlib without the four
    // length bytes, with "?enc=zlib", above the limit.
    static void transport(const QByteArray& body, QString& path, QByteArray& wire);

signals:
    // The server's rows were applied: items read and kept in memory are
    // stale (the pages drop their krecord caches).
    void krecordCacheInvalidated();

private:
    // What one upload sent, to tell rows changed since from rows sent.
    struct Upload
    {
        VokMem::UploadedRows mems;
        QHash<QString, VokMemStat::UploadedOffsets> statistics;
        VokKrecords::UploadedNotes notes;
    };

    void sendRequest();
    void readReply();
    bool applyReply(const QString& reply);
    bool applyParts(const QStringList& kinds, const QStringList& parts, bool& memSeen);
    static QString statisticsKey(int kind, bool perKbase);

    int m_step = 0;
    Upload m_upload;
};
