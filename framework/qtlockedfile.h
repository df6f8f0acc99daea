#pragma once

#include <QFile>
#include <QLockFile>

namespace QtLP_Private {

// A file with an inter-process read/write lock: the kernel's advisory lock
// (flock) on the open file itself, shared for readers and exclusive for a
// writer. The kernel lets it go when its holder ends, however it ends, so a
// killed process leaves nothing to take over; and taking it writes nothing,
// where a QLockFile writes its owner into a file and waits for that file's
// sync to the disk at every start.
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
    // Why the last lock() failed: LockFailedError when another process (or
    // another open file of this one) holds the lock; any other value is an
    // error of the file itself.
    QLockFile::LockError lockError() const { return m_lockError; }

private:
    LockMode m_lockMode = NoLock;
    QLockFile::LockError m_lockError = QLockFile::NoError;
};

} // namespace QtLP_Private
