#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals with which the desktop or the user ends a program
// (SIGTERM at logout or from kill, SIGINT, SIGHUP) into a Qt signal on the
// GUI thread, so that the program quits through its normal close handling:
// settings saved, threads stopped, databases closed, temporary files removed.
class VokSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit VokSignalWatcher(QObject* parent = nullptr);
    ~VokSignalWatcher() override;

signals:
    void quitRequested(int signalNumber);

private slots:
    void onSignalPending();

private:
    static void handleSignal(int signalNumber);

    QSocketNotifier* m_notifier = nullptr;
};
