#pragma once

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QString>

namespace VokTest {

// The disk that holds a folder has no room left, as SQLite meets it there:
// while the fixture lives, a write through SQLite that would make a file of
// the folder larger fails ("database or disk is full"), and so does the
// shared memory of a log that has to grow (an I/O error whose system error
// is "no space left on device"), as on a real full disk. Files are still
// made (empty), read and renamed. Every connection opened while the fixture
// lives goes through it, Qt's too; writes by other means (QFile) are not
// stopped. One fixture at a time.
class FullDisk
{
public:
    explicit FullDisk(const QString& folder)
    {
        folderPath() = QFile::encodeName(QDir(folder).absolutePath() + QLatin1Char('/')).toStdString();
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        if (real != &shim()) {
            realVfs() = real;
            sqlite3_vfs& vfs = shim();
            vfs = *real;
            vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
            vfs.zName = "vokfulldisk";
            vfs.pNext = nullptr;
            vfs.xOpen = &open;
            vfs.xGetLastError = &lastError;
        }
        active() = true;
        sqlite3_vfs_register(&shim(), 1);
    }
    ~FullDisk()
    {
        active() = false;
        // Connections opened meanwhile keep the shim, which now writes as
        // the disk does.
        sqlite3_vfs_unregister(&shim());
        if (realVfs())
            sqlite3_vfs_register(realVfs(), 1);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Writes the fixture refused.
    static int refusals() { return refused(); }

private:
    struct File
    {
        sqlite3_file base;
        sqlite3_file* real;
        const char* name;
        bool inFolder;
    };

    static sqlite3_vfs& shim()
    {
        static sqlite3_vfs vfs{};
        return vfs;
    }
    static sqlite3_vfs*& realVfs()
    {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    static std::string& folderPath()
    {
        static std::string folder;
        return folder;
    }
    static std::atomic<bool>& active()
    {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::atomic<int>& refused()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static bool& failedHere()
    {
        thread_local bool failed = false;
        return failed;
    }
    static File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
    static sqlite3_file* realOf(sqlite3_file* file) { return of(file)->real; }
    static bool limited(sqlite3_file* file) { return active() && of(file)->inFolder; }
    static int refuse(int code)
    {
        ++refused();
        failedHere() = true;
        errno = ENOSPC;
        return code;
    }
    static bool grows(sqlite3_file* file, sqlite3_int64 size)
    {
        sqlite3_int64 now = 0;
        sqlite3_file* real = realOf(file);
        return real->pMethods->xFileSize(real, &now) != SQLITE_OK || size > now;
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        File* own = of(file);
        own->real = reinterpret_cast<sqlite3_file*>(own + 1);
        own->name = name;
        const std::string& folder = folderPath();
        own->inFolder = name && std::strncmp(name, folder.c_str(), folder.size()) == 0;
        const int rc = realVfs()->xOpen(realVfs(), name, own->real, flags, outFlags);
        own->base.pMethods = own->real->pMethods ? &methods() : nullptr;
        return rc;
    }
    static int lastError(sqlite3_vfs*, int size, char* text)
    {
        if (failedHere()) {
            failedHere() = false;
            return ENOSPC;
        }
        return realVfs()->xGetLastError(realVfs(), size, text);
    }

    static int close(sqlite3_file* file) { return realOf(file)->pMethods->xClose(realOf(file)); }
    static int read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
    {
        return realOf(file)->pMethods->xRead(realOf(file), data, amount, offset);
    }
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
    {
        if (limited(file) && grows(file, offset + amount))
            return refuse(SQLITE_FULL);
        return realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
    }
    static int truncate(sqlite3_file* file, sqlite3_int64 size)
    {
        if (limited(file) && grows(file, size))
            return refuse(SQLITE_FULL);
        return realOf(file)->pMethods->xTruncate(realOf(file), size);
    }
    static int sync(sqlite3_file* file, int flags) { return realOf(file)->pMethods->xSync(realOf(file), flags); }
    static int fileSize(sqlite3_file* file, sqlite3_int64* size)
    {
        return realOf(file)->pMethods->xFileSize(realOf(file), size);
    }
    static int lock(sqlite3_file* file, int level) { return realOf(file)->pMethods->xLock(realOf(file), level); }
    static int unlock(sqlite3_file* file, int level) { return realOf(file)->pMethods->xUnlock(realOf(file), level); }
    static int reserved(sqlite3_file* file, int* out)
    {
        return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
    }
    static int control(sqlite3_file* file, int op, void* arg)
    {
        // SQLite asks the file to take room ahead of a write.
        if (op == SQLITE_FCNTL_SIZE_HINT && limited(file) && grows(file, *static_cast<sqlite3_int64*>(arg)))
            return refuse(SQLITE_FULL);
        return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
    }
    static int sectorSize(sqlite3_file* file) { return realOf(file)->pMethods->xSectorSize(realOf(file)); }
    static int characteristics(sqlite3_file* file)
    {
        return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
    }
    static int shmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** map)
    {
        if (limited(file) && extend && of(file)->name) {
            // The log's shared memory grows a file beside the database.
            struct stat info;
            const std::string shm = std::string(of(file)->name) + "-shm";
            const sqlite3_int64 size = ::stat(shm.c_str(), &info) == 0 ? sqlite3_int64(info.st_size) : 0;
            if (size < sqlite3_int64(region + 1) * regionSize)
                return refuse(SQLITE_IOERR_SHMSIZE);
        }
        return realOf(file)->pMethods->xShmMap(realOf(file), region, regionSize, extend, map);
    }
    static int shmLock(sqlite3_file* file, int offset, int n, int flags)
    {
        return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* file) { realOf(file)->pMethods->xShmBarrier(realOf(file)); }
    static int shmUnmap(sqlite3_file* file, int deleteFlag)
    {
        return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
    }
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
    {
        return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, out);
    }
    static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
    {
        return realOf(file)->pMethods->xUnfetch(realOf(file), offset, page);
    }

    static const sqlite3_io_methods& methods()
    {
        static const sqlite3_io_methods io{
            3,         &close,    &read,    &write,      &truncate,        &sync,   &fileSize, &lock,
            &unlock,   &reserved, &control, &sectorSize, &characteristics, &shmMap, &shmLock,  &shmBarrier,
            &shmUnmap, &fetch,    &unfetch};
        return io;
    }
};

} // namespace VokTest
