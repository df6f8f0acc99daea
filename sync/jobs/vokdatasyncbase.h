#pragma once

#include <atomic>
#include <functional>

#include <QByteArray>
#include <QObject>
#include <QString>

class VokSession;

// One kind of exchange with the sync server that is not an account action:
// a conversation of several steps (ask an md5, fetch a zip, post a form,
// apply the reply) run one step at a time. The sync controller owns one job
// per sync type, calls nextStep() on its own thread whenever the job asks to
// be woken (syncDataReceived), and learns the outcome from exactly one of
// syncFinished(type) and syncFailed(type) per run.
//
// The job object lives on the thread that made it (the GUI thread): the
// request signals reach its own request slots there, where the session and
// its network replies live, while the steps and every database and file
// write run on the controller's thread.
class VokDataSyncBase : public QObject
{
    Q_OBJECT
public:
    // Why the last run failed (state() after syncFailed).
    enum Outcome {
        NoFailure = 0,
        // The session failed with an HTTP status other than 0 and 302.
        HttpFailure = -100,
        // A step could not use the reply.
        JobFailure = -99,
        // The session failed without an HTTP status, or answered 302.
        NoAnswer = -98,
        // The reply was sound, but this computer could not store it: the
        // write was rolled back and the data stays as it was.
        WriteFailure = -97,
        // The same, because the disk (or the database) is full.
        StoreFull = -96,
    };
    static bool isWriteFailure(int outcome) { return outcome == WriteFailure || outcome == StoreFull; }
    // Answers whether a server error code is a plain error. Code -1 (the
    // server session expired) is not: the controller logs in again and
    // runs the job once more.
    using SessionCheck = std::function<bool(int code)>;

    explicit VokDataSyncBase(int syncType, QObject* parent = nullptr);

    int syncType() const { return m_syncType; }
    int state() const { return m_state.load(); }
    bool isCancelled() const { return m_cancelled.load(); }
    // Raised by cancel() from any thread: the long work of a step (a large
    // reply applied) looks at it between its batches and ends early.
    const std::atomic<bool>* cancelFlag() const { return &m_cancelled; }
    // The controller's check; without one, every code but -1 is plain.
    void setSessionCheck(SessionCheck check);

    virtual void cancel();
    virtual void reset();
    // One step of the run; called only by the controller's thread.
    virtual void nextStep() = 0;
    virtual void fail(int code);

signals:
    void getUrl(const QString& url, VokSession* session);
    void postUrl(const QString& url, const QByteArray& body, VokSession* session);
    void postBinaryDataUrl(const QString& url, const QByteArray& body, VokSession* session);
    void syncStarted(int type);
    void syncDataReceived(int type);
    void syncFailed(int type);
    void syncFinished(int type);

public slots:
    virtual void onGetDataSucceed(int status, VokSession* session);
    virtual void onGetDataFailed(int code, VokSession* session);
    void onGetUrl(const QString& url, VokSession* session);
    void onPostUrl(const QString& url, const QByteArray& body, VokSession* session);
    void onPostBinaryDataUrl(const QString& url, const QByteArray& body, VokSession* session);

protected:
    void setState(int state) { m_state = state; }
    // The job error of every job: state -99, syncFailed(type).
    void failJob();
    bool isPlainError(int code) const;

private:
    const int m_syncType;
    std::atomic<int> m_state{NoFailure};
    std::atomic<bool> m_cancelled{false};
    SessionCheck m_sessionCheck;
};
