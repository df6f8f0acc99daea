#pragma once

#include <atomic>
#include <string>

#include <sqlite3.h>

namespace VokTest {

// Reads of one table that cannot run, as on a file whose pages of that
// table were damaged: while the fixture lives, every statement that reads
// the table fails as it is prepared, on each connection opened while the
// fixture lives (by any thread, through Qt's driver too). Connections opened
// before read as ever: make the fixture before the worker that is to fail
// opens its connection. One fixture at a time.
class RefusedReads
{
public:
    explicit RefusedReads(const char* table)
    {
        name() = table;
        active() = true;
        sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&RefusedReads::watch));
    }
    ~RefusedReads()
    {
        active() = false;
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(&RefusedReads::watch));
    }
    RefusedReads(const RefusedReads&) = delete;
    RefusedReads& operator=(const RefusedReads&) = delete;

private:
    static std::string& name()
    {
        static std::string table;
        return table;
    }
    static std::atomic<bool>& active()
    {
        static std::atomic<bool> on{false};
        return on;
    }
    // The connection keeps the authorizer after the fixture: it refuses
    // only while the fixture lives.
    static int authorize(void*, int action, const char* table, const char*, const char*, const char*)
    {
        const bool refused = active() && action == SQLITE_READ && table && name() == table;
        return refused ? SQLITE_DENY : SQLITE_OK;
    }
    static int watch(sqlite3* db, char**, const sqlite3_api_routines*)
    {
        sqlite3_set_authorizer(db, &RefusedReads::authorize, nullptr);
        return SQLITE_OK;
    }
};

} // namespace VokTest
