/*
 * Gives the sync jobs their shared tools: building urls and form bodies, keeping md5 files, and
 * turning a session's reply into parsed values or installed files. A job reads an md5 reply,
 * compares it through isUpToDate(), and only if it differs fetches the data and passes it to
 * parseReply() or installZipReply(). Both send a zip through installZip(), which checks it against
 * the md5 set by the job beforehand, so setReplyMd5() must come before the zip is read. The job
 * stores the new md5 itself, after the data was applied.
 */
#include "vokdatasync.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include "apppref.h"
#include "vokdatabase.h"
#include "voksession.h"
#include "vokstorespace.h"
#include "vokunziprouter.h"
#include "vokutils.h"

namespace {

QString madePath(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

// Leaves value untouched when the text is no valid JSON.
bool parseJson(const QByteArray& text, QVariant& value)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    value = document.toVariant();
    return true;
}

} // namespace

QByteArray VokDataSync::fileMd5(const QString& path)
{
    // An empty result means the file could not be read; an empty file still has a digest of 32
    // digits.
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

VokDataSync::VokDataSync(int syncType, QObject* parent)
    : VokDataSyncBase(syncType, parent)
    , m_session(new VokSession(this))
{
    m_session->setStaticRedirectsOnly(false);
    connect(m_session, &VokSession::getSucceed, this, &VokDataSync::onGetDataSucceed);
    connect(m_session, &VokSession::getFailed, this, &VokDataSync::onGetDataFailed);
}

void VokDataSync::cancel()
{
    // The session lives on this object's thread; a cancel from elsewhere
    // aborts it there.
    QMetaObject::invokeMethod(m_session, [session = m_session] { session->abort(); });
    VokDataSyncBase::cancel();
}

QString VokDataSync::balancedUrl(const QString& path)
{
    AppPref* pref = AppPref::instance();
    if (pref->isLoadBalanceEnabled())
        return pref->staticServer(path) + path;
    return path;
}

QByteArray VokDataSync::bodyPrefix()
{
    AppPref* pref = AppPref::instance();
    // Platform and version go into one arg() call on purpose. Their encoded text can hold a "%2F"
    // for a slash, and a second chained arg() would take its "%2" for the lowest place marker and
    // fill that instead of %3.
    return QStringLiteral("appId=%1&appPlatform=%2&appVersion=%3")
        .arg(pref->clientId())
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(Vok::platformName())),
             QString::fromLatin1(QUrl::toPercentEncoding(pref->appVersion())))
        .toUtf8();
}

QByteArray VokDataSync::formField(const QString& key, const QString& value)
{
    // Starts with '&', so fields can be appended directly to bodyPrefix(). Only the value is
    // encoded: "1,2" becomes "1%2C2", while a key such as data[BookIds] goes out as written.
    return '&' + key.toUtf8() + '=' + QUrl::toPercentEncoding(value);
}

QByteArray VokDataSync::formField(const QString& key, const QByteArray& utf8Value)
{
    return formField(key, QString::fromUtf8(utf8Value));
}

int VokDataSync::appId()
{
    AppPref* pref = AppPref::instance();
    if (pref->isOnlineMode())
        return pref->clientId();
    // Outside online mode the id is the first command line argument; a missing one, or one that is
    // no number, gives 0.
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.size() > 1 ? arguments.at(1).toInt() : 0;
}

QString VokDataSync::md5Dir()
{
    return madePath(AppPref::instance()->md5Path());
}

QString VokDataSync::appsDir()
{
    return madePath(AppPref::instance()->appsPath());
}

QString VokDataSync::booksDir()
{
    return madePath(AppPref::instance()->booksPath());
}

QByteArray VokDataSync::storedMd5(const QString& name)
{
    QFile file(QStringLiteral("%1/%2").arg(md5Dir(), name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool VokDataSync::storeMd5(const QString& name, const QByteArray& data)
{
    // QSaveFile replaces the old file only at commit(), so a failed write leaves the previous md5
    // in place instead of a cut one.
    QSaveFile file(QStringLiteral("%1/%2").arg(md5Dir(), name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qWarning() << "VokDataSync::storeMd5: cannot write" << name;
        return false;
    }
    return true;
}

bool VokDataSync::isUpToDate(const QByteArray& reply, const QString& name)
{
    // The length check matters when nothing is stored: storedMd5() is then empty, and an empty
    // reply would otherwise count as up to date.
    return reply.size() == 32 && reply == storedMd5(name);
}

// Returns the 32 digits without surrounding white space, or nothing if the reply is anything else,
// such as an error page. Upper-case digits are refused, since the digests compared with them come
// from toHex(), which writes lower case.
QByteArray VokDataSync::md5Digits(const QByteArray& reply)
{
    const QByteArray digits = reply.trimmed();
    if (digits.size() != 32)
        return QByteArray();
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return QByteArray();
    }
    return digits;
}

bool VokDataSync::isZipReply(VokSession* session) const
{
    const QString type = session->contentType();
    // Searched for rather than compared, because a content type may carry parameters after the
    // name.
    return type.contains(QLatin1String("application/force-download")) || type.contains(QLatin1String("application/zip"));
}

QByteArray VokDataSync::deviceMd5(QIODevice& device, const std::function<bool()>& cancelled)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk;
    // Read in slices, so a cancel is seen within a large zip.
    while (!(chunk = device.read(HashSliceBytes)).isEmpty()) {
        hash.addData(chunk);
        if (cancelled && cancelled())
            return QByteArray();
    }
    // read() also returns nothing on an error, so only a device at its end has been hashed whole.
    // Hashing starts at the current position and leaves the device at the end.
    return device.atEnd() ? hash.result().toHex() : QByteArray();
}

// Installs the downloaded zip only if it is complete and matches the md5 of the reply before it,
// and puts the entries meant for parsing into dataEntries. The download is removed on success and
// on failure alike.
bool VokDataSync::installZip(VokSession* session, QList<QByteArray>& dataEntries)
{
    const QString zipFile = session->filePath();
    qWarning() << "tempFileName=" << zipFile;
    const QByteArray expected = md5Digits(m_replyMd5);
    const auto cancelled = [this] { return isCancelled(); };
    // Checked and unzipped from one handle: the bytes that matched the md5
    // are the bytes installed, whatever happens to the name meanwhile.
    QFile zip(zipFile);
    bool installed = false;
    if (!session->replyComplete()) {
        qWarning() << "VokDataSync: the zip arrived incomplete" << zipFile;
    } else if (!zip.open(QIODevice::ReadOnly)) {
        qWarning() << "VokDataSync: cannot open the zip" << zipFile << zip.errorString();
    } else if (expected.isEmpty() || deviceMd5(zip, cancelled) != expected) {
        qWarning() << "VokDataSync: the zip does not match its md5" << zipFile << m_replyMd5;
    } else if (!isCancelled() && zip.seek(0)) {
        installed = VokUnzipRouter::unzip(&zip, dataEntries, cancelled);
    }
    // Closed before the removal, as Windows does not delete a file that is still open this way.
    zip.close();
    // Whatever came of it, this download is done with: a partial or
    // mismatching file must never be resumed into the next version.
    QFile::remove(zipFile);
    return installed;
}

// A plain reply adds one value, a zip one value for each data entry. On false, values may already
// hold entries parsed before the bad one, so callers use it only on true.
bool VokDataSync::parseReply(QVariantList& values, VokSession* session)
{
    if (!isZipReply(session)) {
        QVariant value;
        if (!parseJson(session->data(), value))
            return false;
        values.append(value);
        return true;
    }
    QList<QByteArray> entries;
    if (!installZip(session, entries))
        return false;
    for (const QByteArray& entry : qAsConst(entries)) {
        QVariant value;
        if (!parseJson(entry, value))
            return false;
        values.append(value);
    }
    return true;
}

bool VokDataSync::installZipReply(VokSession* session)
{
    if (!isZipReply(session))
        return false;
    QList<QByteArray> entries;
    return installZip(session, entries);
}

void VokDataSync::failWrite()
{
    VokDatabase* database = VokDatabase::instance();
    // Both connections are asked, since the write that failed may have been on either database.
    const bool full = VokStoreSpace::isFull(database->connection())
                      || VokStoreSpace::isFull(database->connection(QStringLiteral("core")));
    qWarning() << "VokDataSync: the reply of sync type" << syncType() << "could not be stored"
               << (full ? "(no room left)" : "");
    // The state is set before the signal, so a slot that reads it finds the reason for this
    // failure.
    setState(full ? StoreFull : WriteFailure);
    emit syncFailed(syncType());
}

bool VokDataSync::endOnServerError(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // False tells the caller that the body is no error reply: not a JSON object, or one without an
    // "error" member.
    if (!document.isObject() || !document.object().contains(QStringLiteral("error")))
        return false;
    const QJsonObject object = document.object();
    // Going through QVariant also accepts a code sent as text: "12" gives 12, where
    // QJsonValue::toInt() would give 0.
    const int code = object.value(QStringLiteral("error")).toVariant().toInt();
    if (!isPlainError(code))
        return true;
    emit dataSyncError(code, object.value(QStringLiteral("errmsg")).toString());
    // The run ends here: without an outcome the controller's queue would
    // wait for ever.
    failJob();
    return true;
}
