/*
 * Turns a running count into launcher-entry signals on the session bus. Until
 * InitTaskbarListInterface() has found a connected bus, calls still change the object's state but
 * send() drops the signal. setProgress() shows the bar and, at the total, starts a one-shot timer
 * whose timeout calls reset(), which hides it again.
 */
#include "tovtaskbarshowproaction.h"

#include <QDBusMessage>
#include <QVariantMap>

#include "vokdebuglog.h"

namespace {
const char* const LauncherInterface = "com.canonical.Unity.LauncherEntry";
} // namespace

namespace Vok {

CWinTaskbarShowProAction::CWinTaskbarShowProAction(const QString& desktopId, quint64 total,
                                                   const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_appUri(QStringLiteral("application://") + desktopId)
    , m_total(total)
{
    // Listeners tell entries apart by the application address; the path only
    // has to be a valid object path of ours.
    m_objectPath = QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(qHash(m_appUri));
    m_resetTimer.setSingleShot(true);
    m_resetTimer.setInterval(ResetDelayMs);
    connect(&m_resetTimer, &QTimer::timeout, this, &CWinTaskbarShowProAction::reset);
}

CWinTaskbarShowProAction::~CWinTaskbarShowProAction()
{
    // The entry must not keep a bar of a program that has gone.
    if (m_shown)
        reset();
}

bool CWinTaskbarShowProAction::InitTaskbarListInterface()
{
    m_ready = m_bus.isConnected();
    if (!m_ready) {
        writeDebugFailure(".\\tovtaskbarshowproaction", __LINE__,
                          "Vok::CWinTaskbarShowProAction::InitTaskbarListInterface");
    }
    return m_ready;
}

void CWinTaskbarShowProAction::reset()
{
    // A direct call may come while the timer is pending; without this the hide would be sent
    // twice.
    m_resetTimer.stop();
    m_shown = false;
    send(0.0, false);
}

void CWinTaskbarShowProAction::setProgress(quint64 completed)
{
    m_completed = completed;
    m_shown = true;
    // A count above the total is capped, so 150 of 100 sends 1.0, and a total of 0 sends 0.0
    // instead of dividing by zero.
    send(m_total > 0 ? double(qMin(completed, m_total)) / double(m_total) : 0.0, true);
    // A later call with another value cancels the pending hide, so a bar in use again stays.
    if (completed == m_total)
        m_resetTimer.start();
    else
        m_resetTimer.stop();
}

void CWinTaskbarShowProAction::send(double progress, bool visible)
{
    if (!m_ready)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(m_objectPath, QLatin1String(LauncherInterface),
                                                     QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), progress},
                                 {QStringLiteral("progress-visible"), visible}};
    signal << m_appUri << properties;
    m_bus.send(signal);
}

} // namespace Vok
