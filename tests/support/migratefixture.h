/*
 * Builds the starting state for migration tests and reads back what a migration left. Constructing
 * the fixture registers one kbase in the core database and creates an old file. Rows then go into
 * that file through old(), either one mem at a time or as a broad set over its tables, and ready()
 * closes it. The fixture does not run the migration: the test does that between ready() and the
 * reads, which count() and user() take from the current user file, not the old one.
 */
#pragma once

#include <QString>
#include <QVariantList>

#include "fixturedata.h"
#include "vokdatamigrate.h"

// ---- The migration tests' fixture ----
// Header only: the data store's and the library's migration tests share it.
namespace VokTest::Migrate {

// The same kbase under two keys: old rows carry this string, and the constructor ties it to
// KbaseIid in the core database.
inline const QString KbaseObject = QStringLiteral("5c00000000000000000000c5");
constexpr int KbaseIid = 5;
inline const QString BookA = QStringLiteral("5b00000000000000000000a1");
inline const QString BookB = QStringLiteral("5b00000000000000000000b2");
inline const QString Krecord1 = QStringLiteral("5d0000000000000000000001");
inline const QString Krecord2 = QStringLiteral("5d0000000000000000000002");

inline QString uid()
{
    return DataFixture::defaultUid();
}

// A signed-in user with a kbase in the core database and an old file in the
// older layout; everything is gone with the object.
struct MigrateFixture
{
    MigrateFixture()
    {
        VokTest::addCoreKbase(data, KbaseIid, KbaseObject);
        oldFile = VokTest::makeOldUserDatabase(data);
    }

    bool old(const QString& sql, const QVariantList& values = {}) { return data.exec(oldFile, sql, values); }
    // Table and condition are pasted into the SQL and only the values are bound; the default
    // condition "1" counts the whole table. An invalid QVariant becomes 0 through toInt().
    int count(const QString& table, const QString& where = "1", const QVariantList& values = {})
    {
        return data.scalar(data.userFile(), QString("select count(*) from %1 where %2").arg(table, where), values)
            .toInt();
    }
    QVariant user(const QString& sql, const QVariantList& values = {})
    {
        return data.scalar(data.userFile(), sql, values);
    }
    // A mem of the old file; its krecord is in the old file when book is set.
    void addOldMem(int id, const QString& krid, uint ts, const QString& book, const QString& kbid = KbaseObject)
    {
        // The krid is bound twice, for krid and krid1, while krid0 stays 'k0'. The doubled quote
        // stores the memo as it's, so the text carries an apostrophe.
        old("insert into mems (id, _id, ts, uid, krid, krid0, krid1, kbid, level, df, memo, nrt, failed, sync) "
            "values (?, ?, ?, ?, ?, 'k0', ?, ?, 3, 2, 'it''s', 1600086400, 0, 1)",
            {id, DataFixture::newId(), ts, uid(), krid, krid, kbid});
        if (!book.isEmpty())
            old("insert into krecords (_id, bkid) values (?, ?)", {krid, book});
    }
    void fillEveryTable()
    {
        addOldMem(7, Krecord1, 1600000500, BookA);
        const uint ts = 1600000000;
        // Inserts without a column list rely on the old table's column order and count.
        old("insert into usedbooks values (3, ?, ?, ?, ?, 1, 0, 1)", {uid(), BookA, KbaseObject, ts});
        old("insert into favbooks values (4, ?, ?, ?, ?, 0, 1)", {uid(), BookA, KbaseObject, ts});
        // A favourite of a kbase the core database does not know stays behind.
        old("insert into favbooks values (5, ?, ?, 'no such kbase', ?, 0, 1)", {uid(), BookB, ts});
        old("insert into exams values (6, ?, ?, ?, 20, 80, 60, ?, 1)", {uid(), KbaseObject, BookA, ts});
        old("insert into estvocabs values (1, ?, ?, 1, 100, 60, 1, ?)", {uid(), KbaseObject, ts});
        for (const QString& table : VokDataMigrate::tableNames()) {
            if (!table.endsWith("memstats"))
                continue;
            const bool perKbase = table.contains("kbase");
            // A table with "kbase" in its name gets a kbid column and a fifth bound value; the
            // others bind four. Both lists must change together.
            old(QString("insert into %1 (id, _id, uid, %2ts0, time, score, new, rvw, fin, ts, sync) "
                        "values (1, ?, ?, %3?, 10, 20, 1, 2, 3, ?, 1)")
                    .arg(table, perKbase ? "kbid, " : "", perKbase ? "?, " : ""),
                perKbase ? QVariantList{DataFixture::newId(), uid(), KbaseObject, ts, ts}
                         : QVariantList{DataFixture::newId(), uid(), ts, ts});
        }
        old("insert into users values (1, ?, 'old name', 'old@example.org', 0, 0, '')", {uid()});
        old("insert into userinfos values (1, ?, 'avatar.png', 1, 1)", {uid()});
        old("insert into userexts values (1, ?, 'market', 1)", {uid()});
        old("insert into userprefs values (1, ?, 2, 1, 0, 1, 0, 1, 1, ?, 1)", {uid(), ts});
        old("insert into schedules values (1, ?, ?, ?, 30, 1.5)", {uid(), KbaseObject, BookA});
    }
    // The users table keeps the user's id in _id.
    QString uidColumn(const QString& table) const { return table == "users" ? "_id" : "uid"; }
    void ready() { VokTest::closeFixtureFile(oldFile); }

    DataFixture data;
    QString oldFile;
};

} // namespace VokTest::Migrate
