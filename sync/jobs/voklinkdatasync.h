#pragma once

#include <QMutex>
#include <QQueue>
#include <QStringList>

#include "vokdatasync.h"

// The link-data sync (type 10): fetches, on request, the krecords and books
// that notes and links refer to and no local place holds, and inserts them
// into the user's cache database. Requests queue up from any thread; one
// run posts every queued request in turn and ends with one outcome:
// syncFailed(10) when a request failed, else syncFinished(10). A request
// answered with an expired session stays queued for the run after the
// next login.
class VokLinkDataSync : public VokDataSync
{
    Q_OBJECT
public:
    static constexpr int SyncType = 10;

    explicit VokLinkDataSync(QObject* parent = nullptr);

    // Queues one request; true.
    bool enqueue(const QStringList& bookIds, const QStringList& krecordIds);
    int queuedCount() const;

    void reset() override;
    void nextStep() override;

    static QByteArray requestBody(const QStringList& bookIds, const QStringList& krecordIds);
    // Writes the rows of a link-data reply (ending in "{error:0}") into the
    // cache database in one transaction; false, with nothing written, when
    // a value is wrong or a row cannot be written.
    static bool insertRows(const QString& reply);

private:
    enum Step { Start = 0, Reply = 1 };
    enum Result { Succeeded, Failed, SessionExpired };

    void postNext();
    Result readReply();

    mutable QMutex m_mutex;
    QQueue<QStringList> m_bookIds;
    QQueue<QStringList> m_krecordIds;
    int m_step = Start;
    bool m_runFailed = false;
};
