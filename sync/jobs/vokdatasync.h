#pragma once

#include <functional>

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include "vokdatasyncbase.h"

class QIODevice;

// A sync job with an HTTP session of its own (redirects followed), and the
// services the concrete jobs share: the form-body prefix, the server for
// static files, the stored md5 files, JSON and zip replies, and the
// server's error object.
//
// A zip reply is installed only when it arrived whole and its MD5 equals
// the md5 text the job received for it (replyMd5()); otherwise nothing is
// installed and the zip is deleted, so that the next run fetches it again.
// The zip is hashed and unzipped through one open handle, and a cancel
// stops the hash and the install between entries.
class VokDataSync : public VokDataSyncBase
{
    Q_OBJECT
public:
    explicit VokDataSync(int syncType, QObject* parent = nullptr);

    VokSession* session() const { return m_session; }
    void cancel() override;

    // The path on the static-file server when load balancing is on, else
    // the path unchanged (the sync server's).
    static QString balancedUrl(const QString& path);
    // "appId=..&appPlatform=..&appVersion=..": every form body starts so.
    static QByteArray bodyPrefix();
    // "&key=" and the value's UTF-8 bytes percent-encoded: values of a
    // hand-built body never change the form around them.
    static QByteArray formField(const QString& key, const QString& value);
    static QByteArray formField(const QString& key, const QByteArray& utf8Value);
    // The client id in online mode, else the second command-line argument
    // (0 without one).
    static int appId();
    static QString md5Dir();
    static QString appsDir();
    static QString booksDir();
    // The md5 last installed under this name; empty when there is none.
    static QByteArray storedMd5(const QString& name);
    // False when the file could not be written (the old one stays).
    static bool storeMd5(const QString& name, const QByteArray& data);
    // An md5 reply that matches the stored md5 of the name: exactly 32 bytes
    // and the same bytes.
    static bool isUpToDate(const QByteArray& reply, const QString& name);
    // The 32 lower-case hex digits an md5 reply names (surrounding white
    // space aside); empty when it names none.
    static QByteArray md5Digits(const QByteArray& reply);

    QByteArray replyMd5() const { return m_replyMd5; }
    void setReplyMd5(const QByteArray& md5) { m_replyMd5 = md5; }

    // A zip reply: verified, its files placed by the unzip router and each
    // data entry parsed as JSON into values (stopping at the first that does
    // not parse). Any other reply: the body parsed as JSON. False when
    // something could not be read or installed.
    bool parseReply(QVariantList& values, VokSession* session);
    // As parseReply() for a zip reply, without its data entries; false for
    // any other reply.
    bool installZipReply(VokSession* session);

signals:
    void dataSyncError(int code, const QString& message);

protected:
    // The hex MD5 of a file, empty when it cannot be read.
    static QByteArray fileMd5(const QString& path);
    // The hex MD5 of the rest of an open device; empty when it cannot be
    // read to its end or a cancel came.
    static QByteArray deviceMd5(QIODevice& device, const std::function<bool()>& cancelled);
    static constexpr qint64 HashSliceBytes = qint64(1) << 20;
    // A sound reply that could not be written here ends the run: state
    // StoreFull when the user's or the core database has no room left,
    // else WriteFailure; syncFailed(type). Called on the thread (and for
    // the user) that wrote.
    void failWrite();
    // A JSON object with an "error" member ends the run: a plain error with
    // dataSyncError(code, errmsg) and the job error; an expired session
    // (-1) without a signal, for the controller to log in again. False when
    // the body is no such object.
    bool endOnServerError(const QByteArray& body);

private:
    bool isZipReply(VokSession* session) const;
    bool installZip(VokSession* session, QList<QByteArray>& dataEntries);

    VokSession* m_session = nullptr;
    QByteArray m_replyMd5;
};
