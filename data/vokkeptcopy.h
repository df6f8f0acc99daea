#pragma once

#include <atomic>
#include <functional>

#include <QHash>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "vokstatvalues.h"

struct sqlite3;

// A user's file that was found damaged and kept aside (VokFileRenewal, or
// moved aside at open), read for what it holds that the server does not
// have yet, so that it can go into the new file in its place.
//
// The file is damaged: its rows are walked in rowid order, and where a page
// cannot be read the walk looks for the next row it can read and goes on
// from there, so a damaged page costs the rows on it, never the rest. A row
// whose values cannot be right is left too. The file is only read. Any
// thread; it reads through a connection of its own.
class VokKeptCopy
{
public:
    explicit VokKeptCopy(const QString& file);
    ~VokKeptCopy();
    VokKeptCopy(const VokKeptCopy&) = delete;
    VokKeptCopy& operator=(const VokKeptCopy&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // While *stop is true every read ends at its next row, and reads no
    // more (the exit: the copy is read again at the next start).
    void setStop(const std::atomic<bool>* stop) { m_stop = stop; }
    // A read ended for the stop: what it gave is not all the copy holds.
    bool wasStopped() const { return m_stopped; }

    // The rows of table that keep passes, each with the values of columns in
    // their order (a column the table lacks reads as null). Empty when the
    // file holds no such table, or its schema cannot be read.
    QVector<QVariantList> rows(const QString& table, const QStringList& columns,
                               const std::function<bool(const QVariantList&)>& keep);

    // The mems of uid not yet synced (the ones a sync would upload) that
    // read back whole, with the values of memColumns(). syncedAt gets the
    // answer time of each item of uid whose row is synced.
    QVector<QVariantList> unsyncedMems(const QString& uid, QHash<QString, uint>* syncedAt = nullptr);
    static QStringList memColumns();

    // One statistics row of the user that reads back whole: what a sync
    // would upload of it (offsets, when it is not synced) and which row it
    // is.
    struct StatRow
    {
        int kind = 0;
        // 0: the row over all kbases.
        int kbiid = 0;
        uint ts0 = 0;
        VokStatValues offsets;
        bool synced = false;
    };
    QVector<StatRow> statRows(const QString& uid);
    // The value of a key of the file's prefs; empty when it has none or the
    // row cannot be read.
    QString pref(const QString& key);
    // The values of the keys of the file's prefs that begin with prefix.
    QStringList prefsWithPrefix(const QString& prefix);

    // Writes mems, as unsyncedMems() reads them, into db (the user's new
    // file), inside the caller's transaction, as rows still to be synced. An
    // item whose row in db is as new or newer (the same ts or a later one)
    // keeps it; an older row takes the kept values. False when a statement
    // failed; taken gets the content id and level of each row written.
    // While *stop is true the next row ends it, false.
    static bool takeMems(const QSqlDatabase& db, const QString& uid, const QVector<QVariantList>& mems,
                         QVector<QPair<QString, int>>* taken, const std::atomic<bool>* stop = nullptr);
    // The look-up takeMems() finds the new file's row of an item with.
    static QString findMemStatement();
    // Adds the offsets of the rows not synced to db's rows of the same
    // period (and kbase), inside the caller's transaction, as offsets still
    // to be synced, so that the next sync uploads them with the new file's
    // own. uploadId is the id the kept copy's offsets went up under without
    // a reply applied (VokMemStat::uploadIdKey(); empty: none): the new
    // file takes it unless it has one of its own, so that the server, which
    // adds under one id only what it has not added yet, counts them once.
    // False when a statement failed; taken gets the number of rows added.
    static bool takeStats(const QSqlDatabase& db, const QString& uid, const QVector<StatRow>& rows,
                          const QString& uploadId, int* taken);

private:
    QStringList columnsOf(const QString& table);
    // Steps statement from rowid from on; each row (rowid first) goes to
    // row. Returns SQLite's last result (SQLITE_DONE at the end).
    int walk(const QByteArray& sql, qint64 from, const std::function<void(qint64, const QVariantList&)>& row);
    // The first rowid after after from which table reads again; false when
    // none does, or no row follows.
    bool nextReadable(const QByteArray& table, qint64 after, qint64* from);
    // 1: a row at or after from reads (its rowid in found), 0: none
    // follows, -1: the page it lies on cannot be read.
    int probe(const QByteArray& sql, qint64 from, qint64* found);

    bool isStopping() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    sqlite3* m_db = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
    bool m_stopped = false;
};
