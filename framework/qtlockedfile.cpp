/*
 * Puts a shared or exclusive flock() lock on a file that is already open and remembers in
 * m_lockMode which kind is held. lock() needs a successful open() first and leaves the reason for
 * a failure in m_lockError. unlock() resets the mode, and the destructor calls it while the file
 * is still open.
 */
#include "qtlockedfile.h"

#include <cerrno>

#include <sys/file.h>

namespace QtLP_Private {

namespace {
// flock() again after a signal cut a blocking wait short.
int flockRetried(int handle, int operation)
{
    int result = 0;
    do {
        result = ::flock(handle, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}
} // namespace

QtLockedFile::QtLockedFile() = default;

QtLockedFile::QtLockedFile(const QString& name)
    : QFile(name)
{
}

QtLockedFile::~QtLockedFile()
{
    if (isOpen())
        unlock();
}

bool QtLockedFile::open(OpenMode mode)
{
    // Truncating would empty the file during the open, before lock() can be called.
    if (mode & QIODevice::Truncate) {
        qWarning("QtLockedFile::open(): Truncate mode not allowed.");
        return false;
    }
    return QFile::open(mode);
}

bool QtLockedFile::isLocked() const
{
    return m_lockMode != NoLock;
}

QtLockedFile::LockMode QtLockedFile::lockMode() const
{
    return m_lockMode;
}

bool QtLockedFile::lock(LockMode mode, bool block)
{
    if (!isOpen()) {
        qWarning("QtLockedFile::lock(): file is not opened");
        m_lockError = QLockFile::UnknownError;
        return false;
    }
    m_lockError = QLockFile::NoError;
    if (mode == NoLock)
        return unlock();
    if (mode == m_lockMode)
        return true;
    // A lock of the other kind is let go first: flock would change it in
    // place, but not atomically either.
    if (m_lockMode != NoLock)
        unlock();

    // ReadLock with block false gives LOCK_SH | LOCK_NB: while a writer holds the lock, flock
    // fails at once with EWOULDBLOCK.
    const int operation = (mode == ReadLock ? LOCK_SH : LOCK_EX) | (block ? 0 : LOCK_NB);
    if (flockRetried(handle(), operation) != 0) {
        m_lockError = errno == EWOULDBLOCK ? QLockFile::LockFailedError : QLockFile::UnknownError;
        return false;
    }
    // Recorded only after flock succeeded; when a change of kind fails, the old lock is already
    // gone and the mode stays NoLock.
    m_lockMode = mode;
    return true;
}

bool QtLockedFile::unlock()
{
    if (!isOpen()) {
        qWarning("QtLockedFile::unlock(): file is not opened");
        return false;
    }
    if (!isLocked())
        return true;
    flockRetried(handle(), LOCK_UN);
    m_lockMode = NoLock;
    return true;
}

} // namespace QtLP_Private
