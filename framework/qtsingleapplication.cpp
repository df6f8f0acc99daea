#include "qtsingleapplication.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

#include "qtlocalpeer.h"
#include "voklog.h"
#include "vokpref.h"
#include "vokwidgetutils.h"

QtSingleApplication::QtSingleApplication(const QString& /*id*/, int& argc, char** argv)
    : VokApplication(argc, argv)
{
    // The peer is made by notifyRunningInstance, once the settings that name
    // the instance are known. An instance whose quit has begun takes no more
    // starts: the window they would show is going.
    connect(this, &QCoreApplication::aboutToQuit, this, &QtSingleApplication::stopTakingStarts);
}

void QtSingleApplication::stopTakingStarts()
{
    if (m_peer)
        m_peer->stopListening();
}

QtSingleApplication::~QtSingleApplication() = default;

bool QtSingleApplication::notifyRunningInstance(const QString& id)
{
    QString appId = id;
    if (appId.isEmpty() && settings())
        appId = settings()->iniAppKey();
    if (appId.isEmpty())
        return false;

    if (!m_peer) {
        m_activationWindow = nullptr;
        m_peer = new QtLocalPeer(this, appId);
        connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
        connect(m_peer, &QtLocalPeer::messageCmd, this, &QtSingleApplication::messageCmd);
    }
    if (!m_peer->isClient())
        return false;
    const QString message = appId + "---" + arguments().join(QLatin1Char(','));
    // A message no one takes comes from an instance that is ending (or
    // hangs): this start waits for its lock and runs in its place, rather
    // than ending without a window.
    const QDeadlineTimer deadline(HandOverWaitMs);
    for (;;) {
        if (sendMessage(message, 5000))
            return true;
        if (!m_peer->isClient())
            return false;
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
    }
    VokLog::error(QStringLiteral("QtSingleApplication: the running instance took no message and kept its lock for %1 s; "
                                 "this start ends.")
                      .arg(HandOverWaitMs / 1000));
    return true;
}

QString QtSingleApplication::id() const
{
    return m_peer ? m_peer->applicationId() : QString();
}

bool QtSingleApplication::sendMessage(const QString& message, int timeout)
{
    return m_peer ? m_peer->sendMessage(message, timeout) : false;
}

bool QtSingleApplication::sendMessage(const QString& message)
{
    return sendMessage(message, 5000);
}

void QtSingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage)
{
    m_activationWindow = window;
    if (!m_peer)
        return;
    if (activateOnMessage)
        connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::activateWindow,
                Qt::UniqueConnection);
    else
        disconnect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::activateWindow);
}

void QtSingleApplication::activateWindow()
{
    if (!m_activationWindow)
        return;
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->raise();
    m_activationWindow->activateWindow();
    Vok::bringToTop(m_activationWindow);
}
