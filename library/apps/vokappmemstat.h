#pragma once

#include <atomic>

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

#include "bookappmodel.h"
#include "vokbackgroundpriority.h"
#include "voksingleton.h"

// Counts the learning progress of the book sets at idle priority. It works on
// a list of book sets taken from the model on the GUI thread and reports each
// result by percentCounted, which the model receives queued; it never reads
// or writes the model's tree. A list handed over while a count runs replaces
// the rest of that count: the thread goes on with the new list at once, and
// the GUI thread never waits for it.
//
// The count only reads: nothing of the user's is lost when it is cut short.
// A close cancels it without waiting (cancel()), which also cuts the read
// under way short on every connection it reads through (the user's mems,
// the book's pack), so that the wait for the thread at exit is a short one.
class VokAppMemStat : public QThread, public VokSingleton<VokAppMemStat>
{
    Q_OBJECT
    friend class VokSingleton<VokAppMemStat>;
public:
    // How long stop() waits for the thread.
    static constexpr int StopTimeoutMs = 10000;

    // Starts a count of the model's book sets when a user is signed in and
    // the distribution asks for progress ("app_learn_info" is "true"). GUI
    // thread.
    static void startIfEnabled();
    // Counts jobs for tree generation: at once, or, while a count runs, as
    // soon as it has finished the book set it is counting.
    void startJobs(const QVector<BookAppModel::StatJob>& jobs, int generation);
    // Asks the count to end, cutting the read under way short, and returns
    // at once; a list handed over before is dropped. GUI thread.
    void cancel();
    // cancel(), then waits for the thread (at most StopTimeoutMs); true when
    // it is no longer running.
    bool stop();
    bool isStopping() const { return m_stop.load(); }

signals:
    void percentCounted(int generation, const QString& appId, double learned, double finished);

protected:
    void run() override;

private:
    VokAppMemStat();
    ~VokAppMemStat() override;

    // Drops a list handed over and ends the count at its next book set.
    void endLoop();
    // Takes the list handed over, if any; false (the loop ends) without.
    bool takeJobs(QVector<BookAppModel::StatJob>& jobs, int& generation);
    void countJobs();

    std::atomic<bool> m_stop{false};
    // Raised by cancel(): the read under way is interrupted. A new list
    // alone does not raise it; the book set being counted is finished.
    std::atomic<bool> m_cancelled{false};
    QMutex m_mutex;
    // Under m_mutex: the list handed over and not taken yet, its
    // generation, and whether the thread's loop still takes lists.
    QVector<BookAppModel::StatJob> m_jobs;
    int m_generation = 0;
    bool m_handedOver = false;
    bool m_looping = false;
    bool m_registered = false;
    // The weakest share of a core while it counts, the normal one once it
    // is asked to end.
    VokBackgroundPriority m_priority;
};
