#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QProcess;

// One installation: the running program is asked to close through its
// single-instance channel (the installer replaces its files), the package
// runs once the program is gone, and the outcome is told when the installer
// has ended. Every wait has its limit.
class VokInstallerRun : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Installed, ProgramStillRunning, CannotStart, Failed };

    VokInstallerRun(const QString& appKey, const QString& packagePath, QObject* parent = nullptr);

    void start();

    // Whether the program of the key runs for this user now.
    static bool isProgramRunning(const QString& appKey);

signals:
    void finished(VokInstallerRun::Outcome outcome);

private:
    void onCloseRequested();
    void checkProgramClosed();
    void runInstaller();
    void end(Outcome outcome);

    QString m_appKey;
    QString m_packagePath;
    QTimer m_closeCheck;
    int m_closeChecks = 0;
    QProcess* m_installer = nullptr;
    bool m_ended = false;
};
