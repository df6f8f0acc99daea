#pragma once

#include <atomic>
#include <string>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace VokTest {

// A database file with no room left, as on a full disk: every connection
// opened on the file while the fixture lives (by any thread, through Qt's
// driver too) may not grow the file by a single page, so a write that needs
// a new page fails with SQLite's "database or disk is full". Connections
// opened before keep their room: make the fixture before the worker that
// is to fail opens its connection. One fixture at a time.
class FullDatabase
{
public:
    explicit FullDatabase(const QString& file)
    {
        path() = QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString();
        sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&FullDatabase::limit));
    }
    ~FullDatabase()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(&FullDatabase::limit));
        path().clear();
    }
    FullDatabase(const FullDatabase&) = delete;
    FullDatabase& operator=(const FullDatabase&) = delete;

    // Connections that were given no room.
    static int limitedConnections() { return count(); }

private:
    static std::string& path()
    {
        static std::string file;
        return file;
    }
    static std::atomic<int>& count()
    {
        static std::atomic<int> limited{0};
        return limited;
    }
    static int limit(sqlite3* db, char**, const sqlite3_api_routines*)
    {
        const char* file = sqlite3_db_filename(db, "main");
        if (!file || path().empty() || path() != file)
            return SQLITE_OK;
        // The page limit can go no lower than the file's size: no growth.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &statement, nullptr) != SQLITE_OK)
            return SQLITE_OK;
        const int pages = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
        sqlite3_finalize(statement);
        if (pages <= 0)
            return SQLITE_OK;
        const std::string pragma = "PRAGMA max_page_count = " + std::to_string(pages);
        if (sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
            ++count();
        return SQLITE_OK;
    }
};

} // namespace VokTest
