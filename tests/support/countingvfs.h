#pragma once

#include <atomic>
#include <cstring>
#include <functional>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace VokTest {

// A file system layer over SQLite's own that counts the pages read from
// one database file and calls a hook at a given read: it shows how far a
// piece of work goes on after its stop, in pages rather than in seconds.
// The file is named before a connection opens it; the reads may come from
// any thread.
class CountingVfs
{
public:
    CountingVfs()
    {
        s_self = this;
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "counting";
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.xOpen = &CountingVfs::open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~CountingVfs()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_real, 1);
        s_self = nullptr;
    }

    // Counts the reads of file; calls hook on read number at.
    void watch(const QString& file, int at, std::function<void()> hook)
    {
        m_file = QFile::encodeName(file);
        m_at = at;
        m_hook = std::move(hook);
        m_reads = 0;
    }
    int reads() const { return m_reads.load(); }

private:
    struct File
    {
        sqlite3_file base;
        bool counted;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        File* shim = of(file);
        std::memset(shim, 0, sizeof(File));
        const int rc = s_self->m_real->xOpen(s_self->m_real, name, shim->real(), flags, outFlags);
        if (rc != SQLITE_OK)
            return rc;
        s_self->m_methods = *shim->real()->pMethods;
        s_self->m_methods.xClose = [](sqlite3_file* f) {
            const int closed = of(f)->real()->pMethods->xClose(of(f)->real());
            return closed;
        };
        s_self->m_methods.xRead = &CountingVfs::read;
        forward(s_self->m_methods);
        shim->counted = name && (flags & SQLITE_OPEN_MAIN_DB) && s_self->m_file == name;
        shim->base.pMethods = &s_self->m_methods;
        return SQLITE_OK;
    }

    // Every other method goes to the real file as it is.
    static void forward(sqlite3_io_methods& m)
    {
        m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return of(f)->real()->pMethods->xWrite(of(f)->real(), b, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) {
            return of(f)->real()->pMethods->xTruncate(of(f)->real(), s);
        };
        m.xSync = [](sqlite3_file* f, int fl) { return of(f)->real()->pMethods->xSync(of(f)->real(), fl); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
            return of(f)->real()->pMethods->xFileSize(of(f)->real(), s);
        };
        m.xLock = [](sqlite3_file* f, int l) { return of(f)->real()->pMethods->xLock(of(f)->real(), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return of(f)->real()->pMethods->xUnlock(of(f)->real(), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), r);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, a);
        };
        m.xSectorSize = [](sqlite3_file* f) { return of(f)->real()->pMethods->xSectorSize(of(f)->real()); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
        };
        m.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** a) {
            return of(f)->real()->pMethods->xShmMap(of(f)->real(), p, s, e, a);
        };
        m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return of(f)->real()->pMethods->xShmLock(of(f)->real(), o, n, fl);
        };
        m.xShmBarrier = [](sqlite3_file* f) { of(f)->real()->pMethods->xShmBarrier(of(f)->real()); };
        m.xShmUnmap = [](sqlite3_file* f, int d) { return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), d); };
        // No memory-mapped pages: every page read is counted.
        m.iVersion = 2;
    }

    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
    {
        File* shim = of(file);
        if (shim->counted && ++s_self->m_reads == s_self->m_at && s_self->m_hook)
            s_self->m_hook();
        return shim->real()->pMethods->xRead(shim->real(), buffer, amount, offset);
    }

    inline static CountingVfs* s_self = nullptr;
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    sqlite3_io_methods m_methods{};
    QByteArray m_file;
    int m_at = 0;
    std::function<void()> m_hook;
    std::atomic<int> m_reads{0};
};

} // namespace VokTest
