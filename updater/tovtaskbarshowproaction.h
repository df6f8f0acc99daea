#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Vok {

// Mirrors a download's progress on the launcher entry of the program in the
// dock or task manager: the launcher-entry signal on the session bus, which
// KDE Plasma and the common docks show as a bar over the program's icon.
// Without a session bus every call does nothing.
class CWinTaskbarShowProAction : public QObject
{
    Q_OBJECT
public:
    static constexpr int ResetDelayMs = 1000;

    // desktopId names the program's desktop entry ("vok.desktop"); total is
    // the value that means complete.
    CWinTaskbarShowProAction(const QString& desktopId, quint64 total,
                             const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~CWinTaskbarShowProAction() override;

    // False when there is no bus to tell; the object then stays silent.
    bool InitTaskbarListInterface();
    // Takes the progress off the entry.
    void reset();
    // Shows completed out of total; at the total the progress goes away one
    // second later, without holding up the caller.
    void setProgress(quint64 completed);

    quint64 completed() const { return m_completed; }
    bool isProgressShown() const { return m_shown; }
    QString appUri() const { return m_appUri; }
    QString objectPath() const { return m_objectPath; }

private:
    void send(double progress, bool visible);

    QDBusConnection m_bus;
    bool m_ready = false;
    QString m_appUri;
    QString m_objectPath;
    quint64 m_total = 0;
    quint64 m_completed = 0;
    bool m_shown = false;
    QTimer m_resetTimer;
};

} // namespace Vok
