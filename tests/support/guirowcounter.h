#pragma once

#include <atomic>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <sqlite3.h>

#include "vokquerywatch.h"

namespace VokTest {

// Counts the rows the GUI thread's SQL statements step through while it
// lives, on every SQLite connection: those open when it starts and those
// opened meanwhile. A page that reads a whole long list on the GUI thread
// shows up as rows by the hundred, however short each statement is.
class GuiRowCounter
{
public:
    GuiRowCounter()
    {
        s_current = this;
        static const bool registered =
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&GuiRowCounter::onOpen)) == SQLITE_OK;
        Q_UNUSED(registered)
        for (const QString& name : QSqlDatabase::connectionNames()) {
            if (sqlite3* handle = VokQueryWatch::handleOf(QSqlDatabase::database(name, false)))
                trace(handle);
        }
    }
    ~GuiRowCounter() { s_current = nullptr; }
    GuiRowCounter(const GuiRowCounter&) = delete;
    GuiRowCounter& operator=(const GuiRowCounter&) = delete;

    int rows() const { return m_rows; }

private:
    static void trace(sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_ROW, &GuiRowCounter::onRow, nullptr); }
    static int onOpen(sqlite3* db, const char**, const void*)
    {
        trace(db);
        return SQLITE_OK;
    }
    static int onRow(unsigned, void*, void*, void*)
    {
        GuiRowCounter* current = s_current.load();
        if (current && QThread::currentThread() == QCoreApplication::instance()->thread())
            ++current->m_rows;
        return 0;
    }

    // Statements of every thread ask; only the GUI thread counts.
    static inline std::atomic<GuiRowCounter*> s_current{nullptr};
    int m_rows = 0;
};

} // namespace VokTest
