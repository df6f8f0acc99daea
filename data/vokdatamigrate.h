#pragma once

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>

#include "voksingleton.h"

// Brings the data of the previous program version into the current layout:
// two columns of the cache database at start-up, and after a login the old
// user database of the signed-in user, copied table by table into the
// current user database on this object's own thread.
//
// The copy is one transaction on the thread's own user connection. The old
// file is retired (renamed to "<name>.migrated") only after every table was
// copied and the transaction committed; any failure rolls everything back,
// leaves the old file where it was and is reported through migrateFinished().
// Progress goes out as text (log) and as a count of tables (progress); the
// program shows both in a box of its own.
class VokDataMigrate : public QThread, public VokSingleton<VokDataMigrate>
{
    Q_OBJECT
    friend class VokSingleton<VokDataMigrate>;
public:
    enum Result {
        Migrated = 0,     // copied, committed, old file retired
        NothingToDo = 1,  // no old file, or the user already has data here
        Failed = 2        // nothing kept; the old file stays
    };
    Q_ENUM(Result)

    // Adds "ord" to the cache's krecords and "vendor_id" to its books when an
    // existing cache file lacks them. GUI thread, at start-up.
    void updateDatabase();
    // Starts the copy for the signed-in user on the thread; does nothing while
    // a copy runs.
    void startMigrate();
    // The copy itself; true when every table was copied and committed.
    bool migrateData(const QString& uid);
    // The progress line shown while a table is copied; empty for none.
    static QString progressText(const QString& table);
    // The tables copied, in order.
    static QStringList tableNames();

    // What one copy carries from table to table, and how one old table maps
    // onto the current one (both defined with the copy).
    struct CopyState;
    struct TableLayout;

signals:
    void log(const QString& text);
    void progress(int tablesDone, int tableCount);
    // Result, and for a failure the reason, once per migrateData().
    void migrateFinished(int result, const QString& message);

protected:
    void run() override;

private:

    VokDataMigrate();
    ~VokDataMigrate() override;

    static QHash<QString, int> loadKbaseMap();
    static bool userHasData(const QString& uid);
    static bool addCacheColumn(QSqlDatabase& db, const QString& table, const QString& column,
                               const QString& alter);
    bool copyTables(QSqlDatabase& old, CopyState& state, QString* error);
    bool copyTable(QSqlDatabase& old, const QString& table, CopyState& state, QString* error);
    bool copyRows(QSqlDatabase& old, const QString& table, const TableLayout& layout, CopyState& state,
                  QString* error);
    bool storeMemSyncTime(QSqlDatabase& old, const CopyState& state, QString* error);
    // 1 insert the old row, 0 keep the current one, -1 failed.
    static int userPrefsAction(const CopyState& state, const QVariant& oldTs, QString* error);
    static bool retireOldFile(const QString& file);
    bool finish(Result result, const QString& message = QString());

    QMutex m_runMutex;
    QMutex m_uidMutex;
    QString m_uid;
};
