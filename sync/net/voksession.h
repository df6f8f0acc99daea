#pragma once

#include <atomic>

#include <QFile>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QUrl>

#include "vokreplylimit.h"
#include "voktransferlimits.h"

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// One HTTP request at a time to the sync server, on the process-wide
// manager. The body streams into a file (the session's spool file, or a
// file named by the caller below the program's temporary folder) and is
// read back with data(). Every request has an idle limit and a pace
// (VokTransferLimits), so a reply that stalls or trickles a byte now and
// then ends, and one that keeps moving on a slow line finishes, however
// long it takes. Every request has a reply limit besides (VokReplyLimit,
// by the kind of request its address names): a reply that announces more
// bytes than its kind can have fails as soon as its headers come and one
// that grows past them is cut, so no reply larger than its kind is kept or
// read back, and the time a transfer may take is bounded by its size.
// Every request ends in exactly one of getSucceed(status) and
// getFailed(code); a 404 counts as answered (getSucceed(404), empty body).
// The code tells a server that answered with an error status (the status,
// 400 and above) from no answer at all (0: refused, dropped, cut off or
// idle), which the sync jobs report as a lost session and as a network
// failure.
//
// Redirects: a session with static redirects only (the default) follows a
// 3xx only for the static-file servers and otherwise hands it on as
// answered; a session whose flag is off follows a 302 at once into the same
// file. A 3xx body is never written. Resumed downloads send "Range:
// bytes=N-" from the last byte on disk; a server that answers 200 instead
// gets the file written from the start, and a 206 that starts elsewhere
// restarts the download.
//
// Every request names the language the user reads the program in
// (Accept-Language), in which a server may write the texts of its replies.
// Every reply comes as sent, never packed on the way, so that its announced
// length holds: a body that ends short of it fails the request (code 0),
// as a dropped connection does, and nothing reads it.
//
// HTTP authentication is answered from the credentials stored for the
// server; without them authenticationRequired() asks the receiver (the
// account controller shows the server password dialog). TLS certificate
// errors fail the request unless the setting "allow_untrusted_servers" is
// true (for a test server).
class VokSession : public QObject
{
    Q_OBJECT
public:
    enum State { Idle = 0, Getting = 1, Posting = 2, Handled = 3 };

    static constexpr int DefaultIdleLimitMs = 70000;

    explicit VokSession(QObject* parent = nullptr);
    ~VokSession() override;

    // GET into the spool file.
    bool get(const QString& url);
    // GET; the body goes to the temporary folder + "/" + filePath when
    // filePath is not empty (kept and resumed unless restart), else to the
    // spool file. A relative url is taken from the sync server. False while
    // a request runs or when filePath leaves the temporary folder.
    bool get(const QString& url, const QString& filePath, bool restart);
    // The same, for resumable pack downloads.
    bool download(const QString& url, const QString& filePath, bool restart);
    // POST of a ready body to the sync server's path. A form body (binary
    // false) is sent as x-www-form-urlencoded with "[" "]" as %5B %5D.
    bool post(const QString& path, const QByteArray& body, bool binary);
    // POST of a form: keys in ascending order, values percent-encoded.
    bool post(const QString& path, const QMap<QString, QString>& fields);
    // Cancels the request in flight without a signal; the file stays.
    bool abort();

    QByteArray data() const;
    QString contentType() const { return m_contentType; }
    // The file the body of the last request went to.
    QString filePath() const { return m_targetPath; }
    bool isBusy() const { return !m_reply.isNull(); }
    int state() const { return m_state; }
    void resetState() { m_state = Idle; }
    // Whether the last reply's body arrived whole (as long as announced).
    bool replyComplete() const { return m_complete; }
    QString userAgent() const { return m_userAgent; }

    void setStaticRedirectsOnly(bool on) { m_staticRedirectsOnly = on; }
    bool staticRedirectsOnly() const { return m_staticRedirectsOnly; }
    void setIdleLimit(int msecs);
    int idleLimit() const { return m_limits.idleLimit(); }
    // The idle limit of sessions made from now on (tests shorten it).
    static void setDefaultIdleLimit(int msecs);
    // The slowest pace a transfer may keep over a window
    // (VokTransferLimits), from the next request on.
    void setPace(qint64 bytesPerSecond, int windowMs);
    qint64 minimumRate() const { return m_limits.minimumRate(); }
    int paceWindow() const { return m_limits.paceWindow(); }
    // The pace of sessions made from now on (tests scale it down).
    static void setDefaultPace(qint64 bytesPerSecond, int windowMs);
    // The next request's reply limit, in place of the one its address
    // gives (a pack, sized by the catalogue).
    void setNextReplyLimit(const VokReplyLimit& limit) { m_nextLimit = limit; }
    // The limit of the request in flight, or of the last one.
    VokReplyLimit replyLimit() const { return m_replyLimit; }
    // Why the last request failed, in a few words for the log and the
    // user; empty after a success.
    QString failureReason() const { return m_failureReason; }

    // The form body of a field map, as post(path, fields) sends it.
    static QByteArray formBody(const QMap<QString, QString>& fields);
    // A progress percentage: -1 when the total is unknown.
    static int progressPercent(qint64 resumeOffset, qint64 received, qint64 total);

signals:
    void getSucceed(int status, VokSession* session);
    void getFailed(int code, VokSession* session);
    void progress(int percent);
    // The bytes of the body so far (a resumed part with them) whenever more
    // arrive of a reply that does not say its length: what there is to
    // tell of its progress.
    void receivedBytes(qint64 bytes);
    // Filled in place by the receiver: user name and password for the
    // server or proxy asking; left empty, the challenge goes unanswered.
    void authenticationRequired(QString& user, QString& password);

private slots:
    void onIdleExceeded(qint64 idle);
    void onPaceLost(qint64 bytes, qint64 windowMs);
    void onReplyError();
    void onReplyFinished();
    void onMetaDataChanged();
    void onDownloadProgress(qint64 received, qint64 total);
    void onUploadProgress(qint64 sent, qint64 total);
    void downloadReadyRead();
    void onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    bool prepareTarget(const QString& filePath, bool restart);
    QUrl requestUrl(const QString& url, bool exemptFiles) const;
    // Every request of the session is made here: no redirects followed by
    // the manager, the program's user agent and the user's language.
    QNetworkRequest newRequest(const QUrl& url) const;
    void issueGet(const QUrl& url);
    void watch(QNetworkReply* reply);
    void release();
    void connectManager();
    void restartFromZero();
    bool isStaticServerUrl(const QString& url) const;
    void storeCredentials();
    QString storedUser(const QString& url) const;
    void finishWith(bool succeeded, int status);
    void startClocks(const QString& url);
    void stopClocks();
    void cutOff(const QString& reason);
    // False, and the reply cut, when the reply would pass its limit.
    bool withinLimit(qint64 bytes);
    // Reads and writes what the reply holds, up to budget bytes now; false
    // when the reply was cut or ended meanwhile.
    bool readAvailable(QNetworkReply* reply, qint64 budget);
    // The request fails with what arrived of this reply.
    void failReply(QNetworkReply* reply);

    QPointer<QNetworkReply> m_reply;
    QPointer<QNetworkAccessManager> m_connectedManager;
    QString m_baseUrl;
    // Read by the sync thread's steps while the GUI thread runs the request.
    std::atomic<int> m_state{Idle};
    QString m_userAgent;
    QString m_authUser;
    QString m_authPassword;
    QString m_contentType;
    int m_progress = 0;
    QFile m_target;
    qint64 m_resumeOffset = 0;
    QString m_targetPath;
    int m_number = 0;
    bool m_namedTarget = false;
    bool m_staticRedirectsOnly = true;
    VokTransferLimits m_limits;
    VokReplyLimit m_replyLimit;
    VokReplyLimit m_nextLimit;
    QString m_failureReason;
    // The reply's status and whether its start was checked against the
    // resume offset.
    bool m_replyChecked = false;
    bool m_redirectReply = false;
    bool m_errorReply = false;
    qint64 m_expectedBytes = -1;
    qint64 m_writtenBytes = 0;
    // Every byte of the reply read so far, written or not.
    qint64 m_readBytes = 0;
    // Every byte of the request's body sent so far: a body going up keeps
    // the transfer moving as a reply coming down does.
    qint64 m_sentBytes = 0;
    // Read by the sync thread's steps once the reply is reported.
    std::atomic<bool> m_complete{false};
};
