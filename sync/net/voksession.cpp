#include "voksession.h"

#include <atomic>
#include <limits>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include "apppref.h"
#include "networkaccessmanager.h"
#include "vokdebuglog.h"
#include "vokutils.h"

namespace {

std::atomic<int> g_sessionCount{0};
std::atomic<int> g_defaultIdleLimit{VokSession::DefaultIdleLimitMs};
std::atomic<qint64> g_defaultMinimumRate{VokTransferLimits::MinimumBytesPerSecond};
std::atomic<int> g_defaultPaceWindow{VokTransferLimits::DefaultPaceWindowMs};

// A reply is read in pieces of this size, each checked against the reply's
// limit before it is written; a burst of more than a slice waits for the
// next turn of the event loop, so that the window answers meanwhile.
constexpr qint64 PieceBytes = 1024 * 1024;
constexpr qint64 SliceBytes = 8 * PieceBytes;

const char* const BrowserAgent = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
const char* const UntrustedServersKey = "allow_untrusted_servers";

QString joinUrl(QString base, const QString& path)
{
    if (base.endsWith('/') && path.startsWith('/'))
        base.chop(1);
    return base + path;
}

// The start of a "Content-Range: bytes START-END/TOTAL" header; -1 when
// there is none to read.
qint64 rangeStart(const QByteArray& header)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The language the user reads the program in, so that the server writes its
// own texts (a refused login, a taken name) in it: the one start-up chose,
// else the edition's.
QByteArray acceptLanguage()
{
    AppPref* pref = AppPref::instance();
    const QString language = pref->language();
    if (!language.isEmpty())
        return language.toLatin1();
    return pref->isJapaneseEdition() ? QByteArrayLiteral("ja") : QByteArrayLiteral("zh");
}

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// What a failed request reports: the error status the server answered with,
// or 0 when no whole answer came (refused, dropped, cut off, idle). A
// transfer cut after a 200 is the network's failure, not the server's.
int failureCode(int status)
{
    return status >= 400 ? status : 0;
}

} // namespace

VokSession::VokSession(QObject* parent)
    : QObject(parent)
    , m_number(g_sessionCount++)
    , m_limits(g_defaultIdleLimit)
{
    m_limits.setPace(g_defaultMinimumRate, g_defaultPaceWindow);
    AppPref* pref = AppPref::instance();
    m_userAgent = QStringLiteral("vok.%1/%2(%3)").arg(pref->appKey(), pref->appVersion(), Vok::osVersionName());
    connect(&m_limits, &VokTransferLimits::idleExceeded, this, &VokSession::onIdleExceeded);
    connect(&m_limits, &VokTransferLimits::paceLost, this, &VokSession::onPaceLost);
}

VokSession::~VokSession()
{
    abort();
    m_target.close();
    if (!m_namedTarget && !m_targetPath.isEmpty())
        QFile::remove(m_targetPath);
}

void VokSession::setIdleLimit(int msecs)
{
    m_limits.setIdleLimit(msecs > 0 ? msecs : DefaultIdleLimitMs);
}

void VokSession::setDefaultIdleLimit(int msecs)
{
    g_defaultIdleLimit = msecs > 0 ? msecs : DefaultIdleLimitMs;
}

void VokSession::setPace(qint64 bytesPerSecond, int windowMs)
{
    m_limits.setPace(bytesPerSecond, windowMs);
}

void VokSession::setDefaultPace(qint64 bytesPerSecond, int windowMs)
{
    g_defaultMinimumRate = bytesPerSecond > 0 ? bytesPerSecond : VokTransferLimits::MinimumBytesPerSecond;
    g_defaultPaceWindow = windowMs > 0 ? windowMs : VokTransferLimits::DefaultPaceWindowMs;
}

QByteArray VokSession::formBody(const QMap<QString, QString>& fields)
{
    QByteArray body;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (!body.isEmpty())
            body += '&';
        // Every byte outside A-Z a-z 0-9 - . _ ~ is written as %XX.
        body += it.key().toUtf8() + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}

int VokSession::progressPercent(qint64 resumeOffset, qint64 received, qint64 total)
{
    if (total < 0)
        return -1;
    const qint64 whole = resumeOffset + total;
    if (whole <= 0)
        return -1;
    return static_cast<int>((resumeOffset + received) * 100 / whole);
}

bool VokSession::prepareTarget(const QString& filePath, bool restart)
{
    m_target.close();
    m_targetPath.clear();
    m_namedTarget = false;
    const QString temp = AppPref::instance()->tempDir();
    if (temp.isEmpty())
        return false;
    if (filePath.isEmpty()) {
        // The folder is the user's, not the process's: a second copy of the
        // program (another runtime folder, so the single-instance check lets
        // it run) spools there too and numbers its sessions from 0 as well.
        // The process id keeps each copy's replies its own.
        m_targetPath =
            QStringLiteral("%1/session_%2_%3.dat").arg(temp).arg(QCoreApplication::applicationPid()).arg(m_number);
        QFile::remove(m_targetPath);
    } else {
        // A name from a caller or a server never leaves the temporary folder.
        const QString root = QDir::cleanPath(temp);
        const QString path = QDir::cleanPath(temp + "/" + filePath);
        if (filePath.contains(QChar(0)) || filePath.contains('\\') || !path.startsWith(root + "/"))
            return false;
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_targetPath = path;
        m_namedTarget = true;
        if (restart)
            QFile::remove(path);
    }
    m_target.setFileName(m_targetPath);
    if (!m_target.open(QIODevice::ReadWrite))
        qWarning() << "VokSession::prepareTarget cannot open" << m_targetPath << m_target.errorString();
    else
        m_target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The last byte on disk is fetched again, so a file whose last write was
    // cut short is mended by the resumed transfer.
    const qint64 size = m_target.isOpen() ? m_target.size() : 0;
    m_resumeOffset = size > 0 ? size - 1 : 0;
    if (m_target.isOpen())
        m_target.seek(m_resumeOffset);
    return true;
}

QUrl VokSession::requestUrl(const QString& url, bool exemptFiles) const
{
    QString text = url;
    if (!url.startsWith(QLatin1String("http")))
        text = joinUrl(AppPref::instance()->serverDomain(), url);
    const bool fileUrl = url.contains(QLatin1String(".md5")) || url.contains(QLatin1String(".zip"))
                         || url.contains(QLatin1String(".dat"));
    if (!AppPref::instance()->isOnlineMode() && !(exemptFiles && fileUrl))
        text += QLatin1String("/init_mode:1");
    return QUrl(text);
}

bool VokSession::get(const QString& url)
{
    return get(url, QString(), true);
}

bool VokSession::download(const QString& url, const QString& filePath, bool restart)
{
    return get(url, filePath, restart);
}

bool VokSession::get(const QString& url, const QString& filePath, bool restart)
{
    if (isBusy()) {
        qWarning() << "error get " << url;
        return false;
    }
    if (!prepareTarget(filePath, restart)) {
        qWarning() << "VokSession::get refused the target" << filePath;
        return false;
    }
    m_state = Getting;
    m_baseUrl = AppPref::instance()->serverDomain();
    startClocks(url);
    const QUrl target = requestUrl(url, true);
    writeDebugLog("get: %s", qPrintable(target.toString()));
    issueGet(target);
    return true;
}

void VokSession::issueGet(const QUrl& url)
{
    QNetworkRequest request = newRequest(url);
    if (m_namedTarget && m_resumeOffset > 0)
        request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(m_resumeOffset).toLatin1());
    // The public speech service answers browsers only.
    AppPref* pref = AppPref::instance();
    const QString speech
        = pref->value(QStringLiteral("tts_url"), pref->settingsFileValue(QStringLiteral("tts_url"))).toString().trimmed();
    const bool browser = !speech.isEmpty() && url.toString().startsWith(speech);
    if (browser)
        request.setRawHeader("user-agent", QByteArray(BrowserAgent));
    connectManager();
    watch(NetworkAccessManager::instance()->get(request));
}

QNetworkRequest VokSession::newRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("user-agent", m_userAgent.toUtf8());
    request.setRawHeader("Accept-Language", acceptLanguage());
    // A reply the network unpacks on the way in loses its announced length,
    // and a connection closed part-way through it would end the reply as if
    // it were whole: every body comes as sent, so that its length is
    // checked.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

bool VokSession::post(const QString& path, const QMap<QString, QString>& fields)
{
    return post(path, formBody(fields), false);
}

bool VokSession::post(const QString& path, const QByteArray& body, bool binary)
{
    if (isBusy()) {
        qWarning() << "error post:" << path;
        return false;
    }
    if (!prepareTarget(QString(), true)) {
        qWarning() << "VokSession::post has no private folder for the reply" << path;
        return false;
    }
    m_state = Posting;
    m_baseUrl = AppPref::instance()->serverDomain();
    startClocks(path);
    QString text = joinUrl(m_baseUrl, path);
    if (!AppPref::instance()->isOnlineMode())
        text += QLatin1String("/init_mode:1");
    const QUrl url(text);
    qWarning() << "post:" << url.toString();
    QNetworkRequest request = newRequest(url);
    QByteArray wire = body;
    if (binary) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    } else {
        wire.replace('[', "%5B").replace(']', "%5D");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    }
    connectManager();
    watch(NetworkAccessManager::instance()->post(request, wire));
    return true;
}

void VokSession::connectManager()
{
    QNetworkAccessManager* manager = NetworkAccessManager::instance();
    if (m_connectedManager == manager)
        return;
    connect(manager, &QNetworkAccessManager::authenticationRequired, this, &VokSession::onAuthenticationRequired);
    connect(manager, &QNetworkAccessManager::sslErrors, this, &VokSession::onSslErrors);
    m_connectedManager = manager;
}

void VokSession::watch(QNetworkReply* reply)
{
    m_reply = reply;
    m_progress = 0;
    m_replyChecked = false;
    m_redirectReply = false;
    m_errorReply = false;
    m_expectedBytes = -1;
    m_writtenBytes = 0;
    m_readBytes = 0;
    m_sentBytes = 0;
    m_complete = false;
    m_authUser.clear();
    m_authPassword.clear();
    // A redirect or a restarted range is a new reply of the same request:
    // the idle clock starts again, the pace goes on.
    m_limits.startReply();
    connect(reply, &QNetworkReply::readyRead, this, &VokSession::downloadReadyRead);
    connect(reply, &QNetworkReply::errorOccurred, this, &VokSession::onReplyError);
    connect(reply, &QNetworkReply::finished, this, &VokSession::onReplyFinished);
    connect(reply, &QNetworkReply::metaDataChanged, this, &VokSession::onMetaDataChanged);
    connect(reply, &QNetworkReply::downloadProgress, this, &VokSession::onDownloadProgress);
    connect(reply, &QNetworkReply::uploadProgress, this, &VokSession::onUploadProgress);
}

void VokSession::release()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
}

bool VokSession::abort()
{
    if (!isBusy())
        return false;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    m_state = Idle;
    stopClocks();
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    return true;
}

void VokSession::onMetaDataChanged()
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply || m_replyChecked)
        return;
    const int status = statusOf(reply);
    if (status == 0)
        return;
    m_replyChecked = true;
    m_redirectReply = status >= 300 && status < 400;
    if (m_redirectReply)
        return;
    // A length beyond what this kind of reply can be is refused before any
    // of it is read: a resumed range counts what is on disk.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && !withinLimit((status == 206 ? m_resumeOffset : 0) + announced.toLongLong()))
        return;
    // An error page is never part of a named file: what it holds so far is
    // kept for the next resumed transfer.
    m_errorReply = m_namedTarget && status >= 400;
    if (m_errorReply)
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    m_expectedBytes = length.isValid() ? length.toLongLong() : -1;
    if (!m_target.isOpen())
        return;
    if (status == 200 && m_resumeOffset > 0) {
        // The server sent the whole file instead of the asked range.
        m_target.resize(0);
        m_target.seek(0);
        m_resumeOffset = 0;
    } else if (status == 206 && rangeStart(reply->rawHeader("Content-Range")) != m_resumeOffset) {
        restartFromZero();
    }
}

void VokSession::restartFromZero()
{
    const QUrl url = m_reply->url();
    qWarning() << "VokSession: the range does not start where asked, restarting" << url.toString();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    m_target.resize(0);
    m_target.seek(0);
    m_resumeOffset = 0;
    issueGet(url);
}

void VokSession::downloadReadyRead()
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    readAvailable(reply, SliceBytes);
}

bool VokSession::readAvailable(QNetworkReply* reply, qint64 budget)
{
    if (!m_replyChecked)
        onMetaDataChanged();
    if (m_reply != reply)
        return false;
    qint64 taken = 0;
    while (reply->bytesAvailable() > 0) {
        if (taken >= budget) {
            // The rest on the next turn (or at the reply's end).
            QTimer::singleShot(0, this, [this, next = QPointer<QNetworkReply>(reply)] {
                if (next && m_reply == next)
                    readAvailable(next, SliceBytes);
            });
            break;
        }
        const QByteArray piece = reply->read(PieceBytes);
        taken += piece.size();
        m_readBytes += piece.size();
        if (!withinLimit((m_redirectReply ? 0 : m_resumeOffset) + m_readBytes))
            return false;
        // A redirect's body is never part of the file.
        if (m_redirectReply || m_errorReply || !m_target.isOpen())
            continue;
        m_limits.dataArrived(piece.size());
        m_target.write(piece);
        m_writtenBytes += piece.size();
    }
    // On disk at once: a transfer cut here resumes from what was written.
    if (taken > 0 && m_target.isOpen())
        m_target.flush();
    return true;
}

void VokSession::onUploadProgress(qint64 sent, qint64 total)
{
    Q_UNUSED(total)
    if (!m_reply || sender() != m_reply || sent <= m_sentBytes)
        return;
    // A large body on a slow line goes up for longer than the idle limit:
    // what it sends is what keeps it moving.
    m_limits.dataArrived(sent - m_sentBytes);
    m_sentBytes = sent;
}

void VokSession::onDownloadProgress(qint64 received, qint64 total)
{
    if (!m_reply || sender() != m_reply || m_redirectReply)
        return;
    if (total < 0)
        emit receivedBytes(m_resumeOffset + received);
    const int percent = progressPercent(m_resumeOffset, received, total);
    if (percent == m_progress)
        return;
    m_progress = percent;
    emit progress(percent);
}

void VokSession::startClocks(const QString& url)
{
    m_failureReason.clear();
    m_replyLimit = m_nextLimit.isSet() ? m_nextLimit : VokReplyLimits::forUrl(url);
    m_nextLimit = VokReplyLimit();
    m_limits.start();
}

bool VokSession::withinLimit(qint64 bytes)
{
    if (bytes <= m_replyLimit.maxBytes)
        return true;
    qWarning() << "VokSession: the reply would pass its limit of" << m_replyLimit.maxBytes << "bytes at" << bytes
               << m_reply->url().toString();
    cutOff(tr("the reply would be larger than %1, more than such a reply can be")
               .arg(QLocale().formattedDataSize(m_replyLimit.maxBytes, 0)));
    return false;
}

void VokSession::stopClocks()
{
    m_limits.stop();
}

void VokSession::onIdleExceeded(qint64 idle)
{
    if (!m_reply)
        return;
    qWarning() << "elapsed:" << idle;
    cutOff(tr("no data from the server for %1 seconds").arg((idle + 500) / 1000));
}

void VokSession::onPaceLost(qint64 bytes, qint64 windowMs)
{
    if (!m_reply)
        return;
    qWarning() << "VokSession: only" << bytes << "bytes in" << windowMs << "ms, below the pace"
               << m_reply->url().toString();
    cutOff(tr("the transfer moved only %1 in %2 seconds")
               .arg(QLocale().formattedDataSize(bytes, 0))
               .arg((windowMs + 500) / 1000));
}

void VokSession::cutOff(const QString& reason)
{
    stopClocks();
    // The reason of the cut, not the network's "operation canceled": the
    // failure is reported from inside abort().
    m_failureReason = reason;
    // Reported by the reply as an error: the request fails. A reply that
    // had already finished reports nothing more, and fails here.
    QNetworkReply* reply = m_reply;
    reply->abort();
    if (m_reply == reply)
        failReply(reply);
}

void VokSession::finishWith(bool succeeded, int status)
{
    release();
    m_state = Handled;
    stopClocks();
    if (succeeded)
        emit getSucceed(status, this);
    else
        emit getFailed(failureCode(status), this);
}

void VokSession::onReplyError()
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    failReply(reply);
}

void VokSession::failReply(QNetworkReply* reply)
{
    m_target.close();
    // A named file keeps the bytes that arrived: the next request for it
    // resumes from there.
    if (!m_namedTarget)
        QFile::remove(m_targetPath);
    const int status = statusOf(reply);
    qWarning() << "VokSession: request failed" << reply->url().toString() << status << reply->errorString();
    if (m_failureReason.isEmpty()) {
        m_failureReason = status >= 400 ? tr("the server answered %1").arg(status) : reply->errorString();
    }
    m_complete = false;
    if (status == 404)
        m_failureReason.clear();
    finishWith(status == 404, status);
}

void VokSession::onReplyFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    // What is still unread is the end of the body.
    if (!readAvailable(reply, std::numeric_limits<qint64>::max()))
        return;
    const int status = statusOf(reply);
    const QString url = reply->url().toString();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    const QUrl target = location.isEmpty() ? QUrl() : reply->url().resolved(location);
    if (status == 302 && !m_staticRedirectsOnly && target.isValid()) {
        qWarning() << "redirect to:" << target.toString();
        release();
        // The body of the redirect was not written: resume where the file
        // stands, again from its last byte.
        const qint64 size = m_target.isOpen() ? m_target.size() : 0;
        m_resumeOffset = size > 0 ? size - 1 : 0;
        if (m_target.isOpen())
            m_target.seek(m_resumeOffset);
        issueGet(target);
        return;
    }
    if (status >= 300 && status < 400 && isStaticServerUrl(url) && target.isValid()) {
        release();
        // The same request goes on at the new address, into a fresh spool
        // file: its limits and its pace go on too, so a server that sends
        // it round in circles, with no data, falls below the pace.
        if (!prepareTarget(QString(), true)) {
            finishWith(false, 0);
            return;
        }
        issueGet(requestUrl(target.toString(), true));
        return;
    }
    m_contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (!m_authUser.isEmpty() && !m_authPassword.isEmpty()) {
        storeCredentials();
        m_authUser.clear();
        m_authPassword.clear();
    }
    m_complete = m_expectedBytes < 0 || m_writtenBytes == m_expectedBytes;
    m_target.close();
    if (!m_complete && !m_redirectReply && !m_errorReply) {
        // Ended short of its announced length: the transfer failed. A named
        // file keeps what arrived for a resume; a spool file is dropped.
        qWarning() << "VokSession: the reply ended short" << url << m_writtenBytes << "of" << m_expectedBytes;
        if (!m_namedTarget)
            QFile::remove(m_targetPath);
        m_failureReason = tr("the reply ended after %1 of %2 bytes").arg(m_writtenBytes).arg(m_expectedBytes);
        finishWith(false, 0);
        return;
    }
    finishWith(true, status);
}

QByteArray VokSession::data() const
{
    QFile file(m_targetPath);
    if (m_targetPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool VokSession::isStaticServerUrl(const QString& url) const
{
    for (const QString& server : AppPref::instance()->staticServers()) {
        if (!server.isEmpty() && url.startsWith(server))
            return true;
    }
    return false;
}

QString VokSession::storedUser(const QString& url) const
{
    // One user per server; the key of older versions named the full URL.
    AppPref* pref = AppPref::instance();
    const QString user = pref->value(m_baseUrl + ":auth_username").toString();
    return user.isEmpty() ? pref->value(url + ":auth_username").toString() : user;
}

void VokSession::storeCredentials()
{
    AppPref* pref = AppPref::instance();
    pref->setValue(m_baseUrl + ":auth_username", m_authUser);
    pref->setAuthPassword(m_authPassword);
}

void VokSession::onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    if (reply != m_reply)
        return;
    const QString url = reply->url().toString();
    QString user;
    QString password;
    // Stored credentials are offered once; asked again, they were wrong.
    if (m_authUser.isEmpty()) {
        user = storedUser(url);
        password = AppPref::instance()->authPassword();
    }
    if (user.isEmpty() || password.isEmpty())
        emit authenticationRequired(user, password);
    if (user.isEmpty())
        return;
    authenticator->setUser(user);
    authenticator->setPassword(password);
    m_authUser = user;
    m_authPassword = password;
}

void VokSession::onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    if (reply != m_reply)
        return;
    if (AppPref::instance()->value(QLatin1String(UntrustedServersKey), false).toBool()) {
        reply->ignoreSslErrors();
        return;
    }
    for (const QSslError& error : errors)
        qWarning() << "VokSession: TLS error" << reply->url().toString() << error.errorString();
}
