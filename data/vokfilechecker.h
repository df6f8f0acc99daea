#pragma once

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include "vokbackgroundpriority.h"
#include "vokfilecheck.h"
#include "voksingleton.h"

// Reads the program's open database files whole (VokFileCheck::whole) on a
// thread of the weakest share of the processor (VokBackgroundPriority), one
// file after another, so that a damage that the checks at open cannot see (a
// page in the middle of a large file) is found without the start waiting for
// it. VokDatabase queues each file it opens once the window has shown, and
// every open file again when a statement reported a damaged file; it hears
// checked() on its own thread.
// Registered with VokWorkerRegistry for a short wait: the program's exit
// stops a check under way at once (its file counts as unchecked), and one
// that still has not ended is left to the process's end, as it only reads.
class VokFileChecker : public QThread, public VokSingleton<VokFileChecker>
{
    Q_OBJECT
    friend class VokSingleton<VokFileChecker>;

public:
    // Queues a check of file, unless it waits already; starts the thread the
    // first time. Any thread.
    void check(const QString& file);
    void requestStop();
    // Nothing queued and no check under way.
    bool isIdle() const;
    // How long the exit waits for a check to end after its stop.
    static constexpr int StopWaitMs = 1000;
    // file took new content in place (VokFileRenewal), keeping its identity:
    // what a check that began before found was the old content's. Any
    // thread.
    void renewed(const QString& file);
    // How many times file was renewed() so far.
    int renewals(const QString& file) const;

signals:
    // A check ended (emitted on the worker thread): state is a
    // VokFileCheck::State; identity names the file that was read
    // (VokFileCheck::identity), so that a file replaced meanwhile is not
    // taken for it, and renewals counts its renewals as the check began,
    // so that a file renewed in place meanwhile is not either.
    void checked(const QString& file, int state, const QByteArray& identity, int renewals, const QString& why);

protected:
    void run() override;

private:
    VokFileChecker() = default;
    ~VokFileChecker() override;
    // The next file and its renewals; empty when the thread is to end.
    QString next(int* renewals);

    mutable QMutex m_mutex;
    QWaitCondition m_work;
    QStringList m_queue;
    QHash<QString, int> m_renewals;
    bool m_checking = false;
    bool m_registered = false;
    VokFileCheck::Stop m_stop;
    VokBackgroundPriority m_priority;
};
