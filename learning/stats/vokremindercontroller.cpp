/*
 * Runs counting passes on a worker thread and reports their results as signals. Requests set bits
 * under m_mutex and wake run(), which hands them to runPass(); book and kbase ids wait in queues
 * that the pass takes over. m_pending keeps the bits of the running pass until it ends, which is
 * how isIdle() knows of work under way, while m_further gathers what arrives meanwhile. An id must
 * be queued before its bit is added, or the pass may find the queue empty.
 */
#include "vokremindercontroller.h"

#include <utility>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QTimer>

#include "vokdatautils.h"
#include "vokreminderdata.h"
#include "vokworkerregistry.h"

void VokReminderController::registerMetaTypes()
{
    qRegisterMetaType<VokTaskMap>("TASKMAP");
    qRegisterMetaType<VokRankCountMap>("RANK_COUNT_MAP");
}

VokReminderController::VokReminderController()
    : m_work(new VokReminderData)
{
    setObjectName(QStringLiteral("VokReminderController"));
    registerMetaTypes();
}

VokReminderController::~VokReminderController()
{
    // The thread uses m_work, the mutex and the queues, so it must have ended before the members
    // are destroyed.
    requestQuit();
    wait();
}

void VokReminderController::setWork(std::unique_ptr<VokReminderWork> work)
{
    // Replacing the work during a pass would destroy the object the thread is using; refusing null
    // keeps m_work set.
    if (isRunning() || !work)
        return;
    m_work = std::move(work);
}

void VokReminderController::start()
{
    if (m_started)
        return;
    m_started = true;
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("taskTimer"));
    connect(m_timer, &QTimer::timeout, this, &VokReminderController::countWhole);
    m_timer->start(TaskInfoIntervalMs);
    m_dueTimer = new QTimer(this);
    m_dueTimer->setObjectName(QStringLiteral("dueTimer"));
    m_dueTimer->setSingleShot(true);
    // A coarse timer may be off by five percent, which is 15 seconds on a five-minute wait and far
    // more than DueMarginMs allows for.
    m_dueTimer->setTimerType(Qt::PreciseTimer);
    connect(m_dueTimer, &QTimer::timeout, this, &VokReminderController::timeout);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                &VokReminderController::onApplicationStateChanged);
    VokWorkerRegistry::instance()->addThread(this, [this] { requestQuit(); });
    QThread::start(QThread::InheritPriority);
}

void VokReminderController::timeout()
{
    addTask(TaskInfoBit);
}

void VokReminderController::countWhole()
{
    {
        // The flag is set before the bit is added, so the pass this bit starts finds it.
        QMutexLocker lock(&m_mutex);
        m_wholeCount = true;
    }
    addTask(TaskInfoBit);
}

void VokReminderController::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Items fell due while the user was in another program.
    if (state == Qt::ApplicationActive)
        addTask(TaskInfoBit);
}

void VokReminderController::countTasksAt(uint next)
{
    // The timer exists only after start().
    if (!m_dueTimer)
        return;
    if (next == 0) {
        m_dueTimer->stop();
        return;
    }
    // A review due in 10 seconds gives 10500 ms, raised to 30000; one in two minutes gives 120500
    // and is kept; one in an hour is cut to 300000. An overdue one is negative and waits 30000.
    const qint64 wait = qint64(next) * 1000 - vokutils::serverNowUtc().toMSecsSinceEpoch() + DueMarginMs;
    // A review time further off than the five-minute count is armed again
    // by that count; one sooner than the spacing waits for it, with the
    // items that fall due meanwhile.
    m_dueTimer->start(int(qBound<qint64>(DueSpacingMs, wait, TaskInfoIntervalMs)));
}

void VokReminderController::addTask(int bits)
{
    {
        QMutexLocker lock(&m_mutex);
        m_cancelled = false;
        // Zero means no pass is running or waiting. If TaskInfoBit (1) is being worked on and bits
        // 2 and 8 arrive, m_further becomes 10 and makes one further pass.
        if (m_pending == 0)
            m_pending = bits;
        else
            m_further |= bits;
    }
    m_wake.wakeOne();
}

void VokReminderController::queueBookId(const QString& bookId)
{
    QMutexLocker lock(&m_mutex);
    // Queueing alone wakes nothing; addTask() with BookRankCountsBit has to follow.
    if (!m_bookQueue.contains(bookId))
        m_bookQueue.append(bookId);
}

void VokReminderController::queueKbaseId(int kbiid)
{
    QMutexLocker lock(&m_mutex);
    if (!m_kbaseQueue.contains(kbiid))
        m_kbaseQueue.append(kbiid);
}

void VokReminderController::cancel()
{
    QMutexLocker lock(&m_mutex);
    // Only the flag is set here: run() drops the bits when the pass ends. Ids queued for a dropped
    // bit can stay in their queue until a later pass with that bit.
    m_cancelled = true;
}

bool VokReminderController::isIdle() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending == 0 && m_further == 0;
}

bool VokReminderController::cancelAndWait(int timeoutMs)
{
    cancel();
    QDeadlineTimer deadline(timeoutMs);
    while (!isIdle()) {
        if (deadline.hasExpired())
            return false;
        // Slots run from here may call addTask(), which lifts the cancel; the deadline still
        // bounds the wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void VokReminderController::requestQuit()
{
    {
        QMutexLocker lock(&m_mutex);
        // Set under the mutex, so waitForPass() cannot miss it between testing the flag and going
        // to sleep.
        m_quit = true;
    }
    m_wake.wakeAll();
}

bool VokReminderController::isCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled || m_quit;
}

bool VokReminderController::waitForPass(int& bits)
{
    QMutexLocker lock(&m_mutex);
    // The condition is tested again after each wake-up, since a wait can end without a request.
    while (m_pending == 0 && !m_quit)
        m_wake.wait(&m_mutex);
    // m_pending is copied, not cleared, so that isIdle() stays false during the pass.
    bits = m_pending;
    return !m_quit;
}

void VokReminderController::run()
{
    int bits = 0;
    while (waitForPass(bits)) {
        runPass(bits);
        // One lock covers both fields, so no bit from addTask() falls between them. It is released
        // at the end of the loop body, before waitForPass() locks the same non-recursive mutex.
        QMutexLocker lock(&m_mutex);
        // A cancelled pass leaves nothing behind; otherwise the bits that
        // came meanwhile make the next pass.
        m_pending = m_cancelled ? 0 : m_further;
        m_further = 0;
    }
}

void VokReminderController::runPass(int bits)
{
    if (bits & KbaseRankCountsBit)
        runKbaseRankCounts();
    if (bits & TaskInfoBit)
        runTaskInfo();
    if (bits & LearnInfoBit)
        runLearnInfo();
    if (bits & BookRankCountsBit)
        runBookRankCounts();
}

void VokReminderController::runKbaseRankCounts()
{
    // The queue is taken whole: a kbase queued again while it is being
    // counted is answered once more by the next pass, so a change that
    // prompted the second request is never missed.
    QVector<int> kbases;
    {
        QMutexLocker lock(&m_mutex);
        kbases.swap(m_kbaseQueue);
    }
    for (int kbiid : qAsConst(kbases)) {
        if (isCancelled())
            return;
        if (kbiid <= 0)
            continue;
        const VokRankCountMap counts = m_work->kbaseRankCounts(kbiid);
        // Asked again because a cancel may come during the count, which runs without the lock.
        if (!isCancelled())
            emit kbaseRankCounts(kbiid, QVariant::fromValue(counts));
    }
}

void VokReminderController::runTaskInfo()
{
    if (isCancelled())
        return;
    if (!m_work->dataReadable()) {
        if (!isCancelled())
            emit taskInfoUnknown();
        return;
    }
    bool whole = false;
    {
        // The flag is taken only once the data proved readable; until then it stays set for a
        // later task info.
        QMutexLocker lock(&m_mutex);
        std::swap(whole, m_wholeCount);
    }
    if (whole)
        m_work->forgetCounts();
    const VokReminderWork::TaskInfo info = m_work->taskInfo();
    if (isCancelled())
        return;
    emit taskInfoChanged(QVariant::fromValue(info.tasks), info.notebookNew, info.notebookDue);
    // The timer belongs to the GUI thread.
    const uint next = info.nextDue;
    // The controller object lives in the thread that created it, not in the one run() executes on,
    // so the queued call lands where the timer may be started.
    QMetaObject::invokeMethod(
        this, [this, next] { countTasksAt(next); }, Qt::QueuedConnection);
}

void VokReminderController::runLearnInfo()
{
    if (isCancelled())
        return;
    const QPair<int, int> times = m_work->dataReadable() ? m_work->learnInfo() : qMakePair(-1, -1);
    if (!isCancelled())
        emit learnInfoChanged(times.first, times.second);
}

void VokReminderController::runBookRankCounts()
{
    QList<QString> books;
    {
        QMutexLocker lock(&m_mutex);
        // Swapping keeps the lock short: widgets can queue more books while these are counted.
        books.swap(m_bookQueue);
    }
    for (const QString& bookId : qAsConst(books)) {
        if (isCancelled())
            return;
        VokRankCountMap counts;
        // A book whose count returns false gets no signal, and the loop goes on to the next.
        if (m_work->bookRankCounts(bookId, counts) && !isCancelled())
            emit bookRankCounts(bookId, QVariant::fromValue(counts));
    }
}
