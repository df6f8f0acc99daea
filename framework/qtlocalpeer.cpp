#include "qtlocalpeer.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include "voklog.h"
#include "vokutils.h"

namespace {
const char Ack[] = "ack";
// A message is a command line; anything near this size is not one.
constexpr quint32 MaxMessageBytes = 16 * 1024 * 1024;
const char* const TimerProperty = "qtlocalpeer_timer";
} // namespace

QtLocalPeer::QtLocalPeer(QObject* parent, const QString& appId)
    : QObject(parent)
    , id(appId)
{
    QString prefix = id;
    if (id.isEmpty()) {
        id = QCoreApplication::applicationFilePath().toLower();
        prefix = id.section(QLatin1Char('/'), -1);
    }
    // The ASCII letters alone, without a regular expression: the first one
    // of a run would load the expression compiler at every start.
    QString letters;
    for (const QChar c : qAsConst(prefix)) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            letters += c;
    }
    prefix = letters.left(6);

    const QByteArray idc = id.toUtf8();
    const quint16 checksum = qChecksum(idc.constData(), static_cast<uint>(idc.size()));
    // The user id plays the part of the logon session: each user gets an
    // instance of its own, and the name never reaches another user's socket.
    m_socketName = QLatin1String("qtsingleapp-") + prefix + QLatin1Char('-')
                   + QString::number(checksum, 16) + QLatin1Char('-')
                   + QString::number(static_cast<qulonglong>(getuid()), 16);

    server = new QLocalServer(this);
    // The lock and the socket live in a folder only this user can enter:
    // in a shared folder another user could pre-create them and keep every
    // start of this user's program from running.
    QString why;
    const QString folder = Vok::privateRuntimeDir(&why);
    if (folder.isEmpty()) {
        m_error = QStringLiteral("no private folder for the single-instance lock: %1").arg(why);
        return;
    }
    m_socketPath = folder + "/" + m_socketName;
    lockFile.setFileName(m_socketPath + "-lockfile");
    if (!lockFile.open(QIODevice::ReadWrite))
        m_error = QStringLiteral("cannot open the lock file %1: %2").arg(lockFile.fileName(), lockFile.errorString());
}

void QtLocalPeer::reportError()
{
    if (m_errorReported)
        return;
    m_errorReported = true;
    VokLog::error(QStringLiteral("QtLocalPeer: %1; the program runs without its single-instance check.").arg(m_error));
}

bool QtLocalPeer::isClient()
{
    // A lock that cannot be set up is an error of this start, never a sign
    // that another instance runs.
    if (!m_error.isEmpty()) {
        reportError();
        return false;
    }
    if (lockFile.isLocked())
        return false;
    if (!lockFile.lock(QtLP_Private::QtLockedFile::WriteLock, false)) {
        if (lockFile.lockError() == QLockFile::LockFailedError)
            return true;
        m_error = QStringLiteral("cannot take the lock file %1").arg(lockFile.fileName());
        reportError();
        return false;
    }

    // Holding the lock means no live instance listens: a socket file left by
    // one that was killed would only make listen() fail.
    QLocalServer::removeServer(m_socketPath);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath))
        qWarning("QtSingleCoreApplication: listen on local socket failed, %s",
                 qPrintable(server->errorString()));
    connect(server, &QLocalServer::newConnection, this, &QtLocalPeer::receiveConnection,
            Qt::UniqueConnection);
    return false;
}

void QtLocalPeer::stopListening()
{
    // Also removes the socket's file: a client finds no server at once.
    if (server->isListening())
        server->close();
}

bool QtLocalPeer::sendMessage(const QString& message, int timeout)
{
    if (!isClient())
        return false;

    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        socket.connectToServer(m_socketPath);
        connected = socket.waitForConnected(timeout / 2);
        if (connected || attempt == 1)
            break;
        QThread::msleep(250);
    }
    if (!connected)
        return false;

    const QByteArray bytes = message.toUtf8();
    QDataStream ds(&socket);
    ds.writeBytes(bytes.constData(), static_cast<uint>(bytes.size()));
    bool ok = socket.waitForBytesWritten(timeout);
    if (ok) {
        while (socket.bytesAvailable() < 3 && ok)
            ok = socket.waitForReadyRead(timeout);
        ok = ok && socket.read(3) == QByteArray(Ack);
    }
    return ok;
}

void QtLocalPeer::receiveConnection()
{
    QLocalSocket* socket = server->nextPendingConnection();
    if (!socket)
        return;
    // The message is read as it arrives instead of in blocking waits, so a
    // client that connects and stays silent never holds up the GUI thread; it
    // is given up after a quiet spell.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    timer->setInterval(ChunkTimeoutMs);
    socket->setProperty(TimerProperty, QVariant::fromValue<QObject*>(timer));
    connect(timer, &QTimer::timeout, this, [this, socket] { giveUp(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        // Whatever arrived before the close still counts.
        readMessage(socket);
        giveUp(socket);
    });
    timer->start();
    readMessage(socket);
}

void QtLocalPeer::readMessage(QLocalSocket* socket)
{
    auto* timer = qobject_cast<QTimer*>(socket->property(TimerProperty).value<QObject*>());
    if (!timer)
        return;
    if (socket->bytesAvailable() < 4) {
        timer->start();
        return;
    }
    const QByteArray head = socket->peek(4);
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    if (length == 0xffffffffu || length > MaxMessageBytes) {
        giveUp(socket);
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(length)) {
        timer->start();
        return;
    }
    socket->read(4);
    const QString message = QString::fromUtf8(socket->read(length));

    timer->stop();
    socket->setProperty(TimerProperty, QVariant());
    socket->disconnect(this);
    // Answered once the events that came with the message have been seen:
    // a stop of this instance among them (a signal, the session's end) must
    // keep it from taking a start it cannot show.
    QTimer::singleShot(0, socket, [this, socket, message] { answer(socket, message); });
}

void QtLocalPeer::answer(QLocalSocket* socket, const QString& message)
{
    socket->deleteLater();
    // A connection taken before the instance began to end: no answer, and
    // the start waits for the lock and runs in its place.
    if (!server->isListening()) {
        socket->abort();
        return;
    }
    socket->write(Ack, 3);
    socket->waitForBytesWritten(1000);
    socket->disconnectFromServer();

    emit messageCmd(message);
    emit messageReceived(message);
}

void QtLocalPeer::giveUp(QLocalSocket* socket)
{
    auto* timer = qobject_cast<QTimer*>(socket->property(TimerProperty).value<QObject*>());
    if (!timer)
        return;
    timer->stop();
    socket->setProperty(TimerProperty, QVariant());
    qWarning("QtLocalPeer: Message reception failed %s", qPrintable(socket->errorString()));
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
