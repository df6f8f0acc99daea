#pragma once

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>

#include "vokdatasync.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokmemstat.h"

// The learning-data sync (type 7): one exchange uploads the user's changed
// mems, the changed statistics of the five periods (overall and per kbase)
// and the changed notebook notes, and applies the server's rows of the same
// kinds from the reply, through the sync thread's connections to the user's
// file and to the user's notebook, one transaction on each.
//
// What it promises the user's data:
// - A run is for the user signed in when it starts: it builds the request
//   from that user's file and notebook, and writes the reply into that
//   user's file and notebook only, whoever is signed in by the time the
//   reply arrives.
// - A row the learner changes while its upload is in flight is not lost:
//   mems and notes keep the local row, statistics take the server's row
//   plus what was added since. Nothing is deleted before the server's rows
//   are written; a row the reply does not answer keeps its values and its
//   sync value, and goes up again with the next sync.
// - A study is counted once on the server even when the reply is lost: the
//   statistics' offsets go up under an upload id kept in the user's file
//   until a reply is applied, and the server adds under the same id only
//   what it has not added yet.
// - Every value of the reply is checked before anything is written (types,
//   ranges, levels -1 to 15, times, ids of the user's own rows, a plausible
//   sync time). A reply that cannot be applied whole (unreadable, without
//   mems, a wrong value, a row that cannot be written, a failed commit), an
//   error status or no answer changes nothing: no row, no flag, no
//   "mem_ts"; the job fails (a sound reply that could not be written here,
//   a full disk say, with an outcome of its own, WriteFailure or
//   StoreFull). The notebook commits before the user file:
//   should the user file's commit fail after it, the notebook holds the
//   server's own notes and the old "mem_ts" asks for them again.
// - A reply goes only into the file its request was built from: a user's
//   file renewed meanwhile (found damaged, its "mem_ts" gone) takes nothing
//   of it, which holds only what changed since the old file's "mem_ts", and
//   the run asks again from the new file, for all of the server's rows.
// - An exit does not wait for a large reply: the reply is one transaction
//   on each file, and its check and its apply look at the job's cancel
//   flag between rows and batches of rows. Once cancelled they end there
//   and both transactions roll back: no row, no flag, no "mem_ts" and no
//   cleared upload id of that reply is kept, and the job emits nothing.
//   The next sync sends the old "mem_ts" and the server sends all of it
//   again: the server never hears that rows are stored here before they
//   are.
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

    // The request body of the user's changed rows, for the user the job
    // took at its start; it also notes what was sent, for the reply.
    QByteArray requestBody(const QString& uid);
    // "sync3/dynamicData" and the body as sent: zlib without the four
    // length bytes, with "?enc=zlib", above the limit.
    static void transport(const QByteArray& body, QString& path, QByteArray& wire);
    // The id the statistics' offsets go up under until a reply is applied
    // (empty when it cannot be kept).
    static QString statisticsUploadId();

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
    // Builds the request body from m_uid's file and posts it.
    void postRequest();
    void readReply();
    bool checkReply(const QStringList& kinds, const QStringList& parts);
    bool applyReply(const QString& reply);
    bool applyParts(const QStringList& kinds, const QStringList& parts, bool& memSeen);
    static QString statisticsKey(int kind, bool perKbase);
    // The table a kind of the reply fills; empty for a kind that is skipped.
    static QString tableOfKind(const QString& kind);
    // The calling thread's connection to the run's user's notebook; invalid
    // when the user has none.
    QSqlDatabase notebookConnection();

    int m_step = 0;
    // The user of the run and that user's notebook.
    QString m_uid;
    QString m_notebookId;
    Upload m_upload;
    // The notebook's connection while a reply is applied.
    QSqlDatabase m_notebook;
    // The last reply was sound but could not be written here.
    bool m_writeFailed = false;
    // The "mem_ts" the request was built on.
    uint m_askedSince = 0;
    // The last reply was for a file that has been replaced since the request
    // (its "mem_ts" is no longer the one sent).
    bool m_fileReplaced = false;
    // This run has asked again after such a reply.
    bool m_askedAgain = false;
};
