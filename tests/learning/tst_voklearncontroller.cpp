#include <algorithm>

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "learnscript.h"
#include "vokdatabase.h"
#include "vokkbases.h"
#include "voklearncontroller.h"
#include "vokmemsave.h"
#include "vokrandom.h"
#include "vokuserprefs.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

// The learn controller over fixture books: paging, modes, level changes and
// what reaches the mems writer.
class TestVokLearnController : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<FakeClock> m_clock;
    const QString m_book = QStringLiteral("5b00000000000000000000b1");
    QString m_pack;

    VokLearnController* controller() { return VokLearnController::instance(); }
    QString uid() const { return DataFixture::defaultUid(); }
    static QString refId(int i) { return QStringLiteral("5c0000000000000000%1").arg(i, 6, 10, QLatin1Char('0')); }

    void makeBook(int count)
    {
        QList<FixtureItem> items;
        for (int i = 1; i <= count; ++i) {
            FixtureItem item(QStringLiteral("word%1").arg(i), QStringLiteral("meaning %1").arg(i));
            item.refId = refId(i);
            item.ord = i;
            items << item;
        }
        m_pack = m_fixture->makePack(2, m_book, items);
        m_fixture->addBook(m_book, "Fixture book", 2);
    }
    void addDueMem(int item, int level)
    {
        VokTest::FixtureMem mem;
        mem.uid = uid();
        mem.krid = refId(item);
        mem.level = level;
        mem.bkid = m_book;
        // Learning writes the krecord's own id and book beside the content id.
        mem.krid1 = m_fixture->scalar(m_pack, "select _id from krecords where ref_id = ?", {refId(item)}).toString();
        mem.bkid1 = m_book;
        mem.ts = uint(m_clock->utcNow().toSecsSinceEpoch()) - 86400 * 3;
        mem.nrt = uint(m_clock->utcNow().toSecsSinceEpoch()) - 60;
        m_fixture->addMemRow(mem);
    }
    // Answers every item the controller shows with the result, until the
    // page ends (or the study); returns how many answers were given.
    int answerAll(int result, int limit = 2000)
    {
        QSignalSpy learned(controller(), &VokLearnController::allLearned);
        QSignalSpy reset(controller(), &VokLearnController::dataReset);
        int answers = 0;
        while (answers < limit && learned.isEmpty() && reset.isEmpty() && controller()->next()) {
            controller()->answer(result, 2);
            m_clock->advanceSecs(3);
            ++answers;
        }
        return answers;
    }
    void waitForWriter()
    {
        VokMemSave* writer = VokMemSave::instance();
        for (int i = 0; i < 500 && writer->isBusy(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            writer->waitUntilNotBusy(10);
        }
    }
    QVariant memValue(int item, const QString& column)
    {
        return m_fixture->scalar(m_fixture->userFile(), "select " + column + " from mems where uid = ? and krid = ?",
                                 {uid(), refId(item)});
    }
    int memCount()
    {
        return m_fixture->scalar(m_fixture->userFile(), "select count(*) from mems where uid = ?", {uid()}).toInt();
    }
    // The roots of the mems table and of the indexes an answer's row is
    // found by are overwritten in the user's file, its log played into it
    // first: the rows written so far are lost with them.
    void overwriteMemsRoots()
    {
        const QString file = m_fixture->userFile();
        QCOMPARE(m_fixture->scalar(file, "PRAGMA wal_checkpoint(TRUNCATE)").toInt(), 0);
        const QString rootsOf = "select group_concat(rootpage) from sqlite_master where name in "
                                "('mems', 'mems_id', 'mems_uid_krid', 'mems_krid')";
        const QStringList roots = m_fixture->scalar(file, rootsOf).toString().split(',');
        const int pageSize = m_fixture->scalar(file, "PRAGMA page_size").toInt();
        VokTest::closeFixtureFile(file);
        QFile data(file);
        QVERIFY(data.open(QIODevice::ReadWrite));
        for (const QString& root : roots) {
            QVERIFY(data.seek(qint64(root.toInt() - 1) * pageSize));
            QCOMPARE(data.write(QByteArray(pageSize, char(0xa5))), qint64(pageSize));
        }
    }

private slots:
    // What main() does first: a statement that meets a damaged file has the
    // open files checked.
    void initTestCase() { QVERIFY(VokDatabase::configureSqlite()); }

    void init()
    {
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        VokRandom::setSeed(7);
        makeBook(150);
    }
    void cleanup()
    {
        controller()->finishPage();
        waitForWriter();
        m_fixture.reset();
        m_clock.reset();
        VokRandom::reseed();
    }

    void newItemsComeInPagesOfHundredThenFifty()
    {
        QSignalSpy learned(controller(), &VokLearnController::allLearned);
        controller()->start(VokLearnController::LearnNew, m_book, 0, -100, 150, 0);
        QCOMPARE(controller()->total(), 150);
        QCOMPARE(controller()->pageSize(), 100);
        QCOMPARE(controller()->count(), 100);
        QCOMPARE(controller()->itemAt(0).question, QStringLiteral("word1"));

        answerAll(1);
        QCOMPARE(controller()->count(), 50);
        QCOMPARE(controller()->itemAt(0).question, QStringLiteral("word101"));
        QCOMPARE(learned.count(), 0);
        waitForWriter();
        QCOMPARE(memCount(), 100);

        answerAll(1);
        QCOMPARE(learned.count(), 1);
        controller()->finishPage();
        waitForWriter();
        QCOMPARE(memCount(), 150);
        QCOMPARE(controller()->learnedCount(), 150);
        QCOMPARE(controller()->remainingCount(), 0);
        const int firstStep = VokKbases::instance()->upgradeStep(1, 0);
        QCOMPARE(memValue(150, "level").toInt(), firstStep);
    }

    // The order of new items is the learn settings' own, not the review
    // order's, whose codes mean other orders.
    void newItemsFollowTheOrderOfNewItems_data()
    {
        QTest::addColumn<int>("newOrder");
        QTest::addColumn<int>("reviewOrder");
        QTest::addColumn<QString>("first");
        QTest::newRow("the book's order, reviews shuffled") << 0 << 3 << "word1";
        QTest::newRow("by text, descending") << 2 << 0 << "word99";
        QTest::newRow("by text read backwards") << 3 << 1 << "word100";
    }
    void newItemsFollowTheOrderOfNewItems()
    {
        QFETCH(int, newOrder);
        QFETCH(int, reviewOrder);
        QFETCH(QString, first);
        VokUserPrefs* prefs = VokUserPrefs::instance();
        QVERIFY(prefs->saveData(uid(), QStringLiteral("skin_id"), newOrder));
        QVERIFY(prefs->saveData(uid(), QStringLiteral("review_order"), reviewOrder));
        controller()->start(VokLearnController::LearnNew, m_book, 0, -100, 150, 0);
        QCOMPARE(controller()->count(), 100);
        QCOMPARE(controller()->itemAt(0).question, first);
    }

    void levelRule_data()
    {
        QTest::addColumn<int>("startLevel");
        QTest::addColumn<QList<int>>("script");
        QTest::addColumn<int>("markedRank");
        QTest::addColumn<QString>("expect");
        // "up": one upgrade step, "down": one downgrade step (at least 1),
        // "stays": no row change, a number: that level.
        QTest::newRow("failed new item ends at level 1") << 0 << QList<int>{0} << -1 << "1";
        QTest::newRow("known new item climbs one step") << 0 << QList<int>{1} << -1 << "up";
        QTest::newRow("forgotten level 2 never below 1") << 2 << QList<int>{0} << -1 << "down";
        QTest::newRow("level 14 stops at 15") << 14 << QList<int>{1} << -1 << "15";
        QTest::newRow("level 15 known keeps 15") << 15 << QList<int>{1} << -1 << "15";
        QTest::newRow("marked rank sets its lowest level") << 3 << QList<int>{2} << 4 << "rank";
        QTest::newRow("result 2 without a mark writes nothing") << 3 << QList<int>{2} << -1 << "stays";
    }
    void levelRule()
    {
        QFETCH(int, startLevel);
        QFETCH(QList<int>, script);
        QFETCH(int, markedRank);
        QFETCH(QString, expect);
        if (startLevel > 0)
            addDueMem(1, startLevel);
        const int mode = startLevel > 0 ? VokLearnController::Review : VokLearnController::LearnNew;
        controller()->start(mode, m_book, 0, -100, 1, startLevel > 0 ? 1 : 0);
        QVERIFY(controller()->count() >= 1);
        QVERIFY(controller()->next());
        QCOMPARE(controller()->currentItem().ref_id, refId(1));
        if (markedRank >= 0)
            controller()->setMarkedLevel(markedRank);
        for (int result : script)
            controller()->answer(result, 4);
        controller()->finishPage();
        waitForWriter();

        VokKbases* kbases = VokKbases::instance();
        int expected = -1;
        if (expect == "up")
            expected = startLevel + kbases->upgradeStep(1, startLevel);
        else if (expect == "down")
            expected = qMax(1, startLevel - kbases->downgradeStep(1, startLevel));
        else if (expect == "rank")
            expected = kbases->rankMinLevel(1, markedRank);
        else if (expect == "stays")
            expected = startLevel;
        else
            expected = expect.toInt();
        QCOMPARE(memValue(1, "level").toInt(), expected);
        if (expect == "stays")
            QCOMPARE(memValue(1, "sync").toInt(), 0);
    }

    void failedItemsCountFailuresAndComeBackSoon()
    {
        controller()->start(VokLearnController::LearnNew, m_book, 0, -100, 3, 0);
        QCOMPARE(controller()->count(), 3);
        QVERIFY(controller()->next());
        const QString failedRef = controller()->currentItem().ref_id;
        controller()->answer(0, 5);
        // Everything else known; the failed item is given up at page end.
        while (controller()->next() && controller()->currentItem().ref_id != failedRef)
            controller()->answer(1, 5);
        controller()->finishPage();
        waitForWriter();
        const int item = failedRef.right(6).toInt();
        QCOMPARE(memValue(item, "level").toInt(), 1);
        QCOMPARE(memValue(item, "failed").toInt(), 1);
        const uint now = uint(m_clock->utcNow().toSecsSinceEpoch());
        QVERIFY(memValue(item, "nrt").toUInt() <= now + 2 * 7200);
    }

    void reviewModeTakesDueItems()
    {
        for (int i = 1; i <= 12; ++i)
            addDueMem(i, 3);
        controller()->start(VokLearnController::Review, m_book, 0, -100, 0, 12);
        QCOMPARE(controller()->total(), 12);
        QCOMPARE(controller()->count(), 12);
        for (int i = 0; i < controller()->count(); ++i)
            QVERIFY(controller()->itemAt(i).mem.id > 0);
        QVERIFY(!controller()->hasMore());
    }

    void mixedModeAlternatesNewAndReview()
    {
        for (int i = 140; i <= 147; ++i)
            addDueMem(i, 3);
        controller()->start(VokLearnController::Mixed, m_book, 0, -100, 3, 8);
        QCOMPARE(controller()->total(), 11);
        QString pattern;
        for (int i = 0; i < controller()->count(); ++i)
            pattern += controller()->itemAt(i).mem.id > 0 ? 'R' : 'N';
        QCOMPARE(pattern, QStringLiteral("NRNRNRRRRRR"));
    }

    void reviewWithoutBookWalksTheKbases()
    {
        for (int i = 1; i <= 5; ++i)
            addDueMem(i, 3);
        controller()->setKbaseIds({7, 1});
        controller()->start(VokLearnController::Review, QString(), 0, -100, 0, 5);
        QCOMPARE(controller()->pageSize(), 20);
        QCOMPARE(controller()->count(), 5);
        QCOMPARE(controller()->itemAt(0).kbiid, 1);
        controller()->setKbaseIds({});
    }

    void distractorsShareNothingWithTheItem()
    {
        const QString book = QStringLiteral("5b00000000000000000000b2");
        QList<FixtureItem> items;
        const QStringList answers{"cat", "same", "same", "dog", "bird", "fish"};
        for (int i = 0; i < answers.size(); ++i) {
            FixtureItem item(QStringLiteral("q%1").arg(i), answers.at(i));
            item.refId = QStringLiteral("5d00000000000000000000%1").arg(i, 2, 10, QLatin1Char('0'));
            item.ord = i + 1;
            items << item;
        }
        m_fixture->makePack(3, book, items);
        m_fixture->addBook(book, "Small book", 3);
        controller()->start(VokLearnController::LearnNew, book, 0, -100, 6, 0);
        QCOMPARE(controller()->count(), 6);
        QVERIFY(controller()->setCurrentIndex(1));
        for (int round = 0; round < 20; ++round) {
            const QVector<VokKrecord> picked = controller()->interferents(3);
            QCOMPARE(picked.size(), 3);
            QSet<QString> seen;
            for (const VokKrecord& item : picked) {
                QVERIFY2(item.answer != "same", "no distractor shares the item's meaning");
                QVERIFY(!seen.contains(item.ref_id));
                seen.insert(item.ref_id);
            }
        }
        // A pool that is not larger than the request gives nothing.
        QVERIFY(controller()->interferents(6).isEmpty());
    }

    // An answer of many meanings: a distractor never carries any of them,
    // however the meanings would be drawn (a draw of a few of them let a
    // second right answer onto the card).
    void distractorsShareNoneOfManyMeanings()
    {
        const QString book = QStringLiteral("5b00000000000000000000b3");
        QList<FixtureItem> items;
        QStringList answers{"one; two; three; four; five; six; seven"};
        for (const QString meaning : {"one", "two", "three", "four", "five", "six", "seven"})
            answers << meaning;
        for (int i = 0; i < 6; ++i)
            answers << QStringLiteral("other %1").arg(i);
        for (int i = 0; i < answers.size(); ++i) {
            FixtureItem item(QStringLiteral("q%1").arg(i), answers.at(i));
            item.refId = QStringLiteral("5d00000000000000000001%1").arg(i, 2, 10, QLatin1Char('0'));
            item.ord = i + 1;
            items << item;
        }
        m_fixture->makePack(4, book, items);
        m_fixture->addBook(book, "Many meanings", 4);
        controller()->start(VokLearnController::LearnNew, book, 0, -100, answers.size(), 0);
        QVERIFY(controller()->setCurrentIndex(0));
        for (int round = 0; round < 60; ++round) {
            // The meanings were drawn with the clock's milliseconds.
            m_clock->advanceMsecs(17);
            for (const VokKrecord& item : controller()->interferents(3))
                QVERIFY2(item.answer.startsWith("other"), qPrintable("a right meaning as distractor: " + item.answer));
        }
    }

    void allModePagesTheWholeBook()
    {
        controller()->start(VokLearnController::All, m_book, 0, -100, 150, 0);
        QCOMPARE(controller()->total(), controller()->book().itemCount(false));
        QCOMPARE(controller()->count(), 100);
        QVERIFY(controller()->hasMore());
        controller()->nextPage();
        QCOMPARE(controller()->count(), 50);
        QVERIFY(!controller()->hasMore());
    }

    // The study options start a book's study with the new items of its
    // first page as the wanted number; "continue" after a page goes on with
    // the same study. All items: the rest of the same book, whose size the
    // page shows from the start; new items: ten more.
    void continuingAfterAPageKeepsTheStudysSize_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("firstTotal");
        QTest::addColumn<int>("secondPage");
        QTest::addColumn<int>("secondTotal");
        QTest::newRow("all items") << int(VokLearnController::All) << 150 << 50 << 150;
        QTest::newRow("new items") << int(VokLearnController::LearnNew) << 10 << 10 << 20;
    }
    void continuingAfterAPageKeepsTheStudysSize()
    {
        QFETCH(int, mode);
        QFETCH(int, firstTotal);
        QFETCH(int, secondPage);
        QFETCH(int, secondTotal);
        QSignalSpy learned(controller(), &VokLearnController::allLearned);
        controller()->start(mode, m_book, 0, -100, 10, 0);
        QCOMPARE(controller()->total(), firstTotal);
        const int firstPage = controller()->count();
        answerAll(1);
        QCOMPARE(learned.count(), 1);

        controller()->nextPage();
        QCOMPARE(controller()->count(), secondPage);
        QCOMPARE(controller()->total(), secondTotal);
        QCOMPARE(controller()->learnedCount(), firstPage);
        QCOMPARE(controller()->remainingCount(), secondTotal - firstPage);
        answerAll(1);
        QCOMPARE(learned.count(), 2);
        QCOMPARE(controller()->learnedCount(), secondTotal);
        QCOMPARE(controller()->remainingCount(), 0);
    }

    void removedItemsStayOutOfLaterPages()
    {
        for (int i = 1; i <= 6; ++i)
            addDueMem(i, 3);
        controller()->start(VokLearnController::Review, m_book, 0, -100, 0, 6);
        QVERIFY(controller()->next());
        const int removedId = controller()->currentItem().id;
        controller()->answer(-1, 1);
        QCOMPARE(controller()->excludedIds().size(), size_t(1));
        controller()->nextPage();
        QCOMPARE(controller()->count(), 5);
        for (int i = 0; i < controller()->count(); ++i)
            QVERIFY(controller()->itemAt(i).id != removedId);
    }

    void writerGetsOnlyAnsweredItems()
    {
        controller()->start(VokLearnController::LearnNew, m_book, 0, -100, 10, 0);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(controller()->next());
            controller()->answer(1, 3);
        }
        controller()->finishPage();
        // A second finish of the same page writes nothing twice.
        controller()->finishPage();
        waitForWriter();
        QCOMPARE(memCount(), 4);
        const QVariant time = m_fixture->scalar(m_fixture->userFile(),
                                                "select time from allmemstats where uid = ?", {uid()});
        QCOMPARE(time.toInt(), 4 * 3);
        const QVariant learnedNew = m_fixture->scalar(m_fixture->userFile(),
                                                      "select new from allmemstats where uid = ?", {uid()});
        QCOMPARE(learnedNew.toInt(), 4);
    }

    // After every answer the journal holds each answered item as a page end
    // at that moment writes it: a failed item given up at its downgraded
    // level, an item skipped after a failure not at all, a passed item that
    // is failed in revision and skipped with its pass. Steps are "item:answer"
    // with K(nown), F(orget), S(kip) and R(ank 3).
    void journalHoldsWhatAPageEndWrites_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("don't know") << QStringList{"0:F", "1:F", "1:F"};
        QTest::newRow("known once after a failure") << QStringList{"0:F", "0:K"};
        QTest::newRow("skip after a failure") << QStringList{"0:F", "0:S", "1:F"};
        QTest::newRow("pass, failed revision, skip") << QStringList{"0:K", "0:F", "0:S"};
        QTest::newRow("rank after a failure") << QStringList{"0:F", "0:R", "1:K"};
        QTest::newRow("fresh item skipped") << QStringList{"0:S", "1:K"};
    }
    void journalHoldsWhatAPageEndWrites()
    {
        QFETCH(QStringList, steps);
        // A third item due keeps the page open: nothing ends it and writes
        // it before the journal is read.
        addDueMem(1, 6);
        addDueMem(2, 6);
        addDueMem(3, 6);
        VokLearnController* c = controller();
        c->start(VokLearnController::Review, m_book, 0, -100, 3, 3);
        QCOMPARE(c->count(), 3);
        for (const QString& step : qAsConst(steps)) {
            QVERIFY(c->setCurrentIndex(step.section(':', 0, 0).toInt()));
            const QString result = step.section(':', 1);
            if (result == "R")
                c->setMarkedLevel(3);
            c->answer(result == "K" ? 1 : result == "F" ? 0 : result == "S" ? -1 : 2, 2);
            m_clock->advanceSecs(2);
        }
        QTRY_VERIFY(VokMemSave::instance()->isIdle());
        QMap<int, QVariant> journal;
        QMap<int, VokLearnEntry> expected;
        for (int i = 0; i < c->count(); ++i) {
            journal[i] =
                m_fixture->scalar(m_fixture->userFile(),
                                  "select new_level from learn_journal where page = ? and item = ?", {c->pageId(), i});
            expected[i] = c->entryIfFinishedNow(i);
        }

        c->finishPage();
        for (int i = 0; i < c->count(); ++i) {
            const VokLearnEntry& written = c->algorithm().entry(i);
            const bool writes = written.answeredAt != 0 && written.newLevel >= -1;
            QVERIFY2(journal.value(i).isValid() == writes, qPrintable(QString("item %1: journal %2, written %3 at %4")
                                                                          .arg(i)
                                                                          .arg(journal.value(i).toString())
                                                                          .arg(written.newLevel)
                                                                          .arg(written.answeredAt)));
            if (writes)
                QCOMPARE(journal.value(i).toInt(), written.newLevel);
            // The engine's own answer agrees field by field.
            const VokLearnEntry kept = expected.value(i);
            QCOMPARE(kept.newLevel, written.newLevel);
            QCOMPARE(kept.oldLevel, written.oldLevel);
            QCOMPARE(kept.stage, written.stage);
            QCOMPARE(kept.due, written.due);
            QCOMPARE(kept.failCount, written.failCount);
            QCOMPARE(kept.kbiid, written.kbiid);
        }
    }

    // Studies of several pages answered by a seeded script of Known, Forget,
    // Skip, rank marks on one and on several items, with the clock stepping:
    // every item of every page is shown, every page ends by itself once its
    // items are passed or removed, no index outside the page is reported, a
    // skipped item is kept out by its own id, and the mems rows are the
    // results of the answers.
    void seededScriptsOverSeveralPages_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("mode");
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {11u, 23u, 37u}) {
            QTest::addRow("pages of 20, all items, seed %u", seed) << 20 << int(VokLearnController::All) << seed;
            QTest::addRow("pages of 100, new items, seed %u", seed)
                << 100 << int(VokLearnController::LearnNew) << seed;
        }
    }
    void seededScriptsOverSeveralPages()
    {
        QFETCH(int, pageSize);
        QFETCH(int, mode);
        QFETCH(quint32, seed);
        QString book = m_book;
        int itemCount = 150;
        if (pageSize == 20) {
            // A kbase of kind 1 pages by 20.
            m_fixture->addKbase(5, 1, 2);
            book = QStringLiteral("5b00000000000000000000b5");
            itemCount = 47;
            QList<FixtureItem> items;
            for (int i = 1; i <= itemCount; ++i) {
                FixtureItem item(QStringLiteral("line%1").arg(i), QStringLiteral("meaning %1").arg(i));
                item.refId = QStringLiteral("5c00000000000000005e%1").arg(i, 4, 10, QLatin1Char('0'));
                item.ord = i;
                items << item;
            }
            m_fixture->makePack(5, book, items, 5);
            m_fixture->addBook(book, "Kind 1 book", 5, 5);
        }
        VokLearnController* c = controller();
        QRandomGenerator random(seed);
        QSet<QString> problems;
        auto inPage = [c, &problems](const char* what, int index) {
            if (index < 0 || index >= c->count())
                problems << QString("%1 %2 outside a page of %3").arg(what).arg(index).arg(c->count());
        };
        int pageCount = 0;
        int pages = 0;
        QSet<int> shown;
        auto checkPageShown = [&] {
            if (pageCount > 0 && shown.size() != pageCount)
                problems << QString("page %1 showed %2 of its %3 items").arg(pages).arg(shown.size()).arg(pageCount);
        };
        QMap<QString, int> lastLevel;
        QObject guard;
        connect(c, &VokLearnController::dataReset, &guard, [&] {
            checkPageShown();
            ++pages;
            pageCount = c->count();
            shown.clear();
        });
        connect(c, &VokLearnController::showKrecord, &guard, [&](int first, int count) {
            for (int i = first; i < first + count; ++i)
                inPage("handed out", i);
        });
        connect(c, &VokLearnController::removeKrecord, &guard, [&](int index) { inPage("removed", index); });
        connect(c, &VokLearnController::passed, &guard, [&](uint index, int) {
            inPage("passed", int(index));
            if (int(index) < c->count())
                lastLevel[c->itemAt(int(index)).ref_id] = c->algorithm().entry(int(index)).newLevel;
        });
        QSignalSpy learned(c, &VokLearnController::allLearned);
        std::vector<int> skippedIds;
        const QList<int> ranks{1, 3, 4};

        c->start(mode, book, 0, -100, itemCount, 0);
        QCOMPARE(c->pageSize(), pageSize);
        int steps = 0;
        while (learned.isEmpty() && steps++ < 20 * itemCount && c->next()) {
            const int current = c->currentIndex();
            inPage("shown", current);
            shown.insert(current);
            const int roll = int(random.bounded(100));
            if (roll < 50) {
                c->answer(1, 2);
            } else if (roll < 70) {
                c->answer(0, 2);
            } else if (roll < 78) {
                skippedIds.push_back(c->currentItem().id);
                c->answer(-1, 0);
            } else if (roll < 90) {
                c->setMarkedLevel(ranks.at(int(random.bounded(ranks.size()))));
                c->answer(2, 1);
            } else {
                // A rank marked on several items of the group: the last
                // answer may end the page. Marked in the word cloud: the
                // user saw them there.
                const int rank = ranks.at(int(random.bounded(ranks.size())));
                VokTest::markRankOnGroup(c, rank, [&shown](int item) { shown.insert(item); });
            }
            m_clock->advanceSecs(3 + int(random.bounded(12)));
        }
        QVERIFY2(!learned.isEmpty(), qPrintable(QString("the study did not end after %1 steps").arg(steps)));
        checkPageShown();
        QVERIFY2(problems.isEmpty(), qPrintable(QStringList(problems.values()).join("; ")));
        QVERIFY(pages >= 2);
        // Only the skipped items are kept out, each by its own id.
        std::vector<int> excluded = c->excludedIds();
        std::sort(excluded.begin(), excluded.end());
        std::sort(skippedIds.begin(), skippedIds.end());
        skippedIds.erase(std::unique(skippedIds.begin(), skippedIds.end()), skippedIds.end());
        QCOMPARE(excluded, skippedIds);

        c->finishPage();
        waitForWriter();
        QCOMPARE(memCount(), lastLevel.size());
        for (auto it = lastLevel.constBegin(); it != lastLevel.constEnd(); ++it) {
            const QVariant level = m_fixture->scalar(m_fixture->userFile(),
                                                     "select level from mems where uid = ? and krid = ?",
                                                     {uid(), it.key()});
            QVERIFY2(level.isValid() && level.toInt() == it.value(),
                     qPrintable(QString("%1: level %2, answered %3").arg(it.key(), level.toString()).arg(it.value())));
        }
    }

    // A review of twenty due items: ten are answered, then pages of the
    // user's file go bad under the session, and ten more are answered. The
    // page's write meets the damage; the file is kept aside and renewed in
    // place, and the page, written again (at once, or at the OK of the box
    // that said it was not saved), puts all twenty answers into the new
    // file. The items
    // still carry the mem ids of the old file, which in the new one name the
    // rows just made for other items of the page: none of them is trusted.
    void everyAnswerOfAPageReachesAFileRenewedUnderIt()
    {
        const uint now = uint(m_clock->utcNow().toSecsSinceEpoch());
        // The page comes latest answer first, and the rows were made in the
        // order the items were first learned.
        for (int i = 1; i <= 20; ++i) {
            VokTest::FixtureMem mem;
            mem.uid = uid();
            mem.krid = refId(i);
            mem.level = 3;
            mem.bkid = m_book;
            mem.krid1 = m_fixture->scalar(m_pack, "select _id from krecords where ref_id = ?", {refId(i)}).toString();
            mem.bkid1 = m_book;
            mem.ts = now - 86400 * 3 + uint(i);
            mem.nrt = now - 60;
            mem.sync = 1;
            m_fixture->addMemRow(mem);
        }
        VokDatabase* database = VokDatabase::instance();
        database->startWholeChecks();
        QSignalSpy renewed(database, &VokDatabase::fileRenewed);
        VokMemSave* writer = VokMemSave::instance();
        QSignalSpy notSaved(writer, &VokMemSave::saveFailed);
        controller()->start(VokLearnController::Review, m_book, 0, -100, 0, 20);
        QCOMPARE(controller()->count(), 20);
        for (int i = 0; i < 10; ++i) {
            QVERIFY(controller()->next());
            controller()->answer(VokLearnAlgorithm::Known, 2);
            m_clock->advanceSecs(3);
        }
        QTRY_VERIFY(writer->isIdle());

        const QString file = m_fixture->userFile();
        overwriteMemsRoots();
        QCOMPARE(answerAll(VokLearnAlgorithm::Known), 10);
        QTRY_COMPARE_WITH_TIMEOUT(renewed.count(), 1, 30000);
        QCOMPARE(renewed.first().at(0).toString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!writer->isBusy(), 30000);
        // Unless the renewal came between the writer's attempts, the page
        // waits for the OK of the box that said it was not saved.
        QCOMPARE(writer->pendingPages(), notSaved.isEmpty() ? 0 : 1);
        writer->retry();
        QTRY_VERIFY_WITH_TIMEOUT(writer->isIdle(), 30000);
        QCOMPARE(memCount(), 20);
        const int level = 3 + VokKbases::instance()->upgradeStep(1, 3);
        const QString answered = "select count(*) from mems where uid = ? and level = ? and ts > ?";
        QCOMPARE(m_fixture->scalar(file, answered, {uid(), level, now - 1}).toInt(), 20);
    }

    // A page written before the damage lost its rows with the damaged
    // pages, and the kept copy cannot read them: this run still has them,
    // and writes them again into the new file with the page that met the
    // damage.
    void aPageWrittenBeforeTheDamageReachesTheNewFile()
    {
        VokDatabase* database = VokDatabase::instance();
        database->startWholeChecks();
        QSignalSpy renewed(database, &VokDatabase::fileRenewed);
        VokMemSave* writer = VokMemSave::instance();
        // As the program joins them.
        const QMetaObject::Connection takeKept =
            connect(database, &VokDatabase::fileRenewed, writer, [this, writer](const QString& name, const QString& kept) {
                if (name.isEmpty())
                    writer->takeKeptCopy(uid(), kept);
            });
        auto disconnect = qScopeGuard([takeKept] { QObject::disconnect(takeKept); });
        controller()->start(VokLearnController::LearnNew, m_book, 0, -100, 10, 0);
        QCOMPARE(answerAll(VokLearnAlgorithm::Known), 10);
        QTRY_VERIFY_WITH_TIMEOUT(writer->isIdle(), 30000);
        QCOMPARE(memCount(), 10);

        overwriteMemsRoots();
        controller()->nextPage();
        // Each item of the second page is forgotten once, then known.
        QSignalSpy learned(controller(), &VokLearnController::allLearned);
        QSet<QString> forgotten;
        for (int steps = 0; learned.isEmpty() && steps < 100 && controller()->next(); ++steps) {
            const QString ref = controller()->currentItem().ref_id;
            const bool forget = !forgotten.contains(ref);
            forgotten.insert(ref);
            controller()->answer(forget ? VokLearnAlgorithm::Forgotten : VokLearnAlgorithm::Known, 2);
            m_clock->advanceSecs(3);
        }
        QCOMPARE(forgotten.size(), 10);
        QTRY_COMPARE_WITH_TIMEOUT(renewed.count(), 1, 30000);
        // A page that waits for the OK of the box that said it was not
        // saved goes with the OK, or with the kept copy's work queued after
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!writer->isBusy(), 30000);
        writer->retry();
        QTRY_VERIFY_WITH_TIMEOUT(writer->isIdle(), 30000);
        QCOMPARE(memCount(), 20);
        // Each answer counted once: a page written into the new file is not
        // written over itself again.
        const QString failed = "select count(*) from mems where uid = ? and failed = ?";
        QCOMPARE(m_fixture->scalar(m_fixture->userFile(), failed, {uid(), 0}).toInt(), 10);
        QCOMPARE(m_fixture->scalar(m_fixture->userFile(), failed, {uid(), 1}).toInt(), 10);
    }

    // A whole session by script with the clock running: levels, next review
    // times inside the spread of the interval, failure counters, statistics.
    void endToEndSession()
    {
        controller()->start(VokLearnController::LearnNew, m_book, 0, -100, 20, 0);
        QCOMPARE(controller()->count(), 20);
        QMap<QString, int> failures;
        QMap<QString, int> rightInARow;
        int steps = 0;
        QSignalSpy learned(controller(), &VokLearnController::allLearned);
        while (learned.isEmpty() && steps++ < 1000 && controller()->next()) {
            const QString ref = controller()->currentItem().ref_id;
            // Every third item is forgotten the first time it is shown.
            const int n = ref.right(6).toInt();
            const bool forget = n % 3 == 0 && failures.value(ref) == 0;
            if (forget)
                failures[ref] += 1;
            controller()->answer(forget ? 0 : 1, 6);
            m_clock->advanceSecs(7);
        }
        QCOMPARE(learned.count(), 1);
        controller()->finishPage();
        waitForWriter();
        QCOMPARE(memCount(), 20);

        VokKbases* kbases = VokKbases::instance();
        for (int n = 1; n <= 20; ++n) {
            const int level = memValue(n, "level").toInt();
            const uint ts = memValue(n, "ts").toUInt();
            const uint nrt = memValue(n, "nrt").toUInt();
            if (n % 3 == 0) {
                QCOMPARE(level, 1);
                QCOMPARE(memValue(n, "failed").toInt(), 1);
            } else {
                QCOMPARE(level, kbases->upgradeStep(1, 0));
                QCOMPARE(memValue(n, "failed").toInt(), 0);
                const int interval = kbases->reviewInterval(1, level);
                QVERIFY2(nrt >= ts + uint(interval * 80 / 100) && nrt <= ts + uint(interval * 120 / 100),
                         qPrintable(QString("item %1: ts %2 nrt %3 interval %4").arg(n).arg(ts).arg(nrt).arg(interval)));
            }
        }
        const int learnedNew = m_fixture->scalar(m_fixture->userFile(),
                                                 "select new from allmemstats where uid = ?", {uid()}).toInt();
        QCOMPARE(learnedNew, 20);
        const int dailyRows = m_fixture->scalar(m_fixture->userFile(),
                                                "select count(*) from dailymemstats where uid = ?", {uid()}).toInt();
        QVERIFY(dailyRows >= 1);
    }
};

VOK_TEST_MAIN_CORE(TestVokLearnController)
#include "tst_voklearncontroller.moc"
