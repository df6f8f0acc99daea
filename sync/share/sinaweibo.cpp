/*
 * Posts a text, with or without a picture, to the microblog service on behalf of the current user.
 * The host and consumer values come from the settings file once, while the token is read again
 * whenever the user changes. A post needs a token stored by setToken() or found by readToken();
 * send() then starts the request and returns, and onReplyFinished() reports the outcome by signal.
 * An answer that rejects the token also removes it from the store, which makes hasValidToken()
 * false until a new one is set.
 */
#include "sinaweibo.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "apppref.h"
#include "networkaccessmanager.h"
#include "vokclock.h"
#include "voklog.h"

namespace {

const char* const ConsumerKeyName = "sinaweibo_consumer_key";
const char* const ConsumerSecretName = "sinaweibo_consumer_secret";
const char* const ApiHostName = "sinaweibo_api_host";
const char* const UpdatePath = "2/statuses/update.json";
const char* const UploadPath = "2/statuses/upload.json";
const char* const AuthorizePath = "oauth2/authorize";
// The service's answers to a token it no longer takes.
constexpr int TokenErrors[] = {21314, 21315, 21316, 21317, 21327, 21332};

qint64 nowSeconds()
{
    // Whole seconds, the unit in which the expiry is stored.
    return VokClock::instance()->msecsSinceEpoch() / 1000;
}

bool isTokenError(int status, const QJsonObject& reply)
{
    if (status == 401)
        return true;
    // An answer without this number gives 0, which is not in the list.
    const int code = reply.value(QStringLiteral("error_code")).toInt();
    for (int tokenError : TokenErrors) {
        if (code == tokenError)
            return true;
    }
    return false;
}

} // namespace

SinaWeibo::SinaWeibo()
{
    init();
    // The token belongs to the user: another user signing in must not post
    // with it.
    connect(AppPref::instance(), &AppPref::currentUserChanged, this, &SinaWeibo::readToken);
}

QString SinaWeibo::tokenKey(const QString& uid)
{
    // The user id in front keeps the tokens of several users apart in one store.
    return uid + QLatin1String("/sina_weibo_token");
}

QString SinaWeibo::expireKey(const QString& uid)
{
    return uid + QLatin1String("/sina_weibo_expire");
}

void SinaWeibo::init()
{
    AppPref* pref = AppPref::instance();
    m_consumerKey = pref->settingsFileValue(ConsumerKeyName, true).toString();
    m_consumerSecret = pref->settingsFileValue(ConsumerSecretName, true).toString();
    QString host = pref->settingsFileValue(ApiHostName).toString();
    if (!host.isEmpty() && !host.endsWith('/'))
        host += '/';
    m_apiHost = QUrl(host);
    readToken();
}

void SinaWeibo::readToken()
{
    AppPref* pref = AppPref::instance();
    const QString uid = pref->currentUserId();
    // Cleared before the early return, so the previous user's flag cannot outlive a change to a
    // user without a token.
    m_tokenValid = false;
    m_token = pref->decryptedValue(tokenKey(uid));
    if (m_token.isEmpty())
        return;
    const qint64 expiry = pref->decryptedValue(expireKey(uid)).toLongLong();
    // A missing or unreadable expiry becomes 0 and so counts as expired. With an expiry of 1000
    // the token is valid at 999 but no longer at 1000.
    m_tokenValid = nowSeconds() < expiry;
}

bool SinaWeibo::hasValidToken() const
{
    if (!m_tokenValid)
        return false;
    AppPref* pref = AppPref::instance();
    // Looks in the store again, so a token removed there since the last readToken() stops a post
    // even while the flag is set.
    return !pref->decryptedValue(tokenKey(pref->currentUserId())).isEmpty();
}

void SinaWeibo::setToken(const QString& token, const QString& expiresIn)
{
    AppPref* pref = AppPref::instance();
    const QString uid = pref->currentUserId();
    m_token = token;
    pref->setEncryptedValue(tokenKey(uid), token);
    // The service gives a lifetime, but a point in time is stored so that it holds after a
    // restart: "3600" received at 1000 becomes 4600.
    pref->setEncryptedValue(expireKey(uid), QString::number(nowSeconds() + expiresIn.toLongLong()));
    m_tokenValid = true;
}

QUrl SinaWeibo::authorizeUrl(const QString& redirectUri) const
{
    // Built as text: the redirect address goes as it is, the way the
    // service registered it.
    return QUrl(m_apiHost.toString() + AuthorizePath + QLatin1String("?client_id=") + m_consumerKey
                + QLatin1String("&redirect_uri=") + redirectUri + QLatin1String("&response_type=token&display=mobile"));
}

void SinaWeibo::setTimeouts(int transferMs, int deadlineMs)
{
    // Zero or a negative value selects the default.
    m_transferTimeoutMs = transferMs > 0 ? transferMs : DefaultTransferTimeoutMs;
    m_postDeadlineMs = deadlineMs > 0 ? deadlineMs : DefaultPostDeadlineMs;
}

bool SinaWeibo::send(const QString& text, const QString& picturePath)
{
    // A false return means that nothing was sent and no signal will follow; after true the result
    // comes through sendSucceeded() or sendFailed().
    if (!hasValidToken() || !m_apiHost.isValid() || m_apiHost.isEmpty())
        return false;
    QNetworkReply* reply = nullptr;
    if (picturePath.isEmpty()) {
        // Encoding keeps a "&" or "=" in the text from starting another form field: "a&b" goes out
        // as "a%26b".
        const QByteArray form = "access_token=" + QUrl::toPercentEncoding(m_token)
                                + "&status=" + QUrl::toPercentEncoding(text);
        QNetworkRequest request(m_apiHost.resolved(QUrl(UpdatePath)));
        request.setTransferTimeout(m_transferTimeoutMs);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        reply = NetworkAccessManager::instance()->post(request, form);
    } else {
        // On the heap because the body is read from the file while the upload runs, after send()
        // has returned.
        auto* file = new QFile(picturePath);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            return false;
        }
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto field = [parts](const char* name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
            part.setBody(value);
            parts->append(part);
        };
        field("access_token", m_token.toUtf8());
        field("status", text.toUtf8());
        QHttpPart picture;
        // The name as UTF-8 bytes, as browsers send it: a typed header
        // would go as Latin-1 and turn a Chinese name into question marks.
        QByteArray fileName = QFileInfo(picturePath).fileName().toUtf8();
        // A quote or line break in the name would end the header value early; a"b.png is sent as
        // a%22b.png.
        fileName.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
        picture.setRawHeader("Content-Disposition", "form-data; name=\"pic\"; filename=\"" + fileName + '"');
        picture.setBodyDevice(file);
        file->setParent(parts);
        parts->append(picture);
        QNetworkRequest request(m_apiHost.resolved(QUrl(UploadPath)));
        request.setTransferTimeout(m_transferTimeoutMs);
        reply = NetworkAccessManager::instance()->post(request, parts);
        // The reply owns the parts and the parts own the file, so deleting the reply frees all
        // three. The parts must not go earlier, as the upload still reads from them.
        parts->setParent(reply);
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
    // A service that keeps the line alive with a byte now and then still
    // ends here: the abort finishes the reply as failed.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply] {
        qWarning() << "SinaWeibo: the post ran out of time";
        reply->abort();
    });
    deadline->start(m_postDeadlineMs);
    return true;
}

void SinaWeibo::onReplyFinished(QNetworkReply* reply)
{
    // Deferred, since this runs inside the reply's own signal and the reply is still read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    // Both conditions are needed: an answer without a network error but lacking an "id", or one
    // that is not JSON, counts as a failed post.
    if (reply->error() == QNetworkReply::NoError && answer.contains(QStringLiteral("id"))) {
        emit sendSucceeded();
        return;
    }
    VokLog::info(QStringLiteral("weibo post failed: %1 %2")
                        .arg(status)
                        .arg(answer.value(QStringLiteral("error")).toString(reply->errorString())));
    // A token the service no longer takes is dropped, so the next share
    // asks the user to authorise again instead of failing for good.
    if (isTokenError(status, answer)) {
        AppPref* pref = AppPref::instance();
        pref->remove(tokenKey(pref->currentUserId()));
        pref->remove(expireKey(pref->currentUserId()));
        m_tokenValid = false;
        m_token.clear();
    }
    // Emitted after the token is dropped, so a directly connected slot that asks hasValidToken()
    // already gets the new state.
    emit sendFailed();
}
