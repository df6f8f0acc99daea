#include "qtlockedfile.h"

#include <QDebug>
#include <QFileInfo>
#include <QLockFile>

namespace QtLP_Private {

QtLockedFile::QtLockedFile() = default;

QtLockedFile::QtLockedFile(const QString& name)
    : QFile(name)
{
}

QtLockedFile::~QtLockedFile()
{
    if (isOpen())
        unlock();
    releaseReaders();
    m_writeMutex.reset();
}

bool QtLockedFile::open(OpenMode mode)
{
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

QString QtLockedFile::mutexName(int readerIndex)
{
    // The lock files sit beside the locked file, so every process that opens
    // the same path meets the same locks.
    if (m_mutexBaseName.isEmpty())
        m_mutexBaseName = QFileInfo(*this).absoluteFilePath() + "-mutex";
    if (readerIndex < 0)
        return m_mutexBaseName;
    return m_mutexBaseName + "-r" + QString::number(readerIndex);
}

bool QtLockedFile::takeWriteMutex(bool block)
{
    if (!m_writeMutex) {
        m_writeMutex = std::make_unique<QLockFile>(mutexName());
        // Only a dead owner makes a lock stale, never its age: a running
        // instance may hold its lock for weeks.
        m_writeMutex->setStaleLockTime(0);
    }
    const bool locked = m_writeMutex->tryLock(block ? -1 : 0);
    m_lockError = m_writeMutex->error();
    return locked;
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
    if (m_lockMode != NoLock)
        unlock();

    if (!takeWriteMutex(block))
        return false;
    const bool ok = mode == ReadLock ? lockForReading() : lockForWriting(block);
    if (mode == ReadLock || !ok)
        m_writeMutex->unlock();
    if (ok)
        m_lockMode = mode;
    return ok;
}

bool QtLockedFile::lockForReading()
{
    for (int i = 0; i < MaxReaders; ++i) {
        auto reader = std::make_unique<QLockFile>(mutexName(i));
        reader->setStaleLockTime(0);
        // A free slot, or one whose owner died, is ours; a held one is skipped.
        if (reader->tryLock(0)) {
            m_readerMutexes.push_back(std::move(reader));
            return true;
        }
    }
    qWarning("QtLockedFile::lock(): too many readers");
    m_lockError = QLockFile::LockFailedError;
    return false;
}

bool QtLockedFile::lockForWriting(bool block)
{
    // A writer also takes every reader slot that is in use, so it waits until
    // the readers are gone; new readers wait on the write lock it holds.
    for (int i = 0; i < MaxReaders; ++i) {
        const QString name = mutexName(i);
        if (!QFileInfo::exists(name))
            continue;
        auto reader = std::make_unique<QLockFile>(name);
        reader->setStaleLockTime(0);
        if (!reader->tryLock(block ? -1 : 0)) {
            m_lockError = reader->error();
            releaseReaders();
            return false;
        }
        m_readerMutexes.push_back(std::move(reader));
    }
    return true;
}

void QtLockedFile::releaseReaders()
{
    for (auto& reader : m_readerMutexes)
        reader->unlock();
    m_readerMutexes.clear();
}

bool QtLockedFile::unlock()
{
    if (!isOpen()) {
        qWarning("QtLockedFile::unlock(): file is not opened");
        return false;
    }
    if (!isLocked())
        return true;
    releaseReaders();
    if (m_lockMode == WriteLock && m_writeMutex)
        m_writeMutex->unlock();
    m_lockMode = NoLock;
    return true;
}

} // namespace QtLP_Private
