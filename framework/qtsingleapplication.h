#pragma once

#include <QPointer>

#include "vokapplication.h"
#include "vokexitlimits.h"

class QtLocalPeer;

// The application class of a program that runs once per user: a second start
// hands its command line to the running process and ends.
class QtSingleApplication : public VokApplication
{
    Q_OBJECT
public:
    QtSingleApplication(const QString& id, int& argc, char** argv);
    ~QtSingleApplication() override;

    // True when another instance runs and was sent this process's command
    // line; false when this process is now the running instance (or has no id).
    // An instance that is ending takes no message: this start waits for it
    // to end, up to HandOverWaitMs, and becomes the instance.
    bool notifyRunningInstance(const QString& id = QString());
    // Longer than the longest exit, with room for the quit's own start (the
    // pages saving, the windows closing) on a busy machine: a start never
    // gives up on an instance that is still ending as it should.
    static constexpr int HandOverWaitMs = VokExit::LongestMs + 10000;
    QString id() const;
    // The instance is ending (also before its event loop has seen the
    // quit): it takes no more starts, and a start meanwhile waits for it
    // and runs in its place.
    void stopTakingStarts();

    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const { return m_activationWindow; }

signals:
    void messageReceived(const QString& message);
    void messageCmd(const QString& message);

public slots:
    bool sendMessage(const QString& message, int timeout);
    bool sendMessage(const QString& message);
    void activateWindow();

private:
    QtLocalPeer* m_peer = nullptr;
    QPointer<QWidget> m_activationWindow;
};
