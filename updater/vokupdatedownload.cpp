#include "vokupdatedownload.h"

#include <cstdio>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtConcurrent>

#include "cmd5.h"
#include "vokdebuglog.h"
#include "voktransferlimits.h"
#include "vokutils.h"

namespace {
const QLatin1String PartSuffix(".part");
// A digest file holds 32 characters and perhaps a line end; anything much
// larger is an error page, not a digest.
constexpr int MaxDigestBytes = 1024;

QString packagePart(const QString& packagePath)
{
    return packagePath + PartSuffix;
}

QString digestPart(const QString& packagePath)
{
    return packagePath + QStringLiteral(".md5") + PartSuffix;
}

void logFailure(const char* function)
{
    writeDebugFailure(".\\vokupdatedownload", __LINE__, function);
}

// The file's bytes up to a limit; empty when it cannot be read.
QByteArray readSmallFile(const QString& path, int limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(limit);
}

// Renames over an existing target in one step, so the target is either the
// old file or the new one, never missing.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The start of a "Content-Range: bytes START-END/TOTAL" header; -1 when
// there is none to read.
qint64 rangeStart(const QByteArray& header)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The HTTP status of a range that starts beyond the end of the file.
constexpr int RangeNotSatisfiable = 416;
} // namespace

VokUpdateDownload::VokUpdateDownload(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_packageLimits(new VokTransferLimits(TransferTimeoutMs, this))
    , m_digestLimits(new VokTransferLimits(TransferTimeoutMs, this))
{
    const auto cutPackage = [this] {
        // Whatever arrived, the package is not whole.
        m_packageCut = true;
        cut(m_packageReply, m_packageLimits);
    };
    connect(m_packageLimits, &VokTransferLimits::idleExceeded, this, cutPackage);
    connect(m_packageLimits, &VokTransferLimits::paceLost, this, [this, cutPackage] {
        // A line this slow is not worth asking again at once.
        m_paceLost = true;
        cutPackage();
    });
    const auto cutDigest = [this] { cut(m_digestReply, m_digestLimits); };
    connect(m_digestLimits, &VokTransferLimits::idleExceeded, this, cutDigest);
    connect(m_digestLimits, &VokTransferLimits::paceLost, this, cutDigest);
}

void VokUpdateDownload::setLimits(int idleMs, qint64 minimumBytesPerSecond, int paceWindowMs)
{
    for (VokTransferLimits* limits : {m_packageLimits, m_digestLimits}) {
        limits->setIdleLimit(idleMs);
        limits->setPace(minimumBytesPerSecond, paceWindowMs);
    }
}

void VokUpdateDownload::cut(QPointer<QNetworkReply>& reply, VokTransferLimits* limits)
{
    qWarning() << "VokUpdateDownload: the transfer reached one of its limits:"
               << (reply ? reply->url().toString() : QString());
    limits->stop();
    // Reported by the reply as an error, through its finished().
    if (reply)
        reply->abort();
}

VokUpdateDownload::~VokUpdateDownload()
{
    if (isRunning())
        cancel();
}

QUrl VokUpdateDownload::digestUrl(const QUrl& packageUrl)
{
    QUrl url(packageUrl);
    url.setPath(packageUrl.path(QUrl::FullyEncoded) + QStringLiteral(".md5"), QUrl::TolerantMode);
    return url;
}

bool VokUpdateDownload::climbsOut(const QUrl& url)
{
    // Decoded until nothing changes, so "%2e%2e", "..%2F" and "%252e%252e"
    // all show as what a server may take them for.
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    for (int round = 0;; ++round) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(path);
        if (decoded == path)
            break;
        // Encoded deeper than any address needs: not taken.
        if (round == 4)
            return true;
        path = decoded;
    }
    if (path.contains('\\'))
        return true;
    const QList<QByteArray> segments = path.split('/');
    return segments.contains(QByteArrayLiteral(".."));
}

bool VokUpdateDownload::isDigestText(const QByteArray& text)
{
    const QByteArray digest = text.trimmed();
    if (digest.size() != 32)
        return false;
    for (const char c : digest) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool VokUpdateDownload::verify(const QString& packagePath, const QString& digestPath)
{
    const QByteArray expected = readSmallFile(digestPath, MaxDigestBytes + 1);
    if (!isDigestText(expected))
        return false;
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly)) {
        logFailure("VokUpdateDownload::verify");
        return false;
    }
    return CMD5::hexDigestOf(&package) == expected.trimmed();
}

VokUpdateDownload::Progress VokUpdateDownload::progressFor(qint64 done, qint64 total, int elapsedSeconds)
{
    Progress progress;
    // A total the server did not announce (-1) is reached at once, but
    // gives no percentage and no time left.
    progress.complete = done >= total;
    if (total < 1)
        return progress;
    const int percent = static_cast<int>(double(done) / double(total) * 100.0);
    if (percent < 1)
        return progress;
    if (percent > 100) {
        progress.percent = 100;
        progress.remaining = 0;
        return progress;
    }
    progress.percent = percent;
    progress.remaining = static_cast<int>(qint64(100 - percent) * elapsedSeconds / percent);
    return progress;
}

bool VokUpdateDownload::start(const QUrl& url, const QString& folder)
{
    if (isRunning())
        cancel();
    const QString name = Vok::urlFileName(url.toString());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !Vok::isSafeFileName(name) || folder.isEmpty()) {
        return false;
    }
    if (climbsOut(url)) {
        qWarning() << "VokUpdateDownload: the offered address climbs out of its folder:" << url.toString();
        return false;
    }
    m_packagePath = folder + QStringLiteral("/") + name;
    m_packageUrl = url;

    // A run killed mid-download left its partial files; an earlier download
    // of this name left a package and a digest that must not be taken for
    // the new ones. This package's own partial file stays: it is resumed.
    const QString ownPart = QFileInfo(packagePart(m_packagePath)).fileName();
    const QStringList leftovers = QDir(folder).entryList({QStringLiteral("*") + PartSuffix}, QDir::Files);
    for (const QString& leftover : leftovers) {
        if (leftover != ownPart)
            QFile::remove(folder + QStringLiteral("/") + leftover);
    }
    QFile::remove(m_packagePath);
    QFile::remove(digestPath());

    m_packageFile.close();
    m_packageFile.setFileName(packagePart(m_packagePath));
    if (!m_packageFile.open(QIODevice::ReadWrite)) {
        logFailure("VokUpdateDownload::start");
        return false;
    }
    m_digest.clear();
    m_packageDone = m_digestDone = false;
    m_packageError = m_writeError = m_digestValid = m_complete = false;
    m_resumes = 0;

    QNetworkRequest digestRequest(digestUrl(url));
    m_digestReply = get(digestRequest, m_digestLimits);
    connect(m_digestReply, &QNetworkReply::metaDataChanged, this, &VokUpdateDownload::onDigestMetaData);
    connect(m_digestReply, &QNetworkReply::readyRead, this, &VokUpdateDownload::onDigestData);
    connect(m_digestReply, &QNetworkReply::finished, this, &VokUpdateDownload::onDigestFinished);
    requestPackage();
    return true;
}

void VokUpdateDownload::requestPackage()
{
    m_resumeFrom = m_packageFile.size();
    m_packageFile.seek(m_resumeFrom);
    m_attemptBytes = 0;
    m_headersChecked = m_errorReply = m_packageCut = m_paceLost = m_tooLarge = false;
    m_complete = false;
    QNetworkRequest request(m_packageUrl);
    if (m_resumeFrom > 0)
        request.setRawHeader("Range", QByteArrayLiteral("bytes=") + QByteArray::number(m_resumeFrom) + '-');
    m_packageReply = get(request, m_packageLimits);
    connect(m_packageReply, &QNetworkReply::metaDataChanged, this, &VokUpdateDownload::onPackageHeaders);
    connect(m_packageReply, &QNetworkReply::readyRead, this, &VokUpdateDownload::onPackageData);
    connect(m_packageReply, &QNetworkReply::downloadProgress, this, &VokUpdateDownload::onPackageProgress);
    connect(m_packageReply, &QNetworkReply::finished, this, &VokUpdateDownload::onPackageFinished);
}

void VokUpdateDownload::onPackageHeaders()
{
    const int status = statusOf(m_packageReply);
    // A redirect on the way says nothing of the package.
    if (m_headersChecked || status == 0 || (status >= 300 && status < 400))
        return;
    m_headersChecked = true;
    if (m_resumeFrom > 0) {
        if (status == RangeNotSatisfiable
            || (status == 206 && rangeStart(m_packageReply->rawHeader("Content-Range")) != m_resumeFrom)) {
            // The bytes on disk are longer than the package, or the server
            // sends another part of it.
            qWarning() << "VokUpdateDownload: the server does not continue the partial package, fetching it whole";
            requestWholePackage();
            return;
        }
        if (status == 200) {
            // The server sends the whole package instead of the rest.
            m_packageFile.resize(0);
            m_packageFile.seek(0);
            m_resumeFrom = 0;
        }
    }
    // An error page is never part of the package.
    m_errorReply = status >= 400;
    const QVariant length = m_packageReply->header(QNetworkRequest::ContentLengthHeader);
    if (!m_errorReply && length.isValid() && m_resumeFrom + length.toLongLong() > MaxPackageBytes) {
        qWarning() << "VokUpdateDownload: the package would be" << m_resumeFrom + length.toLongLong()
                   << "bytes, more than an update can be";
        m_tooLarge = true;
        m_packageCut = true;
        cut(m_packageReply, m_packageLimits);
    }
}

void VokUpdateDownload::requestWholePackage()
{
    dropReply(m_packageReply);
    m_packageLimits->stop();
    m_packageFile.resize(0);
    requestPackage();
}

QNetworkReply* VokUpdateDownload::get(const QNetworkRequest& base, VokTransferLimits* limits)
{
    QNetworkRequest request(base);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A reply unpacked on the way would not be the bytes of the range asked.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = m_network->get(request);
    // Redirects are followed inside the reply: its limits hold for all of them.
    limits->start();
    // In this object's name: a dropped reply says nothing more to either.
    connect(reply, &QNetworkReply::downloadProgress, this, [limits, last = qint64(0)](qint64 received, qint64) mutable {
        if (received > last)
            limits->dataArrived(received - last);
        last = received;
    });
    connect(reply, &QNetworkReply::finished, this, [limits] { limits->stop(); });
    return reply;
}

void VokUpdateDownload::cancel()
{
    m_verifying = false;
    m_packageLimits->stop();
    m_digestLimits->stop();
    dropReply(m_packageReply);
    dropReply(m_digestReply);
    m_packageFile.close();
    removePartialFiles();
}

void VokUpdateDownload::dropReply(QPointer<QNetworkReply>& reply)
{
    if (!reply)
        return;
    // Disconnected first: an aborted reply reports its end at once, and that
    // end is not a result.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

void VokUpdateDownload::removePartialFiles()
{
    if (m_packagePath.isEmpty())
        return;
    QFile::remove(packagePart(m_packagePath));
    QFile::remove(digestPart(m_packagePath));
}

void VokUpdateDownload::onPackageData()
{
    QNetworkReply* const reply = m_packageReply;
    if (!m_headersChecked)
        onPackageHeaders();
    // Cut at its headers, or asked for again whole.
    if (!m_packageReply || m_packageReply != reply)
        return;
    const QByteArray data = m_packageReply->readAll();
    if (m_writeError || m_errorReply || m_packageCut)
        return;
    if (m_resumeFrom + m_attemptBytes + data.size() > MaxPackageBytes) {
        m_tooLarge = true;
        m_packageCut = true;
        cut(m_packageReply, m_packageLimits);
        return;
    }
    if (m_packageFile.write(data) == data.size()) {
        m_attemptBytes += data.size();
        // On disk at once: a transfer cut here resumes from what was written.
        m_packageFile.flush();
        return;
    }
    // A full disk: the transfer ends here and counts as incomplete.
    logFailure("VokUpdateDownload::onPackageData");
    m_writeError = true;
    m_packageReply->abort();
}

void VokUpdateDownload::onPackageProgress(qint64 received, qint64 total)
{
    if (received >= total && !m_packageCut)
        m_complete = true;
    // The whole package's bytes, those on disk before this reply included.
    emit progress(m_resumeFrom + received, total < 0 ? total : m_resumeFrom + total);
}

bool VokUpdateDownload::shouldResume() const
{
    // A transfer that was dropped or went quiet after it brought bytes
    // goes on from them; one that could not be written, that is larger
    // than any package, or too slow to be worth it, does not.
    const bool dropped = m_packageCut || m_packageReply->error() != QNetworkReply::NoError;
    return dropped && !m_complete && !m_writeError && !m_tooLarge && !m_paceLost && !m_errorReply && m_attemptBytes > 0
           && m_resumes < MaxResumes;
}

void VokUpdateDownload::onPackageFinished()
{
    if (m_packageReply->bytesAvailable() > 0)
        onPackageData();
    if (!m_packageReply)
        return;
    m_packageLimits->stop();
    if (shouldResume()) {
        ++m_resumes;
        qWarning() << "VokUpdateDownload: the package transfer ended at" << m_packageFile.size() << "bytes, resuming ("
                   << m_resumes << "of" << MaxResumes << ")";
        m_packageReply->deleteLater();
        requestPackage();
        return;
    }
    m_packageError = m_packageReply->error() != QNetworkReply::NoError;
    if (m_writeError || m_packageCut || !m_packageFile.flush())
        m_complete = false;
    m_packageFile.close();
    m_packageReply->deleteLater();
    m_packageReply = nullptr;
    m_packageDone = true;
    finishIfDone();
}

void VokUpdateDownload::onDigestMetaData()
{
    // A length no digest can have: the page is not read at all.
    const QVariant length = m_digestReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > MaxDigestBytes)
        cut(m_digestReply, m_digestLimits);
}

void VokUpdateDownload::onDigestData()
{
    m_digest += m_digestReply->readAll();
    if (m_digest.size() <= MaxDigestBytes)
        return;
    // Too long to be a digest: no need to read the rest of the page.
    m_digestReply->abort();
}

void VokUpdateDownload::onDigestFinished()
{
    const bool ok = m_digestReply->error() == QNetworkReply::NoError && m_digest.size() <= MaxDigestBytes;
    if (ok) {
        m_digest += m_digestReply->readAll();
        QFile file(digestPart(m_packagePath));
        m_digestValid = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(m_digest) == m_digest.size()
                        && file.flush();
        if (!m_digestValid)
            logFailure("VokUpdateDownload::onDigestFinished");
    }
    m_digestReply->deleteLater();
    m_digestReply = nullptr;
    m_digestDone = true;
    finishIfDone();
}

void VokUpdateDownload::finishIfDone()
{
    // The package is judged only once the digest has had its answer too.
    if (!m_packageDone || !m_digestDone)
        return;
    if (!m_digestValid || m_packageError || !m_complete) {
        emit finished(settle(false));
        return;
    }
    // Hashing a large package takes a while: it runs on a pool thread.
    m_verifying = true;
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (!m_verifying)
            return;
        m_verifying = false;
        emit finished(settle(watcher->result()));
    });
    watcher->setFuture(QtConcurrent::run(&VokUpdateDownload::verify, packagePart(m_packagePath),
                                         digestPart(m_packagePath)));
}

VokUpdateDownload::Outcome VokUpdateDownload::settle(bool matches)
{
    const qint64 size = QFileInfo(packagePart(m_packagePath)).size();
    if (!m_packageError && m_complete && size > MinimumPackageSize && matches)
        return commit() ? Outcome::Verified : Outcome::CannotWrite;

    if (!m_complete) {
        // What arrived is kept for the next start of this package, which
        // resumes from it; the digest is asked for again then. Nothing, or
        // the start of a package larger than any, is not worth keeping.
        if (size > 0 && !m_tooLarge)
            QFile::remove(digestPart(m_packagePath));
        else
            removePartialFiles();
        return Outcome::Incomplete;
    }
    removePartialFiles();
    if (!matches || size < MinimumPackageSize)
        return Outcome::BadPackage;
    return Outcome::TransferError;
}

bool VokUpdateDownload::commit()
{
    // The digest goes first: a package under its final name always has its
    // digest beside it for the check before installing.
    if (replaceFile(digestPart(m_packagePath), digestPath())
        && replaceFile(packagePart(m_packagePath), m_packagePath)) {
        return true;
    }
    logFailure("VokUpdateDownload::commit");
    removePartialFiles();
    QFile::remove(digestPath());
    return false;
}
