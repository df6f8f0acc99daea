#pragma once

#include <memory>
#include <vector>

#include <QFile>
#include <QLockFile>

namespace QtLP_Private {

// A file with an inter-process read/write lock. The lock lives in lock files
// beside the file (one for writers, one per reader slot); a lock left by a
// process that died is recognised by its process id and taken over.
class QtLockedFile : public QFile
{
public:
    enum LockMode { NoLock = 0, ReadLock, WriteLock };

    QtLockedFile();
    explicit QtLockedFile(const QString& name);
    ~QtLockedFile() override;

    bool open(OpenMode mode) override;

    bool lock(LockMode mode, bool block = true);
    bool unlock();
    bool isLocked() const;
    LockMode lockMode() const;
    // Why the last lock() failed: LockFailedError when another process holds
    // the lock; any other value is an error of the lock files themselves.
    QLockFile::LockError lockError() const { return m_lockError; }

    static constexpr int MaxReaders = 64;

private:
    QString mutexName(int readerIndex = -1);
    bool takeWriteMutex(bool block);
    bool lockForReading();
    bool lockForWriting(bool block);
    void releaseReaders();

    LockMode m_lockMode = NoLock;
    QLockFile::LockError m_lockError = QLockFile::NoError;
    std::unique_ptr<QLockFile> m_writeMutex;
    std::vector<std::unique_ptr<QLockFile>> m_readerMutexes;
    QString m_mutexBaseName;
};

} // namespace QtLP_Private
