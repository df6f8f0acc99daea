#include "qtsingleapplication.h"

#include <QWidget>

#include "qtlocalpeer.h"
#include "vokpref.h"
#include "vokwidgetutils.h"

QtSingleApplication::QtSingleApplication(const QString& /*id*/, int& argc, char** argv)
    : VokApplication(argc, argv)
{
    // The peer is made by notifyRunningInstance, once the settings that name
    // the instance are known.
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
    sendMessage(appId + "---" + arguments().join(QLatin1Char(',')), 5000);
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
