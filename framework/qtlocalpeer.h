#pragma once

#include <QObject>
#include <QString>

#include "qtlockedfile.h"

class QLocalServer;
class QLocalSocket;

// One side of the single-instance hand-off: the first process of a user takes
// the lock file and listens on a local socket; a later one finds the lock
// taken and sends its message over the socket.
class QtLocalPeer : public QObject
{
    Q_OBJECT
public:
    explicit QtLocalPeer(QObject* parent = nullptr, const QString& appId = QString());

    bool isClient();
    bool sendMessage(const QString& message, int timeout);
    QString applicationId() const { return id; }
    QString socketName() const { return m_socketName; }
    QString lockFileName() const { return lockFile.fileName(); }

    // How long a connection may stay silent before it is given up.
    static constexpr int ChunkTimeoutMs = 2000;

signals:
    void messageReceived(const QString& message);
    void messageCmd(const QString& message);

public slots:
    void receiveConnection();

private:
    void readMessage(QLocalSocket* socket);
    void giveUp(QLocalSocket* socket);

    QString id;
    QString m_socketName;
    QLocalServer* server = nullptr;
    QtLP_Private::QtLockedFile lockFile;
};
