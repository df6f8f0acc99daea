#pragma once

#include <QObject>
#include <QString>

#include "qtlockedfile.h"

class QLocalServer;
class QLocalSocket;

// One side of the single-instance hand-off: the first process of a user takes
// the lock file and listens on a local socket; a later one finds the lock
// taken and sends its message over the socket. Both live in the user's
// private folder (Vok::privateRuntimeDir). A lock that cannot be set up is
// reported in the log and the program runs on its own; only a lock held by
// another process makes this one a client.
class QtLocalPeer : public QObject
{
    Q_OBJECT
public:
    explicit QtLocalPeer(QObject* parent = nullptr, const QString& appId = QString());

    bool isClient();
    bool sendMessage(const QString& message, int timeout);
    // The instance is ending: it takes no more messages, also none of a
    // connection it took before (a start meanwhile would hand itself over
    // to a window that is going), but keeps the lock until the process
    // ends, so the next start waits for that.
    void stopListening();
    QString applicationId() const { return id; }
    // The socket's name, and its path in this user's private folder (the
    // name a client connects to).
    QString socketName() const { return m_socketName; }
    QString socketPath() const { return m_socketPath; }
    QString lockFileName() const { return lockFile.fileName(); }
    // Why the lock could not be set up; empty when it could.
    QString errorString() const { return m_error; }

    // How long a connection may stay silent before it is given up.
    static constexpr int ChunkTimeoutMs = 2000;

signals:
    void messageReceived(const QString& message);
    void messageCmd(const QString& message);

public slots:
    void receiveConnection();

private:
    void readMessage(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QString& message);
    void giveUp(QLocalSocket* socket);
    void reportError();

    QString id;
    QString m_socketName;
    QString m_socketPath;
    QString m_error;
    bool m_errorReported = false;
    QLocalServer* server = nullptr;
    QtLP_Private::QtLockedFile lockFile;
};
