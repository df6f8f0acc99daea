#include "vokbackgroundpriority.h"

#include <cerrno>

#include <QMutexLocker>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_LINUX
long currentThreadId()
{
    return ::syscall(SYS_gettid);
}

// On Linux a nice value and a policy set for a thread id apply to that
// thread alone, not to the process.
bool setShare(long thread, int nice)
{
    // A thread left at SCHED_IDLE (by an older build's habit, or by the
    // user) takes the normal policy first: its nice value counts only there.
    sched_param param{};
    param.sched_priority = 0;
    if (::sched_getscheduler(pid_t(thread)) != SCHED_OTHER)
        ::sched_setscheduler(pid_t(thread), SCHED_OTHER, &param);
    return ::setpriority(PRIO_PROCESS, id_t(thread), nice) == 0;
}
#endif
} // namespace

void VokBackgroundPriority::lower()
{
#ifdef Q_OS_LINUX
    QMutexLocker lock(&m_mutex);
    m_thread = currentThreadId();
    if (!m_restored)
        setShare(m_thread, Nice);
#endif
}

void VokBackgroundPriority::ended()
{
    QMutexLocker lock(&m_mutex);
    m_thread = 0;
    m_restored = false;
}

bool VokBackgroundPriority::restore()
{
    QMutexLocker lock(&m_mutex);
    m_restored = true;
#ifdef Q_OS_LINUX
    return m_thread != 0 && setShare(m_thread, 0);
#else
    return false;
#endif
}

int VokBackgroundPriority::currentNice()
{
#ifdef Q_OS_LINUX
    errno = 0;
    return ::getpriority(PRIO_PROCESS, id_t(currentThreadId()));
#else
    return 0;
#endif
}
