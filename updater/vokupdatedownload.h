#pragma once

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "voktransferlimits.h"

class QNetworkAccessManager;
class QNetworkRequest;

// Downloads an update package and the ".md5" file beside it, checks the one
// against the other, and only then gives the package its final name. Both
// come in under temporary names, so nothing that was not verified can ever
// be installed from the folder. A package that was cut or dropped on the way
// resumes from the bytes on disk, where the server allows ranges: at once,
// a few times in a run, and at the next start of the same package, whose
// partial file is kept for it. A package that arrived whole but failed its
// check, or a download that is cancelled, leaves neither file behind.
//
// Time is judged by pace, never in all (VokTransferLimits): a transfer that
// stalls or trickles is cut, one that keeps moving on a slow line runs until
// it is done; its size is bounded by MaxPackageBytes, refused at the headers
// when announced beyond it.
class VokUpdateDownload : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        // The package and its digest are in place under their final names.
        Verified,
        // The package transfer ended before it was complete.
        Incomplete,
        // Complete, but too small or not matching its digest.
        BadPackage,
        // Complete, but the transfer reported an error (or the package is
        // exactly at the size limit).
        TransferError,
        // The verified files could not be put under their final names.
        CannotWrite,
    };
    Q_ENUM(Outcome)

    // What the window shows of a transfer: the percentage, the estimated
    // seconds left (-1 unknown), and whether the announced total was reached.
    struct Progress
    {
        int percent = 0;
        int remaining = -1;
        bool complete = false;
    };

    // A package must be larger than this to be installed.
    static constexpr qint64 MinimumPackageSize = 102400;
    // No installer of this program comes near this; a length announced
    // beyond it is refused before any of it is written.
    static constexpr qint64 MaxPackageBytes = qint64(1024) * 1024 * 1024;
    // A transfer that receives nothing for this long is cut.
    static constexpr int TransferTimeoutMs = 60000;
    // How often one run resumes a package transfer that was dropped or went
    // quiet after it had brought bytes.
    static constexpr int MaxResumes = 3;

    explicit VokUpdateDownload(QObject* parent = nullptr);
    ~VokUpdateDownload() override;

    // Removes what earlier downloads of this name (and killed runs) left in
    // the folder, then fetches the package and its digest. False when the
    // address or the folder cannot be used (a path that climbs out
    // included); nothing is requested then.
    bool start(const QUrl& url, const QString& folder);
    // Stops both transfers and removes the partial files; finished() is not
    // emitted for a cancelled download.
    void cancel();
    bool isRunning() const { return m_packageReply || m_digestReply || m_verifying; }
    // Other limits for the transfers started from now on (tests scale them
    // down): the idle limit and the pace (VokTransferLimits).
    void setLimits(int idleMs, qint64 minimumBytesPerSecond, int paceWindowMs);

    // The final names (valid once start() succeeded).
    QString packagePath() const { return m_packagePath; }
    QString digestPath() const { return m_packagePath + QStringLiteral(".md5"); }

    // The digest's address: the package's path with ".md5" and the same query.
    static QUrl digestUrl(const QUrl& packageUrl);
    // Whether the address's path climbs out of its folder on the server: a
    // ".." segment, written out or percent-encoded (once or more), or a
    // backslash. Such an offer is refused before any request.
    static bool climbsOut(const QUrl& url);
    // 32 lower-case hex digits once surrounding white space is trimmed.
    static bool isDigestText(const QByteArray& text);
    // True only when the digest file holds a digest and the package's MD5 is it.
    static bool verify(const QString& packagePath, const QString& digestPath);
    static Progress progressFor(qint64 done, qint64 total, int elapsedSeconds);

signals:
    // The package's bytes so far and its announced size (-1 when unknown).
    void progress(qint64 received, qint64 total);
    void finished(VokUpdateDownload::Outcome outcome);

private:
    QNetworkReply* get(const QNetworkRequest& request, VokTransferLimits* limits);
    // A transfer that reached a limit ends as one that was dropped.
    void cut(QPointer<QNetworkReply>& reply, VokTransferLimits* limits);
    // Asks for the package, from the bytes on disk when there are any.
    void requestPackage();
    void onPackageHeaders();
    // The reply did not continue the bytes on disk: they go, and the whole
    // package is asked for.
    void requestWholePackage();
    // Whether the attempt that just ended may be followed by a resumed one.
    bool shouldResume() const;
    void onPackageData();
    void onPackageProgress(qint64 received, qint64 total);
    void onPackageFinished();
    void onDigestMetaData();
    void onDigestData();
    void onDigestFinished();
    void finishIfDone();
    Outcome settle(bool matches);
    bool commit();
    void removePartialFiles();
    void dropReply(QPointer<QNetworkReply>& reply);

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_packageReply;
    QPointer<QNetworkReply> m_digestReply;
    VokTransferLimits* m_packageLimits = nullptr;
    VokTransferLimits* m_digestLimits = nullptr;
    QUrl m_packageUrl;
    QString m_packagePath;
    QFile m_packageFile;
    QByteArray m_digest;
    bool m_packageDone = false;
    bool m_digestDone = false;
    bool m_packageError = false;
    bool m_writeError = false;
    bool m_digestValid = false;
    bool m_complete = false;
    bool m_verifying = false;
    // The attempt under way: where in the file it writes, what it brought,
    // and how it was cut (a limit, the pace, a size beyond the largest).
    qint64 m_resumeFrom = 0;
    qint64 m_attemptBytes = 0;
    bool m_headersChecked = false;
    bool m_errorReply = false;
    bool m_packageCut = false;
    bool m_paceLost = false;
    bool m_tooLarge = false;
    int m_resumes = 0;
};
