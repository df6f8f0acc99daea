#include <atomic>
#include <thread>

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "fulldisk.h"
#include "statementhold.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokfilerenewal.h"
#include "vokfileutil.h"
#include "vokkbases.h"
#include "vokkeptcopy.h"
#include "vokmem.h"
#include "vokmemsave.h"
#include "vokmemstat.h"
#include "vokrandom.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;
using VokTest::FixtureMem;

namespace {
const QString Uid = DataFixture::defaultUid();
const QString Book = QStringLiteral("5c00000000000000000b0001");
const QString Dictionary = QStringLiteral("5c00000000000000000d1c01");
constexpr uint Now = 1700000000;

VokKrecord item(const QString& ref, const QString& bkid = Book, int kbiid = 1)
{
    VokKrecord record;
    record._id = "id-" + ref;
    record.ref_id = ref;
    record.kbiid = kbiid;
    record.bkid = bkid;
    return record;
}

VokLearnEntry answer(int oldLevel, int newLevel, int failures = 0, uint at = Now, int due = 0, int stage = 3)
{
    VokLearnEntry entry;
    entry.oldLevel = oldLevel;
    entry.newLevel = newLevel;
    entry.failCount = failures;
    entry.answeredAt = at;
    entry.due = due;
    entry.stage = stage;
    entry.kbiid = 1;
    entry.seconds = 12;
    return entry;
}

FixtureMem row(const QString& krid, int level, int df, uint ts, uint nrt)
{
    FixtureMem m;
    m.uid = Uid;
    m.krid = krid;
    m.level = level;
    m.df = df;
    m.ts = ts;
    m.nrt = nrt;
    m.bkid = Book;
    m.krid1 = "first-id";
    m.bkid1 = "first-book";
    return m;
}

QVariant column(DataFixture& fixture, const QString& name, const QString& krid)
{
    return fixture.scalar(fixture.userFile(), QStringLiteral("select %1 from mems where krid = ?").arg(name), {krid});
}

int count(DataFixture& fixture, const QString& sql, const QVariantList& values = {})
{
    return fixture.scalar(fixture.userFile(), sql, values).toInt();
}

QSqlDatabase userDb()
{
    return VokDatabase::instance()->connection();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writerIdle()
{
    VokMemSave* writer = VokMemSave::instance();
    return !writer->isBusy() && writer->pendingPages() == 0;
}

// Sentence kbase 5 (kind 1) related to word kbase 6, whose dictionary
// holds the words of the sentence "box house cat dog".
void sentenceKbases(DataFixture& fixture)
{
    QList<FixtureItem> words;
    for (const QString word : {"box", "house", "cat", "dog"}) {
        FixtureItem entry(word, word);
        entry.refId = "w-" + word;
        words << entry;
    }
    fixture.makePack(7, Dictionary, words, 6);
    fixture.addBook(Dictionary, "dictionary", 7, 6);
    fixture.addKbase(6, 1, 1, 0, Dictionary);
    fixture.addKbase(5, 1, 2, 6);
}

// Every row a page wrote: the mems (with their local ids) and the ten
// statistics tables (their own ids and object ids aside, which follow the
// order rows were made in).
QStringList writtenRows(DataFixture& fixture)
{
    QStringList rows;
    const QString mems = "select id, uid, krid, kbiid, level, df, ts, nrt, failed, offset_failed, krid1, bkid, bkid1, "
                         "sync from mems order by id";
    QStringList tables;
    for (int kind = 0; kind <= 4; ++kind)
        tables << VokMemStat::tableName(kind, false) << VokMemStat::tableName(kind, true);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "written_rows");
    db.setDatabaseName(fixture.userFile());
    db.open();
    {
        QStringList statements{mems};
        for (const QString& table : qAsConst(tables)) {
            const bool perKbase = table.contains("kbase");
            statements << QString("select '%1', uid, ts0, %2, time, score, new, rvw, fin, offset_time, offset_score, "
                                  "offset_new, offset_rvw, offset_fin, sync from %1 order by uid, ts0%3")
                              .arg(table, perKbase ? "kbiid" : "0", perKbase ? ", kbiid" : "");
        }
        for (const QString& statement : qAsConst(statements)) {
            QSqlQuery query(db);
            if (!query.exec(statement))
                rows << "failed: " + statement;
            while (query.next()) {
                QStringList values;
                for (int c = 0; c < query.record().count(); ++c)
                    values << query.value(c).toString();
                rows << values.join('|');
            }
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("written_rows");
    return rows;
}

// What a sync of the file would upload of the user's statistics: the
// offsets of every row not synced that carries any, summed per row (the
// totals, kind 0, are one row per kbase), as "table period kbase: time new
// reviews finished score".
QStringList unsyncedStats(DataFixture& fixture, const QString& file)
{
    QStringList rows;
    for (int kind = 0; kind <= 4; ++kind) {
        for (const bool perKbase : {false, true}) {
            const QString table = VokMemStat::tableName(kind, perKbase);
            const QString rowsOf =
                QString("select group_concat(line, ';') from (select '%1 ' || %2 || ' ' || %3 || ': ' || "
                        "sum(offset_time) || ' ' || sum(offset_new) || ' ' || sum(offset_rvw) || ' ' || "
                        "sum(offset_fin) || ' ' || sum(offset_score) as line from %1 where uid = ? and sync != 1 "
                        "group by %2, %3 having sum(abs(offset_time) + abs(offset_new) + abs(offset_rvw) + "
                        "abs(offset_fin) + abs(offset_score)) > 0 order by 1)")
                    .arg(table, kind == 0 ? "0" : "ts0", perKbase ? "kbiid" : "0");
            const QString found = fixture.scalar(file, rowsOf, {Uid}).toString();
            if (!found.isEmpty())
                rows += found.split(';');
        }
    }
    rows.sort();
    return rows;
}

// Two such lists as one: the offsets of a row in both added up.
QStringList addedUp(const QStringList& first, const QStringList& second)
{
    QMap<QString, QVector<qint64>> sums;
    for (const QString& line : first + second) {
        const QString row = line.section(": ", 0, 0);
        const QStringList values = line.section(": ", 1).split(' ');
        QVector<qint64>& sum = sums[row];
        sum.resize(values.size());
        for (int i = 0; i < values.size(); ++i)
            sum[i] += values.at(i).toLongLong();
    }
    QStringList rows;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        QStringList values;
        for (qint64 value : it.value())
            values << QString::number(value);
        rows << it.key() + ": " + values.join(' ');
    }
    rows.sort();
    return rows;
}

// What a sync's reply does to the rows it took up: every mems and
// statistics row of the file is synced, its offsets cleared.
bool syncAll(DataFixture& fixture)
{
    const QString file = fixture.userFile();
    bool ok = fixture.exec(file, "update mems set sync = 1, offset_failed = 0");
    for (int kind = 0; kind <= 4; ++kind) {
        for (const bool perKbase : {false, true}) {
            ok = fixture.exec(file, QString("update %1 set offset_time = 0, offset_new = 0, offset_rvw = 0, "
                                            "offset_fin = 0, offset_score = 0, sync = 1")
                                        .arg(VokMemStat::tableName(kind, perKbase)))
                 && ok;
        }
    }
    return ok;
}

// Renews the user's file in place, as the program does with a file found
// damaged in use; the kept copy's name, empty when it was not renewed.
QString renew(DataFixture& fixture)
{
    const QString file = fixture.userFile();
    if (fixture.scalar(file, "PRAGMA wal_checkpoint(TRUNCATE)").toInt() != 0)
        return QString();
    QString kept;
    const bool renewed = VokFileRenewal::renew(file, VokDatabase::instance()->templateFile(QString()), &kept)
                         == VokFileRenewal::Result::Renewed;
    return renewed ? kept : QString();
}

// Overwrites the root page of table in file with noise: the table cannot be
// read at all.
bool damageRootPage(DataFixture& fixture, const QString& file, const QString& table)
{
    const int root = fixture.scalar(file, "select rootpage from sqlite_master where name = ?", {table}).toInt();
    const int pageSize = fixture.scalar(file, "PRAGMA page_size").toInt();
    VokTest::closeFixtureFile(file);
    QFile data(file);
    return root > 1 && pageSize >= 512 && data.open(QIODevice::ReadWrite) && data.seek(qint64(root - 1) * pageSize)
           && data.write(QByteArray(pageSize, char(0xa5))) == pageSize;
}
} // namespace

// Writing learning results: one item's row (learn, setLevel), the words of a
// sentence, and the writer thread with its queue and checked commits.
class TestVokMemSave : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        VokRandom::setSeed(5);
    }

    void earlyReview_data()
    {
        QTest::addColumn<int>("df");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("storedDf");
        QTest::addColumn<uint>("storedTs");
        QTest::newRow("easy item: nothing recorded") << 3 << -1 << 3 << Now - 100;
        QTest::newRow("difficult item: ts and df, level and nrt kept") << 5 << 0 << 3 << Now;
    }
    void earlyReview()
    {
        QFETCH(int, df);
        QFETCH(int, result);
        QFETCH(int, storedDf);
        QFETCH(uint, storedTs);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        fixture.addMemRow(row("k", 4, df, Now - 100, Now + 5000));
        VokLearnEntry entry = answer(4, 5);
        QCOMPARE(VokMem::instance()->learn(item("k"), entry, true, Uid, userDb()), result);
        QCOMPARE(column(fixture, "df", "k").toInt(), storedDf);
        QCOMPARE(column(fixture, "ts", "k").toUInt(), storedTs);
        QCOMPARE(column(fixture, "level", "k").toInt(), 4);
        QCOMPARE(column(fixture, "nrt", "k").toUInt(), Now + 5000);
        if (result == 0)
            QCOMPARE(entry.newLevel, 4);
    }

    void masteredItemKeepsItsDifficulty()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        fixture.addMemRow(row("k", 4, 6, Now - 100, Now + 5000));
        VokLearnEntry entry = answer(4, 15, 0, Now, -1);
        QCOMPARE(VokMem::instance()->learn(item("k"), entry, true, Uid, userDb()), 0);
        QCOMPARE(column(fixture, "df", "k").toInt(), 6);
        QCOMPARE(column(fixture, "level", "k").toInt(), 15);
        QCOMPARE(column(fixture, "nrt", "k").toUInt(), VokMem::Never);
    }

    void newFailedItem_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("stage");
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        QTest::newRow("level 3: about two hours") << 3 << 3 << qint64(5760) << qint64(8568);
        QTest::newRow("stage -1: at once") << 3 << -1 << qint64(0) << qint64(0);
        QTest::newRow("level 0: at once") << 0 << 3 << qint64(0) << qint64(0);
        QTest::newRow("level 7: about a day") << 7 << 3 << qint64(69120) << qint64(102816);
    }
    void newFailedItem()
    {
        QFETCH(int, level);
        QFETCH(int, stage);
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        VokLearnEntry entry = answer(0, level, 2, Now - 30, 0, stage);
        QCOMPARE(VokMem::instance()->learn(item("k"), entry, true, Uid, userDb()), 1);
        QCOMPARE(column(fixture, "df", "k").toInt(), 1);
        QCOMPARE(column(fixture, "failed", "k").toInt(), 2);
        QCOMPARE(column(fixture, "offset_failed", "k").toInt(), 2);
        QCOMPARE(column(fixture, "krid1", "k").toString(), QString("id-k"));
        QCOMPARE(column(fixture, "bkid1", "k").toString(), Book);
        const qint64 after = column(fixture, "nrt", "k").toLongLong() - Now;
        QVERIFY2(after >= low && after <= high, qPrintable(QString::number(after)));
        // A second failure adds to the counters.
        VokLearnEntry again = answer(level, level, 1, Now);
        QCOMPARE(VokMem::instance()->learn(item("k"), again, true, Uid, userDb()), 0);
        QCOMPARE(column(fixture, "failed", "k").toInt(), 3);
        QCOMPARE(column(fixture, "df", "k").toInt(), 2);
    }

    void dictionaryItemKeepsWhereItWasFirstLearned()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        fixture.exec(fixture.coreFile(), "update kbases set dict_bkid = ? where iid = 1", {Dictionary});
        VokKbases::instance()->kbaseList();
        VokBooks::destroyInstance();
        VokLearnEntry first = answer(0, 1);
        QCOMPARE(VokMem::instance()->learn(item("d", Dictionary), first, true, Uid, userDb()), 1);
        QCOMPARE(column(fixture, "bkid1", "d").toString(), Dictionary);
        fixture.addMemRow(row("e", 2, 0, Now - 500, Now - 1));
        VokLearnEntry again = answer(2, 3);
        QCOMPARE(VokMem::instance()->learn(item("e", Dictionary), again, true, Uid, userDb()), 0);
        QCOMPARE(column(fixture, "level", "e").toInt(), 3);
        QCOMPARE(column(fixture, "krid1", "e").toString(), QString("first-id"));
        QCOMPARE(column(fixture, "bkid1", "e").toString(), QString("first-book"));
    }

    void staleResultsWriteNothing()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        fixture.addMemRow(row("k", 4, 1, Now + 60, Now - 1));
        VokLearnEntry entry = answer(4, 6, 1, Now);
        QCOMPARE(VokMem::instance()->learn(item("k"), entry, true, Uid, userDb()), -1);
        QSignalSpy changed(VokMem::instance(), &VokMem::levelChanged);
        QCOMPARE(VokMem::instance()->setLevel(item("k"), 9, 4), -1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(column(fixture, "level", "k").toInt(), 4);
        clock.advanceSecs(120);
        QCOMPARE(VokMem::instance()->setLevel(item("k"), 9, 4), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(column(fixture, "level", "k").toInt(), 9);
        QCOMPARE(column(fixture, "df", "k").toInt(), 1);
    }

    void failingLookUpIsAFailure()
    {
        DataFixture fixture;
        fixture.exec(fixture.userFile(), "alter table mems rename column nrt to nrt_gone");
        VokLearnEntry entry = answer(0, 2);
        QCOMPARE(VokMem::instance()->learn(item("k"), entry, true, Uid, userDb()), -2);
        QSignalSpy changed(VokMem::instance(), &VokMem::levelChanged);
        QVERIFY(VokMem::instance()->setLevel(item("k"), 3, 0) < 0);
        QCOMPARE(changed.count(), 0);
    }

    // A level set on the GUI thread while another connection (the writer
    // thread, a sync) is inside its transaction waits for that writer and
    // then works on its rows: no second row for the item, no local id twice.
    void setLevelWaitsForAnotherWritersTransaction()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        fixture.addMemRow(row("old", 2, 0, Now - 500, Now - 1));
        const QString file = fixture.userFile();
        std::atomic<bool> locked{false};
        std::atomic<bool> otherOk{true};
        std::thread other([&file, &locked, &otherOk] {
            const QString name = QStringLiteral("other-writer");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                const bool opened = db.open();
                QSqlQuery query(db);
                bool ok = opened && query.exec("BEGIN IMMEDIATE");
                query.prepare("insert into mems (id, _id, uid, krid, kbiid, level, df, ts, nrt) "
                              "select max(id) + 1, 'other', ?, 'k', 1, 4, 0, ?, ? from mems");
                query.addBindValue(Uid);
                query.addBindValue(Now - 100);
                query.addBindValue(Now + 1000);
                ok = ok && query.exec();
                otherOk = ok;
                locked = true;
                QThread::msleep(300);
                otherOk = query.exec("COMMIT") && ok;
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        QTRY_VERIFY(locked);
        const int result = VokMem::instance()->setLevel(item("k"), 9, 4);
        other.join();
        QVERIFY2(otherOk, "the other writer could not write");
        QCOMPARE(result, 0);
        QCOMPARE(count(fixture, "select count(*) from mems where krid = 'k'"), 1);
        QCOMPARE(column(fixture, "level", "k").toInt(), 9);
        QCOMPARE(count(fixture, "select count(distinct id) from mems"), 2);
    }

    void sentenceRaisesItsWords()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        sentenceKbases(fixture);
        FixtureMem box = row("w-box", 2, 4, Now - 100, Now + 10);
        box.kbiid = 6;
        fixture.addMemRow(box);
        FixtureMem house = row("w-house", 7, 0, Now - 100, Now + 10);
        fixture.addMemRow(house);
        FixtureMem ignored = row("w-cat", -1, 0, Now - 100, Now + 10);
        fixture.addMemRow(ignored);
        VokKrecord sentence = item("s", Book, 5);
        sentence.answer = "Box, house, cat and dog";
        const QVector<VokLearnEntry> raised =
            VokMem::instance()->updateMemOfSubKrecord(sentence, 5, Now, Uid, userDb());
        QCOMPARE(raised.size(), 2);
        QCOMPARE(column(fixture, "level", "w-box").toInt(), 5);
        QCOMPARE(column(fixture, "df", "w-box").toInt(), 4);
        QCOMPARE(column(fixture, "krid1", "w-box").toString(), QString("first-id"));
        QCOMPARE(column(fixture, "level", "w-house").toInt(), 7);
        QCOMPARE(column(fixture, "level", "w-cat").toInt(), -1);
        QCOMPARE(column(fixture, "level", "w-dog").toInt(), 5);
        QCOMPARE(column(fixture, "krid1", "w-dog").toString(), QString("w-dog"));
        QCOMPARE(column(fixture, "bkid", "w-dog").toString(), Dictionary);
        QCOMPARE(column(fixture, "bkid1", "w-dog").toString(), Dictionary);
        QCOMPARE(column(fixture, "kbiid", "w-dog").toInt(), 6);
        QCOMPARE(raised.at(0).oldLevel, 2);
        QCOMPARE(raised.at(1).oldLevel, 0);
        QCOMPARE(raised.at(1).kbiid, 6);
        // One call that creates several rows gives them consecutive ids.
        VokKrecord other = item("s2", Book, 5);
        fixture.exec(fixture.userFile(), "delete from mems where krid in ('w-cat', 'w-dog')");
        other.answer = "cat dog";
        QCOMPARE(VokMem::instance()->updateMemOfSubKrecord(other, 3, Now, Uid, userDb()).size(), 2);
        QCOMPARE(column(fixture, "id", "w-dog").toInt(), column(fixture, "id", "w-cat").toInt() + 1);
        // Without a related kbase no word changes.
        VokKrecord plain = item("p", Book, 6);
        plain.answer = "box";
        QVERIFY(VokMem::instance()->updateMemOfSubKrecord(plain, 9, Now, Uid, userDb()).isEmpty());
    }

    void hostileTextsAreValues()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const QString hostile = "'); drop table mems; --";
        VokKrecord record = item("r" + hostile, hostile);
        record._id = hostile;
        VokLearnEntry entry = answer(0, 2);
        QCOMPARE(VokMem::instance()->learn(record, entry, true, Uid, userDb()), 1);
        VokLearnEntry again = answer(2, 3, 1, Now + 5);
        QCOMPARE(VokMem::instance()->learn(record, again, true, Uid, userDb()), 0);
        QCOMPARE(column(fixture, "bkid", "r" + hostile).toString(), hostile);
        QCOMPARE(column(fixture, "krid1", "r" + hostile).toString(), hostile);
        QCOMPARE(column(fixture, "level", "r" + hostile).toInt(), 3);
        QCOMPARE(count(fixture, "select count(*) from mems"), 1);
    }

    void pagesHandedOverBackToBackAreAllWritten()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        VokMemSave* writer = VokMemSave::instance();
        QSignalSpy changed(writer, &VokMemSave::levelChanged);
        QSignalSpy finished(writer, &VokMemSave::drained);
        for (int page = 0; page < 4; ++page) {
            QVector<VokKrecord> items;
            QVector<VokLearnEntry> entries;
            for (int i = 0; i < 50; ++i) {
                items << item(QString("p%1-%2").arg(page).arg(i));
                entries << answer(0, 1 + i % 5);
            }
            // Not answered, or without a new level: never written.
            items << item(QString("p%1-unanswered").arg(page)) << item(QString("p%1-unset").arg(page));
            entries << answer(0, 2, 0, 0) << answer(0, -2);
            VokMemSave::saveItems(items, entries);
        }
        QTRY_VERIFY_WITH_TIMEOUT(writerIdle(), 20000);
        QCOMPARE(count(fixture, "select count(*) from mems"), 200);
        QCOMPARE(changed.count(), 200);
        QCOMPARE(count(fixture, "select new from allmemstats"), 200);
        QCOMPARE(count(fixture, "select time from allmemstats"), 200 * 12);
        QCOMPARE(count(fixture, "select count(*) from usedbooks where bkid = ?", {Book}), 1);
        QVERIFY(finished.count() >= 1);
    }

    // A page written in one transaction (its statistics summed, its ids and
    // review pattern read once) leaves exactly the rows its items leave
    // written one page each: reviews and new items, two kbases, a sentence
    // whose words are raised or made, answers across an hour's and a day's
    // edge, a stale answer that writes nothing.
    void pageWritesTheRowsOfItsItemsOneByOne()
    {
        QVector<VokKrecord> items;
        QVector<VokLearnEntry> entries;
        const uint hourEdge = Now / 3600 * 3600 + 3600;
        const uint dayEdge = Now / 86400 * 86400 + 86400;
        for (int i = 0; i < 12; ++i) {
            const bool review = i % 3 == 0;
            items << item(QString("k%1").arg(i), Book, i % 4 == 1 ? 8 : 1);
            VokLearnEntry entry = answer(review ? 4 : 0, 1 + i % 6, i % 5 == 0 ? 1 : 0,
                                         i < 6 ? hourEdge - 30 + uint(i) : dayEdge - 3 + uint(i));
            entry.kbiid = items.last().kbiid;
            entry.seconds = 5 + i * 40;
            entries << entry;
        }
        VokKrecord sentence = item("s1", Book, 5);
        sentence.answer = "Box, house, cat and dog";
        items << sentence;
        entries << answer(0, 6, 0, Now + 20);
        entries.last().kbiid = 5;
        items << item("stale");
        entries << answer(4, 9, 0, Now - 500);

        QStringList written[2];
        for (int way = 0; way < 2; ++way) {
            DataFixture fixture;
            FakeClock clock(QDateTime::fromSecsSinceEpoch(Now + 100000, Qt::UTC));
            sentenceKbases(fixture);
            fixture.addKbase(8, 1, 0);
            VokRandom::setSeed(11);
            for (int i = 0; i < 12; i += 3)
                fixture.addMemRow(row(QString("k%1").arg(i), 4, 2, Now - 3000, Now - 1));
            FixtureMem box = row("w-box", 2, 4, Now - 100, Now + 10);
            box.kbiid = 6;
            fixture.addMemRow(box);
            fixture.addMemRow(row("stale", 4, 1, Now, Now + 10));
            if (way == 0) {
                VokMemSave::saveItems(items, entries);
            } else {
                for (int i = 0; i < items.size(); ++i)
                    VokMemSave::saveItems({items.at(i)}, {entries.at(i)});
            }
            QTRY_VERIFY_WITH_TIMEOUT(writerIdle(), 20000);
            written[way] = writtenRows(fixture);
            QCOMPARE(count(fixture, "select count(*) from mems where krid = 'w-dog'"), 1);
        }
        QCOMPARE(written[0], written[1]);
        QVERIFY(written[0].filter("hourlymemstats").size() >= 2);
        QVERIFY(written[0].filter("dailykbasememstats").size() >= 4);
    }

    // The writer keeps its thread and its connection between pages; when
    // the user's file is replaced under the same name (a copy renamed over
    // it), the next page lands in the new file, not in the old one nobody
    // reads. Asked to stop, it writes what is queued and ends; a page
    // handed over after that is still written.
    void writerKeepsItsThreadFollowsAReplacedFileAndStops()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        VokMemSave* writer = VokMemSave::instance();
        const auto userConnections = [] {
            return QSqlDatabase::connectionNames().filter(QStringLiteral("user:%1@thread").arg(Uid)).size();
        };
        VokMemSave::saveItems({item("a")}, {answer(0, 1)});
        QTRY_VERIFY(writerIdle());
        QTest::qWait(50);
        QVERIFY(writer->hasThread());
        VokMemSave::saveItems({item("b")}, {answer(0, 1)});
        QTRY_VERIFY(writerIdle());
        QCOMPARE(userConnections(), 1);
        QCOMPARE(count(fixture, "select count(*) from mems"), 2);

        // The file is made again from the template, as for a user who
        // agreed to start over.
        const QString file = fixture.userFile();
        QSqlDatabase::database("fixture:" + file, false).close();
        QVERIFY(VokFileUtil::removeDatabaseFile(file));
        QVERIFY(QFile::copy(VokDatabase::instance()->templateFile(QString()), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        VokMemSave::saveItems({item("c")}, {answer(0, 1)});
        QTRY_VERIFY(writerIdle());
        QCOMPARE(fixture.scalar(file, "select group_concat(krid) from mems").toString(), QString("c"));
        QCOMPARE(userConnections(), 1);

        writer->saveItems({item("d")}, {answer(0, 1)});
        writer->stop();
        QTRY_VERIFY(!writer->hasThread());
        QCOMPARE(count(fixture, "select count(*) from mems where krid = 'd'"), 1);
        VokMemSave::saveItems({item("e")}, {answer(0, 1)});
        QTRY_VERIFY(writerIdle() && !writer->hasThread());
        QCOMPARE(count(fixture, "select count(*) from mems"), 3);
    }

    // An item carries the mem id its row had when it was read. A file
    // renewed since (a new one in place of a damaged one) may give that id
    // to a row made for another item: the answer then goes to the item's own
    // row, or a new one, and the other item's row is left as it was; it is
    // neither taken for an early look (and dropped) nor written over.
    void aMemIdThatNamesAnotherItemsRowIsNotTrusted_data()
    {
        QTest::addColumn<uint>("otherNrt");
        QTest::addColumn<bool>("ownRow");
        QTest::newRow("another item's row, not due") << Now + 5000 << false;
        QTest::newRow("another item's row, due") << Now - 60 << false;
        QTest::newRow("another item's row, the item's own under another id") << Now - 60 << true;
    }
    void aMemIdThatNamesAnotherItemsRowIsNotTrusted()
    {
        QFETCH(uint, otherNrt);
        QFETCH(bool, ownRow);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const int otherId = fixture.addMemRow(row("other", 2, 1, Now - 100, otherNrt));
        if (ownRow)
            fixture.addMemRow(row("mine", 4, 1, Now - 100, Now - 60));
        VokKrecord mine = item("mine");
        mine.mem.id = otherId;
        mine.mem.krid = "mine";
        mine.mem.level = 4;
        VokMemSave::saveItems({mine}, {answer(4, 5)});
        QTRY_VERIFY(writerIdle());
        QCOMPARE(column(fixture, "level", "mine").toInt(), 5);
        QCOMPARE(column(fixture, "ts", "mine").toUInt(), Now);
        QCOMPARE(column(fixture, "level", "other").toInt(), 2);
        QCOMPARE(column(fixture, "ts", "other").toUInt(), Now - 100);
        QCOMPARE(column(fixture, "nrt", "other").toUInt(), otherNrt);
        QCOMPARE(count(fixture, "select count(*) from mems"), 2);
    }

    // A user's file found damaged was kept aside and a new file took its
    // place. What the kept copy holds and the server does not comes over:
    // the pages of its journal that no run wrote (and they are written), its
    // unsynced mems of the user that read back whole, also those past a page
    // that cannot be read. Not taken: synced rows, another user's, a row
    // whose values cannot be right, a row older than the new file's, and the
    // journal of a page this run has written already (it would be written a
    // second time by the next run). The kept copy is only read.
    void aKeptCopyBringsWhatWasNotSynced()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const QString file = fixture.userFile();
        constexpr int Unsynced = 300;
        QVERIFY(fixture.addUnsyncedMems(file, Uid, Unsynced, Now - 1000, Now + 1000));
        FixtureMem synced = row("synced", 3, 1, Now - 1000, Now + 1000);
        synced.sync = 1;
        fixture.addMemRow(synced);
        FixtureMem foreign = row("foreign", 3, 1, Now - 1000, Now + 1000);
        foreign.uid = QStringLiteral("5a0000000000000000000002");
        fixture.addMemRow(foreign);
        fixture.addMemRow(row("newer-here", 3, 1, Now - 1000, Now + 1000));
        fixture.addMemRow(row("older-here", 7, 1, Now - 1000, Now + 1000));
        fixture.addMemRow(row("wrong", 3, 1, Now - 1000, Now + 1000));
        QVERIFY(fixture.exec(file, "update mems set level = 99 where krid = 'wrong'"));
        // A run that died with a page in its journal, then this run with a
        // page of its own kept.
        VokMemSave* writer = VokMemSave::instance();
        const QString deadPage = DataFixture::newId();
        writer->keepAnswer(deadPage, Uid, 0, item("j1"), answer(0, 2));
        writer->keepAnswer(deadPage, Uid, 1, item("j2"), answer(0, 1, 1));
        QTRY_VERIFY(writer->isIdle());
        VokMemSave::destroyInstance();
        writer = VokMemSave::instance();
        const QString livePage = DataFixture::newId();
        writer->keepAnswer(livePage, Uid, 0, item("w1"), answer(0, 1, 2));
        QTRY_VERIFY(writer->isIdle());
        QCOMPARE(count(fixture, "select count(*) from learn_journal"), 3);

        QCOMPARE(fixture.scalar(file, "PRAGMA wal_checkpoint(TRUNCATE)").toInt(), 0);
        QString kept;
        QVERIFY(VokFileRenewal::renew(file, VokDatabase::instance()->templateFile(QString()), &kept)
                == VokFileRenewal::Result::Renewed);
        QCOMPARE(count(fixture, "select count(*) from mems"), 0);
        // Since the renewal: this run's page is written into the new file,
        // and two items are answered there, one before and one after the
        // answer the kept copy holds.
        VokMemSave::saveItems({item("w1")}, {answer(0, 1, 2)}, livePage, Uid);
        VokMemSave::saveItems({item("newer-here"), item("older-here")},
                              {answer(3, 4, 0, Now - 500), answer(3, 4, 0, Now - 2000)});
        QTRY_VERIFY(writerIdle());

        // A page of the kept mems in the middle cannot be read.
        QStringList leaves =
            fixture.scalar(kept, "select group_concat(pageno) from dbstat where name = 'mems' and pagetype = 'leaf'")
                .toString()
                .split(',');
        QVERIFY(leaves.size() >= 5);
        const int damaged = leaves.at(leaves.size() / 2).toInt();
        const int lost = fixture.scalar(kept, "select ncell from dbstat where pageno = ?", {damaged}).toInt();
        const int pageSize = fixture.scalar(kept, "PRAGMA page_size").toInt();
        VokTest::closeFixtureFile(kept);
        {
            QFile data(kept);
            QVERIFY(data.open(QIODevice::ReadWrite) && data.seek(qint64(damaged - 1) * pageSize));
            QCOMPARE(data.write(QByteArray(pageSize, char(0xa5))), qint64(pageSize));
        }
        const QByteArray keptBytes = fileBytes(kept);

        QSignalSpy taken(writer, &VokMemSave::keptCopyTaken);
        writer->takeKeptCopy(Uid, kept);
        QTRY_VERIFY(writer->isIdle());
        QCOMPARE(taken.count(), 1);
        QCOMPARE(fileBytes(kept), keptBytes);
        QCOMPARE(count(fixture, "select count(*) from mems where krid like 'kr%'"), Unsynced - lost);
        QVERIFY(lost > 0);
        // The last row, past the page that could not be read, and each one
        // as it was kept.
        const QString last = QString("kr%1").arg(Unsynced, 6, 10, QChar('0'));
        QCOMPARE(count(fixture, "select count(*) from mems where krid = ?", {last}), 1);
        const QString changed = "select count(*) from mems where krid like 'kr%' and (sync != 0 or uid != ? or "
                                "level != 1 + cast(substr(krid, 3) as integer) % 14 or ts != ?)";
        QCOMPARE(count(fixture, changed, {Uid, Now - 1000}), 0);
        QCOMPARE(count(fixture, "select count(*) from mems where krid in ('synced', 'foreign', 'wrong')"), 0);
        QCOMPARE(column(fixture, "ts", "newer-here").toUInt(), Now - 500);
        QCOMPARE(column(fixture, "ts", "older-here").toUInt(), Now - 1000);
        QCOMPARE(column(fixture, "level", "older-here").toInt(), 7);
        QCOMPARE(column(fixture, "sync", "older-here").toInt(), 0);
        // The dead run's page written once; this run's page not again.
        QCOMPARE(column(fixture, "level", "j1").toInt(), 2);
        QCOMPARE(column(fixture, "failed", "j2").toInt(), 1);
        QCOMPARE(column(fixture, "failed", "w1").toInt(), 2);
        QCOMPARE(count(fixture, "select count(*) from learn_journal"), 0);
        QCOMPARE(taken.first().at(1).toInt(), Unsynced - lost + 1);
    }

    // A user's file is renewed while it holds answers not yet synced. What
    // the next sync would have uploaded of their statistics (the offsets of
    // every row not synced, and the id they went up under without a reply)
    // is what the new file uploads, each answer counted once: from the kept
    // copy's rows, and where a row of it cannot be read, from the pages this
    // run wrote into the kept file and did not sync. A page written again
    // because its mems were lost adds nothing to a row the kept copy gave; a
    // page written into the new file after the renewal counted there; a
    // take-over tried again after a failed page, and a second renewal, add
    // nothing twice.
    void aKeptCopyBringsTheStatisticsNotSynced_data()
    {
        QTest::addColumn<bool>("earlierRun");
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<bool>("pageAfter");
        QTest::addColumn<bool>("failsOnce");
        QTest::addColumn<bool>("twice");
        QTest::newRow("answers of a run before this one") << true << QString() << false << false << false;
        QTest::newRow("the kept mems cannot be read") << true << "mems" << false << false << false;
        QTest::newRow("the kept totals cannot be read") << false << "allmemstats" << false << false << false;
        QTest::newRow("a page after the renewal, in the next hour") << true << QString() << true << false << false;
        QTest::newRow("a take-over tried again") << true << "mems" << false << true << false;
        QTest::newRow("renewed twice") << true << QString() << true << false << true;
    }
    void aKeptCopyBringsTheStatisticsNotSynced()
    {
        QFETCH(bool, earlierRun);
        QFETCH(QString, damaged);
        QFETCH(bool, pageAfter);
        QFETCH(bool, failsOnce);
        QFETCH(bool, twice);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const QString file = fixture.userFile();
        // Two new items and a review a page, the review of an item of long ago.
        const auto learn = [](const QString& page, uint at) {
            VokMemSave::saveItems({item(page + "1"), item(page + "2"), item("old")},
                                  {answer(0, 2, 0, at), answer(0, 1, 1, at + 20), answer(3, 4, 0, at + 40)});
            return QTest::qWaitFor(writerIdle, 30000);
        };
        fixture.addMemRow(row("old", 3, 1, Now - 90000, Now - 80000));
        if (earlierRun) {
            QVERIFY(learn("e", Now - 7200));
            QVERIFY(syncAll(fixture));
            QVERIFY(learn("f", Now - 7000));
            VokMemSave::destroyInstance();
        }
        QVERIFY(learn("s", Now - 600));
        QVERIFY(syncAll(fixture));
        QVERIFY(learn("t", Now - 300));
        // A sync took the offsets up; its reply never came.
        const QString uploadId = DataFixture::newId();
        QVERIFY(fixture.exec(file, "insert or replace into prefs (key, val, sync) values ('stat_upload', ?, 1)",
                             {uploadId}));
        QStringList expected = unsyncedStats(fixture, file);
        QVERIFY(!expected.isEmpty());

        const QString kept = renew(fixture);
        QVERIFY(!kept.isEmpty());
        if (pageAfter) {
            VokMemSave::saveItems({item("a1")}, {answer(0, 3, 0, Now + 3600)});
            QTRY_VERIFY(writerIdle());
            expected = addedUp(expected, unsyncedStats(fixture, file));
        }
        if (!damaged.isEmpty())
            QVERIFY(damageRootPage(fixture, kept, damaged));
        VokMemSave* writer = VokMemSave::instance();
        if (failsOnce) {
            QVERIFY(fixture.exec(file, "create trigger lose_page before insert on mems when new.krid = 't2' "
                                       "begin select raise(rollback, 'disk gone'); end"));
            QSignalSpy failed(writer, &VokMemSave::saveFailed);
            writer->takeKeptCopy(Uid, kept);
            QTRY_VERIFY(failed.count() == 1 && !writer->isBusy());
            QVERIFY(fixture.exec(file, "drop trigger lose_page"));
            writer->retry();
        } else {
            writer->takeKeptCopy(Uid, kept);
        }
        QTRY_VERIFY(writer->isIdle());
        QCOMPARE(unsyncedStats(fixture, file), expected);
        QCOMPARE(fixture.scalar(file, "select val from prefs where key = 'stat_upload'").toString(), uploadId);
        if (!twice)
            return;
        const QString keptAgain = renew(fixture);
        QVERIFY(!keptAgain.isEmpty());
        writer->takeKeptCopy(Uid, keptAgain);
        QTRY_VERIFY(writer->isIdle());
        QCOMPARE(unsyncedStats(fixture, file), expected);
        QCOMPARE(fixture.scalar(file, "select val from prefs where key = 'stat_upload'").toString(), uploadId);
    }

    // The exit stops a take-over under way at its next row: nothing of it is
    // committed, the file still names the kept copy, and the pages handed
    // over behind it are written before the writer ends. The next start
    // takes the copy over whole.
    void anExitLeavesATakeOverToTheNextStart()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const QString file = fixture.userFile();
        constexpr int Backlog = 2000;
        QVERIFY(fixture.addUnsyncedMems(file, Uid, Backlog, Now - 1000, Now + 1000));
        const QString kept = renew(fixture);
        QVERIFY(!kept.isEmpty());
        const QString named = "select count(*) from prefs where key like 'kept_copy:%'";
        QCOMPARE(count(fixture, named), 1);

        VokMemSave* writer = VokMemSave::instance();
        {
            VokTest::StatementHold hold("insert into mems (id, _id, ts, uid, krid", 50);
            writer->takeKeptCopy(Uid, kept);
            QTRY_VERIFY(hold.held() > 0);
            VokMemSave::saveItems({item("after")}, {answer(0, 2)});
            writer->stop();
        }
        QTRY_VERIFY(!writer->hasThread());
        QCOMPARE(count(fixture, "select count(*) from mems where krid like 'kr%'"), 0);
        QCOMPARE(count(fixture, named), 1);
        QCOMPARE(column(fixture, "level", "after").toInt(), 2);

        VokMemSave::destroyInstance();
        writer = VokMemSave::instance();
        writer->recover(Uid);
        QTRY_VERIFY(writer->isIdle());
        QCOMPARE(count(fixture, "select count(*) from mems where krid like 'kr%' and sync = 0"), Backlog);
        QCOMPARE(count(fixture, named), 0);
        QCOMPARE(column(fixture, "level", "after").toInt(), 2);
    }

    // A take-over that meets a full disk commits nothing and says so, as a
    // page does; the file still names the kept copy, so nothing of it is
    // lost: a retry once there is room, or the next start, brings it whole,
    // once.
    void aTakeOverThatMeetsAFullDiskIsDoneOnceThereIsRoom_data()
    {
        QTest::addColumn<bool>("nextStart");
        QTest::newRow("room made, tried again") << false;
        QTest::newRow("the next start") << true;
    }
    void aTakeOverThatMeetsAFullDiskIsDoneOnceThereIsRoom()
    {
        QFETCH(bool, nextStart);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const QString file = fixture.userFile();
        constexpr int Backlog = 300;
        QVERIFY(fixture.addUnsyncedMems(file, Uid, Backlog, Now - 1000, Now + 1000));
        const QString kept = renew(fixture);
        QVERIFY(!kept.isEmpty());
        const QString named = "select count(*) from prefs where key like 'kept_copy:%'";
        // A writer of its own, whose connection opens on the full disk.
        VokMemSave::destroyInstance();
        VokMemSave* writer = VokMemSave::instance();
        {
            VokTest::FullDisk full(fixture.dataDir());
            QSignalSpy failed(writer, &VokMemSave::saveFailed);
            writer->takeKeptCopy(Uid, kept);
            QTRY_VERIFY(failed.count() > 0);
        }
        QCOMPARE(count(fixture, "select count(*) from mems where krid like 'kr%'"), 0);
        QCOMPARE(count(fixture, named), 1);

        if (nextStart) {
            VokMemSave::destroyInstance();
            writer = VokMemSave::instance();
            writer->recover(Uid);
        } else {
            writer->retry();
        }
        QTRY_VERIFY(writer->isIdle());
        QCOMPARE(count(fixture, "select count(*) from mems where krid like 'kr%' and sync = 0"), Backlog);
        QCOMPARE(count(fixture, named), 0);
    }

    // Each row a take-over brings finds the new file's row of its item by
    // the item's index, not by walking the user's rows in time order (which
    // made a backlog of 40,000 rows take minutes).
    void theTakeOverFindsAnItemByItsIndex()
    {
        DataFixture fixture;
        QSqlQuery plan(userDb());
        QVERIFY(plan.exec("explain query plan " + VokKeptCopy::findMemStatement().replace("?", "'x'")));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        QVERIFY2(steps.filter(QRegularExpression("USING (COVERING )?INDEX \\w+ \\((krid=\\? AND uid=\\?|uid=\\? AND "
                                                 "krid=\\?)\\)"))
                         .size()
                     == 1,
                 qPrintable(steps.join("; ")));
    }

    void staleEntryRecordsNoUsedBook()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        fixture.addMemRow(row("k", 4, 1, Now + 60, Now - 1));
        QSignalSpy changed(VokMemSave::instance(), &VokMemSave::levelChanged);
        VokMemSave::saveItems({item("k")}, {answer(4, 6)});
        QTRY_VERIFY(writerIdle());
        QCOMPARE(count(fixture, "select count(*) from usedbooks"), 0);
        QCOMPARE(changed.count(), 0);
    }

    void failedCommitLeavesRowsAndKeepsThePage()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        // The database itself ends the transaction before the commit, as a
        // full disk or an I/O error would.
        fixture.exec(fixture.userFile(), "create trigger lose_page before insert on usedbooks "
                                         "begin select raise(rollback, 'disk gone'); end");
        VokMemSave* writer = VokMemSave::instance();
        QSignalSpy changed(writer, &VokMemSave::levelChanged);
        QSignalSpy failed(writer, &VokMemSave::saveFailed);
        VokMemSave::saveItems({item("a"), item("b")}, {answer(0, 1), answer(0, 2)});
        QTRY_VERIFY(failed.count() == 1 && !writer->isBusy());
        QCOMPARE(writer->pendingPages(), 1);
        QCOMPARE(count(fixture, "select count(*) from mems"), 0);
        QCOMPARE(count(fixture, "select count(*) from allmemstats"), 0);
        QCOMPARE(changed.count(), 0);
        QVERIFY(VokMemStat::instance()->kbaseIds(Uid).isEmpty());
        fixture.exec(fixture.userFile(), "drop trigger lose_page");
        writer->retry();
        QTRY_VERIFY(writerIdle());
        QCOMPARE(count(fixture, "select count(*) from mems"), 2);
        QCOMPARE(count(fixture, "select new from allmemstats"), 2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(VokMemStat::instance()->kbaseIds(Uid), QVector<int>{1});
    }

    // The database ends the transaction in the middle of a page, as a full
    // disk or an I/O error can, or undoes only the statement and keeps the
    // transaction open (as a full disk may too): the items after that point
    // are not committed one by one, no item is committed without the one
    // that failed, and the retry that follows counts each failure once, not
    // once per attempt.
    void aTransactionEndedByTheDatabaseIsRetriedWhole_data()
    {
        QTest::addColumn<QString>("undone");
        QTest::newRow("the transaction") << "rollback";
        QTest::newRow("the statement only") << "abort";
    }
    void aTransactionEndedByTheDatabaseIsRetriedWhole()
    {
        QFETCH(QString, undone);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        fixture.addMemRow(row("old", 3, 1, Now - 600, Now - 60));
        fixture.exec(fixture.userFile(), "create trigger lose_page before insert on mems when new.krid = 'poison' "
                                         "begin select raise(" + undone + ", 'disk gone'); end");
        VokMemSave* writer = VokMemSave::instance();
        QSignalSpy failed(writer, &VokMemSave::saveFailed);
        VokMemSave::saveItems({item("a"), item("poison"), item("b"), item("old")},
                              {answer(0, 1), answer(0, 1), answer(0, 2), answer(3, 1, 2)});
        QTRY_VERIFY(failed.count() == 1 && !writer->isBusy());
        QCOMPARE(writer->pendingPages(), 1);
        QCOMPARE(count(fixture, "select count(*) from mems"), 1);
        QCOMPARE(column(fixture, "failed", "old").toInt(), 0);
        QCOMPARE(count(fixture, "select count(*) from allmemstats"), 0);

        fixture.exec(fixture.userFile(), "drop trigger lose_page");
        writer->retry();
        QTRY_VERIFY(writerIdle());
        QCOMPARE(count(fixture, "select count(*) from mems"), 4);
        QCOMPARE(column(fixture, "failed", "old").toInt(), 2);
        QCOMPARE(column(fixture, "offset_failed", "old").toInt(), 2);
        QCOMPARE(count(fixture, "select new from allmemstats"), 3);
        QCOMPARE(count(fixture, "select rvw from allmemstats"), 1);
    }

    // Answers kept during a page reach the file at once; the page's own
    // write takes them out of the journal, so nothing is written twice. A
    // run that dies before the page is written leaves them for the next run
    // of the user, which writes each item's last kept result once.
    void keptAnswersAreWrittenOnceByThePageOrByRecovery_data()
    {
        QTest::addColumn<bool>("pageWritten");
        QTest::newRow("the page is written") << true;
        QTest::newRow("the run dies first") << false;
    }

    void keptAnswersAreWrittenOnceByThePageOrByRecovery()
    {
        QFETCH(bool, pageWritten);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const QString page = DataFixture::newId();
        VokMemSave* writer = VokMemSave::instance();
        const QVector<VokKrecord> items{item("a"), item("b"), item("c")};
        QVector<VokLearnEntry> entries{answer(0, 2), answer(0, 1), VokLearnEntry()};
        writer->keepAnswer(page, Uid, 0, items.at(0), entries.at(0));
        writer->keepAnswer(page, Uid, 1, items.at(1), entries.at(1));
        // Item 1 comes back for revision and is failed: its last result
        // replaces the one kept before.
        entries[1] = answer(0, 1, 1, Now + 30);
        writer->keepAnswer(page, Uid, 1, items.at(1), entries.at(1));
        // Nothing final yet for item 2.
        writer->keepAnswer(page, Uid, 2, items.at(2), entries.at(2));
        QTRY_VERIFY(writer->isIdle());
        QCOMPARE(count(fixture, "select count(*) from learn_journal where page = ?", {page}), 2);
        QCOMPARE(count(fixture, "select count(*) from mems"), 0);

        if (pageWritten) {
            VokMemSave::saveItems(items, entries, page, Uid);
            QTRY_VERIFY(writer->isIdle());
        }
        // The next run of the program opens the user's file.
        VokMemSave::destroyInstance();
        VokMemSave::instance()->recover(Uid);
        QTRY_VERIFY(VokMemSave::instance()->isIdle());
        VokMemSave::instance()->recover(Uid);
        QTRY_VERIFY(VokMemSave::instance()->isIdle());

        QCOMPARE(count(fixture, "select count(*) from learn_journal"), 0);
        QCOMPARE(count(fixture, "select count(*) from mems"), 2);
        QCOMPARE(column(fixture, "level", "a").toInt(), 2);
        QCOMPARE(column(fixture, "failed", "b").toInt(), 1);
        QCOMPARE(column(fixture, "ts", "b").toUInt(), Now + 30);
        QCOMPARE(count(fixture, "select new from allmemstats"), 2);
        QCOMPARE(count(fixture, "select time from allmemstats"), 2 * 12);
        QCOMPARE(count(fixture, "select count(*) from usedbooks where bkid = ?", {Book}), 1);
    }

    // A page of this run is never recovered under its feet: only the page's
    // own write takes its answers into mems.
    void aLivePageIsNotRecovered()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const QString page = DataFixture::newId();
        VokMemSave* writer = VokMemSave::instance();
        writer->keepAnswer(page, Uid, 0, item("a"), answer(0, 2));
        writer->recover(Uid);
        QTRY_VERIFY(writer->isIdle());
        QCOMPARE(count(fixture, "select count(*) from mems"), 0);
        QCOMPARE(count(fixture, "select count(*) from learn_journal"), 1);
    }

    // Another user signs in while the writer waits for the lock of the
    // first user's file: the page still lands whole in the file of the user
    // who learned it, and nothing in the new user's file.
    void aPageIsNotSplitByAUserChange()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const QString other = QStringLiteral("5a0000000000000000000002");
        const QString file = fixture.userFile();
        std::atomic<bool> locked{false};
        std::atomic<bool> release{false};
        std::thread holder([&file, &locked, &release] {
            const QString name = QStringLiteral("lock-holder");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                const bool opened = db.open();
                QSqlQuery query(db);
                if (opened)
                    query.exec("BEGIN IMMEDIATE");
                locked = true;
                while (!release)
                    QThread::msleep(10);
                query.exec("COMMIT");
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        QTRY_VERIFY(locked);
        VokMemSave* writer = VokMemSave::instance();
        QVector<VokKrecord> items;
        QVector<VokLearnEntry> entries;
        for (int i = 0; i < 20; ++i) {
            items << item(QString("k%1").arg(i));
            entries << answer(0, 2);
        }
        VokMemSave::saveItems(items, entries);
        // The writer is inside its wait for the lock.
        QTest::qWait(300);
        QVERIFY(writer->isBusy());
        AppPref::instance()->setCurrentUserId(other);
        release = true;
        holder.join();
        QTRY_VERIFY_WITH_TIMEOUT(writerIdle(), 20000);
        QCOMPARE(count(fixture, "select count(*) from mems where uid = ?", {Uid}), 20);
        QCOMPARE(count(fixture, "select count(*) from mems"), 20);
        QCOMPARE(count(fixture, "select new from allmemstats where uid = ?", {Uid}), 20);
        QCOMPARE(fixture.scalar(fixture.userFile(other), "select count(*) from mems").toInt(), 0);
    }

    void aKeptPageIsTriedOnceMoreWhenTheWriterGoes()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        fixture.exec(fixture.userFile(), "create trigger lose_page before insert on usedbooks "
                                         "begin select raise(rollback, 'disk gone'); end");
        VokMemSave* writer = VokMemSave::instance();
        QSignalSpy failed(writer, &VokMemSave::saveFailed);
        VokMemSave::saveItems({item("a"), item("b")}, {answer(0, 1), answer(0, 2)});
        QTRY_VERIFY(failed.count() == 1 && !writer->isBusy());
        fixture.exec(fixture.userFile(), "drop trigger lose_page");
        // The program ends before another page is saved.
        VokMemSave::destroyInstance();
        QCOMPARE(count(fixture, "select count(*) from mems"), 2);
        QCOMPARE(count(fixture, "select new from allmemstats"), 2);
    }

    // A page is written with the review pattern of the user who answered
    // it, not of whoever is signed in when the writer gets to it (here after
    // a failed commit, while another user is signed in).
    void aPageIsWrittenWithItsUsersReviewPattern()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        // Pattern 2 waits a hundred times as long as the default pattern.
        fixture.addKbase(3, 0, 0, 0, QString(), QStringLiteral("en"),
                         R"({"review_schemes":[[0,1000,2000],[0,100000,200000]],
                             "upgrade_schemes":[[2,2,2],[3,3]], "downgrade_schemes":[[1,-1,1],[4]]})");
        fixture.exec(fixture.userFile(), "delete from userprefs");
        fixture.exec(fixture.userFile(),
                     "insert into userprefs (id, uid, review_pattern, def_qtype) values (1, ?, 2, 0)", {Uid});
        fixture.exec(fixture.userFile(), "create trigger lose_page before insert on usedbooks "
                                         "begin select raise(rollback, 'disk gone'); end");
        VokMemSave* writer = VokMemSave::instance();
        QSignalSpy failed(writer, &VokMemSave::saveFailed);
        VokLearnEntry entry = answer(0, 1);
        entry.kbiid = 3;
        VokMemSave::saveItems({item("mine", Book, 3)}, {entry});
        QTRY_VERIFY(failed.count() == 1 && !writer->isBusy());
        AppPref::instance()->setCurrentUserId(QStringLiteral("5a0000000000000000000002"));
        fixture.exec(fixture.userFile(), "drop trigger lose_page");
        writer->retry();
        QTRY_VERIFY(writerIdle());
        const qint64 wait = qint64(column(fixture, "nrt", "mine").toUInt()) - Now;
        QVERIFY2(wait >= 80000 && wait <= 120000, qPrintable(QString::number(wait)));
    }

    // A page kept after a failed commit belongs to the user who learned it:
    // when that user has signed out (or another signed in), the retry and
    // the last attempt at exit write it into that user's file, never into
    // the signed-in user's, and nothing answered is dropped.
    void aKeptPageGoesToItsUserWhoeverIsSignedIn_data()
    {
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<bool>("atExit");
        QTest::newRow("another user, retry") << QStringLiteral("5a0000000000000000000002") << false;
        QTest::newRow("another user, exit") << QStringLiteral("5a0000000000000000000002") << true;
        QTest::newRow("signed out, retry") << QString() << false;
        QTest::newRow("signed out, exit") << QString() << true;
    }

    void aKeptPageGoesToItsUserWhoeverIsSignedIn()
    {
        QFETCH(QString, signedIn);
        QFETCH(bool, atExit);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        const QString other = QStringLiteral("5a0000000000000000000002");
        fixture.exec(fixture.userFile(), "create trigger lose_page before insert on usedbooks "
                                         "begin select raise(rollback, 'disk gone'); end");
        VokMemSave* writer = VokMemSave::instance();
        QSignalSpy failed(writer, &VokMemSave::saveFailed);
        VokMemSave::saveItems({item("mine")}, {answer(0, 1)});
        QTRY_VERIFY(failed.count() == 1 && !writer->isBusy());
        AppPref::instance()->setCurrentUserId(signedIn);
        fixture.exec(fixture.userFile(), "drop trigger lose_page");
        if (atExit) {
            VokMemSave::destroyInstance();
        } else {
            writer->retry();
            QTRY_VERIFY(writerIdle());
        }
        QCOMPARE(count(fixture, "select count(*) from mems where uid = ? and krid = 'mine'", {Uid}), 1);
        QCOMPARE(count(fixture, "select new from allmemstats where uid = ?", {Uid}), 1);
        if (QFileInfo::exists(fixture.userFile(other)))
            QCOMPARE(fixture.scalar(fixture.userFile(other), "select count(*) from mems").toInt(), 0);
    }
};

VOK_TEST_MAIN_CORE(TestVokMemSave)
#include "tst_vokmemsave.moc"
