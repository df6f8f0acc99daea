/*
 * Builds home folders for starting the whole program in a benchmark, and can fill one with a
 * signed-in user and a chosen number of mems. freshHome() comes first and makes the environment
 * and the runtime folder. makeSignedInHome() then takes the settings path from that environment
 * but the data path from home, so both must belong together. It copies the template database and
 * fills the copy through runOn().
 */
#include "benchhome.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace BenchHome {

QProcessEnvironment freshHome(const QProcessEnvironment& base, const QString& home, bool firstPaintMark)
{
    QProcessEnvironment fresh = base;
    fresh.insert(QStringLiteral("HOME"), home);
    fresh.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    fresh.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    fresh.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    // A runtime folder of its own: the single-instance lock lives there,
    // and a copy of the program already running (the user's, another
    // checkout's) would otherwise take the start over and no page shows.
    const QString runtime = home + QStringLiteral("/runtime");
    // mkpath() leaves the mode to the umask, so it is narrowed afterwards: the XDG rules want a
    // runtime folder that its owner alone can enter.
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    fresh.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (firstPaintMark)
        fresh.insert(QStringLiteral("VOK_FIRST_PAINT_MARK"), QStringLiteral("1"));
    return fresh;
}

const char SignedInUid[] = "5c0000000000000000aaaa01";

QString dataDirOf(const QString& home)
{
    // Rebuilt from home, not read from the environment, so it must stay in step with the
    // XDG_DATA_HOME set in freshHome().
    return home + QStringLiteral("/.local/share/Quillon/vok");
}

QString userFileOf(const QString& dataDir)
{
    // The distribution's app key and the default server's name.
    return dataDir + QStringLiteral("/vok_mems_%1_kalvo-pelmo.rdb").arg(QLatin1String(SignedInUid));
}

bool runOn(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("bench-%1").arg(qHash(file));
    bool ok = true;
    {
        // The block ends db and its queries before removeDatabase(), which needs the connection to
        // be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            if (!ok || !query.exec(statement)) {
                fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(query.lastError().text()));
                ok = false;
                break;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool makeSignedInHome(const QProcessEnvironment& environment, const QString& home, const QString& programDir,
                      int items)
{
    const QString dataDir = dataDirOf(home);
    QDir().mkpath(dataDir);
    {
        QSettings settings(environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Quillon/vok.ini"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/current_user_id"), QLatin1String(SignedInUid));
        settings.sync();
    }
    const QString file = userFileOf(dataDir);
    // QFile::copy() does not overwrite, so a second call for the same home ends here with false.
    if (!QFile::copy(programDir + QStringLiteral("/mems.rdb"), file))
        return false;
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Ids of 24 hex digits: a kind's two, then the row's number.
    const QString uid = QLatin1String(SignedInUid);
    // Row 16 gets level 3 (1 + 16 % 14), df 1 and nrt 1700000960. The recursion yields 1 before it
    // tests items, so even 0 items give one row.
    const QString rows = QStringLiteral("insert into mems (id, _id, ts, uid, krid, kbiid, level, df, krid1, bkid, nrt, "
                                        "sync) with recursive n(i) as (select 1 union all select i + 1 from n where i < ")
                         + QString::number(items)
                         + QStringLiteral(") select i, printf('5c%022x', i), 1700000000 + i, '") + uid
                         + QStringLiteral("', printf('5d%022x', i), 1, 1 + i % 14, i % 5, printf('5e%022x', i), "
                                          "'5c0000000000000000bbbb01', 1700000000 + i * 60, 1 from n");
    // The checkpoint comes last: it moves the new rows from the WAL into the main file and empties
    // the WAL, so the program's start does not inherit that work.
    return runOn(file, {QStringLiteral("PRAGMA journal_mode=WAL"),
                        QStringLiteral("insert into users (id, _id, username, email) values (1, '") + uid
                            + QStringLiteral("', 'bench', 'bench@example.org')"),
                        rows, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")});
}

} // namespace BenchHome
