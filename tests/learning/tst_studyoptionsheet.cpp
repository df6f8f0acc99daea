/*
 * Checks the study option dialog against a 25-item fixture book on a fake clock. Tests add mems
 * rows where they need learnt items, then call setup, which takes the counts and either shows the
 * dialog or emits a choice at once; labels, enabled codes and recorded signals are compared after
 * that. The dialog comes from instance(), and init does not reset its static settings, so a test
 * that changes them puts them back. Signal spies are made before setup, because setup itself can
 * emit.
 */
#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "fakeclock.h"
#include "learnfixture.h"
#include "studyoptionsheet.h"
#include "tovmessagebox.h"
#include "vokkrecords.h"
#include "vokmem.h"

using VokTest::DataFixture;

// The study option dialog: which options a study offers, the counts they
// show, what a choice emits, and the choice made at once when only one
// option has items.
class TestStudyOptionSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // Made after m_clock in init and released before it in cleanup, so the fake time covers the
    // fixture's whole life.
    std::unique_ptr<DataFixture> m_fixture;
    const QString m_book = QStringLiteral("5b00000000000000000000c1");
    QString m_pack;

    StudyOptionSheet* sheet() { return StudyOptionSheet::instance(); }
    QString text(int code) { return sheet()->button(code)->text(); }

    // Gives one item of the book a mems row, last answered a day ago by the fake clock. Call it
    // before setup, so that the counts taken there include the row.
    void addMem(int item, int level, bool due)
    {
        VokTest::FixtureMem mem;
        mem.uid = DataFixture::defaultUid();
        mem.krid = VokTest::learnRefId(item);
        mem.level = level;
        mem.bkid = m_book;
        mem.ts = uint(m_clock->utcNow().toSecsSinceEpoch()) - 86400;
        // The int -60 converts to unsigned and the sum wraps modulo 2^32, so a due row lands one
        // minute before now: 1000 would become 940. A row that is not due lies 30 days, or 2592000
        // seconds, ahead.
        mem.nrt = uint(m_clock->utcNow().toSecsSinceEpoch()) + (due ? -60 : 86400 * 30);
        m_fixture->addMemRow(mem);
    }
    void closeMessageBoxes()
    {
        for (TovMessageBox* box : VokTest::visibleWindows<TovMessageBox>())
            box->close();
        // Lets events queued by the closing run while the fixture still exists.
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        m_clock.reset(new FakeClock);
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 1, 1);
        // The counts expected below start from these 25 items: with three mems rows, 22 are left
        // as new.
        m_pack = VokTest::makeLearnBook(*m_fixture, m_book, 25);
    }
    void cleanup()
    {
        // A check that fails halfway can leave a message box open, so boxes are closed before the
        // data goes.
        closeMessageBoxes();
        m_fixture.reset();
        m_clock.reset();
    }

    // Counts that take longer than the dialog waits: it shows at once, the
    // options that show a count wait for it, and they fill in (and can be
    // chosen) when the learn loader answers; counts kept then need no wait.
    void countsStillBeingReadFillInWhenTheyCome()
    {
        addMem(1, 3, true);
        addMem(2, 5, false);
        // With both settings at 0 the small fixture book takes the path of a large one, and setup
        // may not hold the dialog back for its counts.
        StudyOptionSheet::setLargeBookItems(0);
        StudyOptionSheet::setCountsWait(0);
        sheet()->setup(m_book, 1, -100, 0, false);
        // Shown without waiting (the loader may answer while it shows).
        QVERIFY(sheet()->isVisible());
        // "All items" can be chosen from the start, unlike the options that wait for the loader's
        // answer.
        QVERIFY(sheet()->button(StudyOptionSheet::All)->isEnabled());
        // Runs the event loop until the loader has answered. Review is then checked without a
        // wait, as both counts arrive together.
        QTRY_VERIFY(sheet()->button(StudyOptionSheet::LearnNew)->isEnabled());
        QVERIFY(sheet()->button(StudyOptionSheet::Review)->isEnabled());
        // Two of the 25 items have rows, which leaves 23 new; only item 1 is past its review time,
        // so one is due.
        QVERIFY2(text(StudyOptionSheet::LearnNew).contains("(23)"), qPrintable(text(StudyOptionSheet::LearnNew)));
        QVERIFY2(text(StudyOptionSheet::Review).contains("(1)"), qPrintable(text(StudyOptionSheet::Review)));
        QCOMPARE(sheet()->newCount(), 23);
        sheet()->hide();
        // The wait is still 0 here, so a button enabled right after setup shows that the kept
        // counts were used.
        sheet()->setup(m_book, 1, -100, 0, false);
        QVERIFY(sheet()->button(StudyOptionSheet::LearnNew)->isEnabled());
        QCOMPARE(sheet()->reviewCount(), 1);
        // Static settings outlive this test; without this the later tests would not find their
        // counts ready after setup.
        StudyOptionSheet::setCountsWait(-1);
        StudyOptionSheet::setLargeBookItems(-1);
    }

    // Codes as the buttons show them: 0 new items, 1 review, 2 new and review, 3 all items, 6
    // learned items in play. The selector is a filter (-100 none, -101 new, -102 learnt, -2
    // difficult) or a rank from 0 up. Rows differing in one column show what that column decides:
    // without a book, rank 4 still offers review and rank 5 does not.
    void offeredCodes_data()
    {
        QTest::addColumn<bool>("noBook");
        QTest::addColumn<bool>("play");
        QTest::addColumn<int>("selector");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("kbase, no filter: only all items") << true << false << -100 << QList<int>{3};
        QTest::newRow("kbase, learnt items: all and review") << true << false << -102 << QList<int>{3, 1};
        QTest::newRow("kbase, difficult: all and review") << true << false << -2 << QList<int>{3, 1};
        QTest::newRow("kbase, rank 4: all and review") << true << false << 4 << QList<int>{3, 1};
        QTest::newRow("kbase, rank 5: only all") << true << false << 5 << QList<int>{3};
        QTest::newRow("kbase, play") << true << true << -102 << QList<int>{3};
        QTest::newRow("book, new items") << false << false << -101 << QList<int>{0};
        QTest::newRow("book, level 0") << false << false << 0 << QList<int>{0};
        QTest::newRow("book, no filter: four options") << false << false << -100 << QList<int>{3, 1, 0, 2};
        QTest::newRow("book, rank 1") << false << false << 1 << QList<int>{3, 1};
        QTest::newRow("book, learnt items: only all") << false << false << -102 << QList<int>{3};
        QTest::newRow("book, play, no filter") << false << true << -100 << QList<int>{3, 6, 0};
        QTest::newRow("book, play, rank") << false << true << 3 << QList<int>{3};
    }
    void offeredCodes()
    {
        QFETCH(bool, noBook);
        QFETCH(bool, play);
        QFETCH(int, selector);
        QFETCH(QList<int>, codes);
        // The lists are compared in order, so a change in the order of the options fails here too.
        // No mems rows are needed, since the result depends on the three arguments alone.
        QCOMPARE(StudyOptionSheet::modeList(noBook, play, selector), codes);
    }

    // 25 new items, 2 due and 1 learnt not due: every count on its button,
    // and a choice asks for at most 10 new items.
    void bookCountsAndChoice()
    {
        addMem(1, 3, true);
        addMem(2, 5, true);
        addMem(3, 5, false);
        QSignalSpy learn(sheet(), &StudyOptionSheet::learn);
        QSignalSpy cancel(sheet(), &StudyOptionSheet::cancelLearn);
        sheet()->setup(m_book, 1, -100, 0, false);
        QVERIFY2(sheet()->isVisible(), "several options have items: the dialog shows");
        QCOMPARE(sheet()->newCount(), 22);
        QCOMPARE(sheet()->reviewCount(), 2);
        QCOMPARE(sheet()->count(), 25);
        QCOMPARE(text(0), QStringLiteral("learn new items(22)"));
        QCOMPARE(text(1), QStringLiteral("review the items (2)"));
        // The mixed option counts min(22, 10) new items plus the 2 due, which gives 12, while "all
        // items" keeps the full 25.
        QCOMPARE(text(2), QStringLiteral("learn new and review(12)"));
        QCOMPARE(text(3), QStringLiteral("learn all items(25)"));
        QVERIFY(sheet()->button(0)->isVisibleTo(sheet()));
        // Button 6 exists outside play too and is only hidden. isVisibleTo asks about the button
        // itself, relative to the dialog.
        QVERIFY(!sheet()->button(6)->isVisibleTo(sheet()));

        sheet()->button(0)->click();
        QCOMPARE(learn.count(), 1);
        const QList<QVariant> args = learn.takeFirst();
        QCOMPARE(args.at(0).toInt(), 0);
        QCOMPARE(args.at(1).toString(), m_book);
        QCOMPARE(args.at(2).toInt(), 1);
        // The selector given to setup comes back unchanged for this choice; emitChoice sends -101
        // for the same code.
        QCOMPARE(args.at(3).toInt(), -100);
        // Argument 4 is the number of new items asked for, 22 cut to 10. Argument 5 carries the
        // due count even though new items were chosen.
        QCOMPARE(args.at(4).toInt(), 10);
        QCOMPARE(args.at(5).toInt(), 2);
        QVERIFY2(!sheet()->isVisible(), "a valid choice closes the dialog");
        QCOMPARE(cancel.count(), 0);
    }

    // The options count again what changed since they last showed: an item
    // marked from a list, and the moment it falls due.
    void theOptionsCountWhatChangedSinceTheyShowed()
    {
        sheet()->setup(m_book, 1, -100, 0, false);
        QCOMPARE(sheet()->newCount(), 25);
        QCOMPARE(sheet()->reviewCount(), 0);
        sheet()->hide();

        QVector<VokKrecord> items;
        QCOMPARE(VokKrecords::instance()->getKrecords(m_book, items, 0, 1, true, true, VokSqlCondition(), QString()),
                 1);
        // Level 3 is written past the dialog, so the next setup has to notice by itself that its
        // earlier counts are out of date.
        QVERIFY(VokMem::instance()->setLevel(items.first(), 3, items.first().mem.level) >= 0);
        sheet()->setup(m_book, 1, -100, 0, false);
        QCOMPARE(sheet()->newCount(), 24);
        QCOMPARE(sheet()->reviewCount(), 0);
        sheet()->hide();

        // The query names no item because setLevel made the only row in the table.
        const uint due = m_fixture->scalar(m_fixture->userFile(), "select nrt from mems").toUInt();
        // The item must still lie ahead; otherwise moving the clock would prove nothing.
        QVERIFY(due > m_clock->utcNow().toSecsSinceEpoch());
        // The clock stops exactly on the review time, so an item counts as due from that second
        // on. Nothing is written in between: time alone has to change the count.
        m_clock->set(QDateTime::fromSecsSinceEpoch(due, Qt::UTC));
        sheet()->setup(m_book, 1, -100, 0, false);
        QCOMPARE(sheet()->newCount(), 24);
        QCOMPARE(sheet()->reviewCount(), 1);
        QCOMPARE(text(StudyOptionSheet::Review), QStringLiteral("review the items (1)"));
    }

    // "Learn new and review" shows what it asks: the new items of one study
    // (at most 10) and every item due.
    void mixedOptionCountsWhatItAsks_data()
    {
        QTest::addColumn<int>("due");
        QTest::addColumn<QString>("label");
        // With no rows all 25 items are new and are cut to 10. With three due, 22 are new, again
        // cut to 10, and 10 + 3 gives 13.
        QTest::newRow("new items only") << 0 << "learn new and review(10)";
        QTest::newRow("new items and three due") << 3 << "learn new and review(13)";
    }
    void mixedOptionCountsWhatItAsks()
    {
        QFETCH(int, due);
        QFETCH(QString, label);
        for (int i = 1; i <= due; ++i)
            addMem(i, 4, true);
        sheet()->setup(m_book, 1, -100, 0, false);
        QCOMPARE(text(2), label);
    }

    // Only new items offered: their count is read, so the option is chosen.
    void onlyNewItemsOfferedStillCounts()
    {
        QSignalSpy learn(sheet(), &StudyOptionSheet::learn);
        // Selector -101 offers code 0 alone, and 25 new items make it choosable, so learn is
        // emitted inside setup and can be checked right after it.
        sheet()->setup(m_book, 1, -101, 0, false);
        QCOMPARE(learn.count(), 1);
        QCOMPARE(learn.first().at(0).toInt(), 0);
        QCOMPARE(learn.first().at(4).toInt(), 10);
        QVERIFY(!sheet()->isVisible());
    }

    // Every item learnt and none due: only "all items" has items, so it is
    // chosen at once without showing the dialog.
    void singleOptionIsChosenAtOnce()
    {
        // Rows for all 25 items, due in 30 days, bring both the new and the due count to 0, so
        // codes 0, 1 and 2 have nothing to offer.
        for (int i = 1; i <= 25; ++i)
            addMem(i, 5, false);
        QSignalSpy learn(sheet(), &StudyOptionSheet::learn);
        sheet()->setup(m_book, 1, -100, 0, false);
        QCOMPARE(sheet()->enabledCodes(), QList<int>{3});
        QCOMPARE(learn.count(), 1);
        QCOMPARE(learn.first().at(0).toInt(), 3);
        QVERIFY(!sheet()->isVisible());
    }

    // With no mems rows nothing is due, yet the review button still takes the click: it opens a
    // message instead of emitting learn. The skipAction property blocks further choices until that
    // message is answered.
    void emptyOptionAsksAndIgnoresClicks()
    {
        QSignalSpy learn(sheet(), &StudyOptionSheet::learn);
        sheet()->setup(m_book, 1, -100, 0, false);
        QVERIFY(sheet()->isVisible());
        sheet()->button(1)->click();
        QCOMPARE(learn.count(), 0);
        QVERIFY(sheet()->property("skipAction").toBool());
        const QList<TovMessageBox*> boxes = VokTest::visibleWindows<TovMessageBox>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->textLabel()->text(), QStringLiteral("no item for learn."));
        // Until the message is answered, even an option with items does nothing.
        sheet()->button(0)->click();
        QCOMPARE(learn.count(), 0);
        boxes.first()->buttonBox()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!sheet()->property("skipAction").toBool());
        // The same click that did nothing before now emits, so it was the open message that held
        // it back and not a lack of items.
        sheet()->button(0)->click();
        QCOMPARE(learn.count(), 1);
    }

    // Without a book and filter only code 3 is offered, so it is chosen inside setup. The 7 passed
    // in is used as the count, with no mems rows behind it.
    void kbaseWithoutBookOffersAllItems()
    {
        QSignalSpy learn(sheet(), &StudyOptionSheet::learn);
        sheet()->setup(QString(), 1, -100, 7, false);
        QCOMPARE(sheet()->enabledCodes(), QList<int>{3});
        QCOMPARE(learn.count(), 1);
        // Without a book the whole count is asked for.
        QCOMPARE(learn.first().at(4).toInt(), 7);
        QCOMPARE(learn.first().at(1).toString(), QString());
    }

    // Without a book the total comes from the caller (3) and the due count from the mems rows (2
    // of 3). Both options have items, so the dialog shows and waits for a click.
    void kbaseReviewCountsDueMems()
    {
        addMem(1, 3, true);
        addMem(2, 3, true);
        addMem(3, 3, false);
        QSignalSpy learn(sheet(), &StudyOptionSheet::learn);
        sheet()->setup(QString(), 1, -102, 3, false);
        QVERIFY(sheet()->isVisible());
        QCOMPARE(text(1), QStringLiteral("review the items to be reviewed(2)"));
        QCOMPARE(text(3), QStringLiteral("review all items(3) of rank"));
        sheet()->button(1)->click();
        QCOMPARE(learn.count(), 1);
        QCOMPARE(learn.first().at(5).toInt(), 2);
    }

    // Play splits the book differently from learning: the 22 items without a row are unlearned,
    // and two of the three rows count as learned. The two parts add up to 24, not to the 25 of
    // "all items".
    void playCountsLearnedAndUnlearned()
    {
        addMem(1, 3, true);
        addMem(2, 0, false);
        addMem(3, -1, false);
        QSignalSpy play(sheet(), &StudyOptionSheet::play);
        sheet()->setup(m_book, 1, -100, 0, true);
        QCOMPARE(text(0), QStringLiteral("play unlearned items(22)"));
        QCOMPARE(text(6), QStringLiteral("play learned items(2)"));
        QCOMPARE(text(3), QStringLiteral("play all items(25)"));
        sheet()->button(6)->click();
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.first().at(0).toInt(), 6);
        // Choosing learned items replaces the -100 given to setup with -102, the selector for
        // learnt items.
        QCOMPARE(play.first().at(3).toInt(), -102);
    }

    void cancelEmitsCancelLearn()
    {
        QSignalSpy cancel(sheet(), &StudyOptionSheet::cancelLearn);
        sheet()->setup(m_book, 1, -100, 0, false);
        sheet()->cancelButton()->click();
        QCOMPARE(cancel.count(), 1);
        QVERIFY(!sheet()->isVisible());
    }

    // Expected values are code, selector, new count and review count. The same 8 lands in the
    // third place for new items and in the fourth for review, with 0 in the other.
    void emitChoiceForCallersThatSkipTheDialog_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("review") << 1 << QList<int>{1, -100, 0, 8};
        QTest::newRow("new") << 0 << QList<int>{0, -101, 8, 0};
    }
    void emitChoiceForCallersThatSkipTheDialog()
    {
        QFETCH(int, code);
        QFETCH(QList<int>, expected);
        QSignalSpy learn(sheet(), &StudyOptionSheet::learn);
        // No setup comes first, so the number sent is the caller's 8 and not a count from the
        // book.
        sheet()->emitChoice(code, 8, m_book, 1);
        QCOMPARE(learn.count(), 1);
        const QList<QVariant> args = learn.first();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<int>{args.at(0).toInt(), args.at(3).toInt(), args.at(4).toInt(), args.at(5).toInt()}),
                 expected);
    }
};

VOK_TEST_MAIN(TestStudyOptionSheet)
#include "tst_studyoptionsheet.moc"
