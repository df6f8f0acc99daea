#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "apppref.h"
#include "cardfixture.h"
#include "choiceview.h"
#include "dictationprompter.h"
#include "dictationquestion.h"
#include "dictdelegate.h"
#include "examchoicequestion.h"
#include "fakeclock.h"
#include "fakesoundplayer.h"
#include "fulldatabase.h"
#include "imageframe.h"
#include "imagepanel.h"
#include "learnfixture.h"
#include "learnheader.h"
#include "learnlabel.h"
#include "learnsheet.h"
#include "mediafixture.h"
#include "picturequestion.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "refusedreads.h"
#include "speaker.h"
#include "statementhold.h"
#include "studyoptionsheet.h"
#include "thumbnaillist.h"
#include "tovmessagebox.h"
#include "vokcloudwidget.h"
#include "vokdbprefs.h"
#include "vokkbases.h"
#include "voklearncontroller.h"
#include "voklearnfinisheddialog.h"
#include "voklearnfinishingdialog.h"
#include "voklearninghost.h"
#include "voklearntimer.h"
#include "vokmemsave.h"
#include "vokrefusedanswernote.h"
#include "voksheetmanager.h"

using VokTest::DataFixture;

namespace {

// Takes the addresses the page hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

// The learn page from the study option to the last item on a book of five
// items: answers by the tool bar and by hot keys, pauses, marks, a batch over
// the word cloud, the finished and finishing dialogs, and the rows the
// session leaves in the user's database.
class TestLearnSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<LearnSheet> m_page;
    const QString m_book = QStringLiteral("5b00000000000000000000d1");
    static constexpr int KnownPauseMs = 500;
    // Seconds the clock moved on during a session; every one of them is
    // booked on some answered item.
    int m_advanced = 0;

    LearnSheet* page() { return m_page.get(); }
    QString uid() const { return DataFixture::defaultUid(); }
    QString question() { return page()->currentCard() ? page()->currentCard()->krecord.question : QString(); }
    QString buttonText(int data) { return page()->buttonByData(data)->text(); }
    void advance(int seconds)
    {
        m_clock->advanceSecs(seconds);
        m_advanced += seconds;
    }
    // A book of `count` items ("<prefix>1", ...) in a kbase and pack of its
    // own, numbered kbase.
    void makeOwnBook(const QString& book, int kbase, const QString& prefix, int count, const char* name)
    {
        QList<VokTest::FixtureItem> items;
        for (int i = 1; i <= count; ++i) {
            VokTest::FixtureItem item(prefix + QString::number(i), QStringLiteral("meaning %1").arg(i));
            item.refId = QStringLiteral("5c0000000000000000%1d%2").arg(kbase).arg(i, 4, 10, QLatin1Char('0'));
            item.ord = i;
            items << item;
        }
        m_fixture->makePack(kbase, book, items, kbase);
        m_fixture->addBook(book, name, kbase, kbase);
    }
    // The book's items become picture items with that many pictures each,
    // drawn 800 by 600 into the books folder.
    void makePictureItems(int pictures)
    {
        const QString pack = m_fixture->packsDir() + QStringLiteral("/pack_2.rdb");
        QStringList numbers;
        for (int n = 1; n <= pictures; ++n)
            numbers << QString::number(n);
        QVERIFY(
            m_fixture->exec(pack, QStringLiteral("update krecords set qtype = 1, notes1 = ?"), {numbers.join(',')}));
        for (int item = 1; item <= 5 && pictures > 0; ++item) {
            const QString id =
                m_fixture->scalar(pack, QStringLiteral("select _id from krecords where ord = ?"), {item}).toString();
            for (int n = 1; n <= pictures; ++n)
                QVERIFY(VokTest::writePicture(VokTest::picturePath(m_book, id, n), QSize(800, 600),
                                              QColor::fromHsv(60 * n, 140, 220)));
        }
        VokTest::closeFixtureFile(pack);
    }
    void click(int data) { QTest::mouseClick(page()->buttonByData(data), Qt::LeftButton); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go where the keyboard focus is, as typed keys do.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : page()->window();
        QTest::keyClick(target, k, modifiers);
        QCoreApplication::processEvents();
    }
    // Waits for the move to the next item after an answer.
    bool movedOnFrom(const QString& before)
    {
        return QTest::qWaitFor([this] { return !page()->isWaitingNext(); }, 20000) && question() != before;
    }
    void startNewItems()
    {
        StudyOptionSheet* options = StudyOptionSheet::instance();
        options->setup(m_book, 1, -100, 0, false);
        QVERIFY2(options->isVisible(), "the book offers several options");
        options->button(StudyOptionSheet::LearnNew)->click();
        QVERIFY(page()->currentCard());
        // The dialog was a window of its own here: the page takes the keys again.
        QApplication::setActiveWindow(page());
    }
    QVariant mem(int item, const QString& column)
    {
        return m_fixture->scalar(m_fixture->userFile(), "select " + column + " from mems where uid = ? and krid = ?",
                                 {uid(), VokTest::learnRefId(item)});
    }
    int memRows()
    {
        return m_fixture->scalar(m_fixture->userFile(), "select count(*) from mems where uid = ?", {uid()}).toInt();
    }
    int stat(const QString& column)
    {
        return m_fixture->scalar(m_fixture->userFile(), "select " + column + " from allmemstats where uid = ?", {uid()})
            .toInt();
    }
    int firstStep() { return VokKbases::instance()->upgradeStep(1, 0); }
    VokLearnFinishedDialog* shownFinishedDialog()
    {
        VokLearnFinishedDialog* dialog = LearnSheet::finishedDialog();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // The position in the rank menu of the kbase's rank action for rank.
    int rankActionIndex(int rank)
    {
        QMenu* menu = DictDelegate::instance()->menu(1);
        if (!menu)
            return -1;
        int n = 0;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->data().toInt() < -1)
                continue;
            if (action->data().toInt() == rank)
                return n;
            ++n;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        // No server in tests: nothing is downloaded.
        VokTest::workOffline();
        QVERIFY(VokTest::selectShippedSkin());
    }

    void init()
    {
        static int run = 0;
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(1700000000 + 3600 * ++run, Qt::UTC)));
        m_advanced = 0;
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 1, 1);
        VokTest::makeLearnBook(*m_fixture, m_book, 5);
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        VokTest::setLearnPauses(KnownPauseMs, -1);
        m_page.reset(new LearnSheet);
        m_page->resize(900, 700);
        m_page->show();
        QApplication::setActiveWindow(m_page.get());
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    }

    void cleanup()
    {
        m_page.reset();
        delete LearnSheet::finishedDialog();
        for (VokLearnFinishingDialog* dialog : VokTest::visibleWindows<VokLearnFinishingDialog>())
            delete dialog;
        StudyOptionSheet::destroyInstance();
        QVERIFY(VokTest::waitForMemsWriter());
        m_fixture.reset();
        m_clock.reset();
    }

    // Word 1: Show Answer and Known on the tool bar. Word 2: Forget by key,
    // a pause with its notes, Next. Word 3: Skip by key. Word 4: Space and
    // Known by key. Word 2, due again by the clock: known. Word 5: a rank by
    // Ctrl+digit. Word 2 once more: known, which settles the page: the
    // finished dialog, once; Finish Learn saves.
    void sessionByToolbarAndHotKeys()
    {
        QSignalSpy learned(page()->controller(), &VokLearnController::allLearned);
        QSignalSpy finished(page(), &LearnSheet::learnFinished);
        startNewItems();
        QCOMPARE(question(), QStringLiteral("word1"));
        QCOMPARE(page()->controller()->total(), 5);
        QCOMPARE(page()->cloud()->wordCount(), 5);
        QCOMPARE(buttonText(LearnSheet::Known), QStringLiteral("Known"));
        QCOMPARE(buttonText(LearnSheet::Forget), QStringLiteral("Forget"));

        // Word 1.
        click(LearnSheet::ShowAnswer);
        QVERIFY(page()->isAnswerShown());
        QVERIFY(page()->buttonByData(LearnSheet::ShowAnswer)->isChecked());
        QCOMPARE(buttonText(LearnSheet::ShowAnswer), QStringLiteral("Hide Answer"));
        QCOMPARE(page()->answerMode(), int(LearnSheet::RightWrongMode));
        QCOMPARE(buttonText(LearnSheet::Known), QStringLiteral("Right"));
        QCOMPARE(buttonText(LearnSheet::Forget), QStringLiteral("Wrong"));
        advance(4);
        click(LearnSheet::Known);
        QVERIFY(page()->isWaitingNext());
        QCOMPARE(page()->nextTimer()->interval(), KnownPauseMs);
        // A second answer while the page waits reaches nobody, and the page
        // says so.
        QVERIFY(!page()->header()->refusedNote()->isVisible());
        click(LearnSheet::Known);
        QCOMPARE(page()->controller()->learnedCount(), 1);
        QVERIFY(page()->header()->refusedNote()->isVisible());
        QCOMPARE(page()->header()->refusedNote()->text(),
                 QStringLiteral("Too fast: not taken. Wait for the next question."));
        QVERIFY(movedOnFrom(QStringLiteral("word1")));
        QCOMPARE(question(), QStringLiteral("word2"));
        QVERIFY(!page()->isAnswerShown());
        QCOMPARE(buttonText(LearnSheet::ShowAnswer), QStringLiteral("Show Answer"));

        // Word 2: forgotten, the page pauses with the notes shown.
        advance(6);
        key(Qt::Key_M);
        QVERIFY2(page()->currentCard()->answerShown, "Forget reveals the answer first");
        QCOMPARE(page()->answerMode(), int(LearnSheet::NextMode));
        QCOMPARE(buttonText(LearnSheet::Known), QStringLiteral("Known"));
        QCOMPARE(buttonText(LearnSheet::Forget), QStringLiteral("Next"));
        QVERIFY(page()->buttonByData(LearnSheet::Forget)->isChecked());
        QVERIFY(!page()->isWaitingNext());
        QVERIFY2(page()->notesLabel()->isVisible(), "the pause shows the item's notes");
        QVERIFY(page()->notesLabel()->text().contains(QStringLiteral("think of 2")));
        QTest::qWait(3 * KnownPauseMs);
        QCOMPARE(question(), QStringLiteral("word2"));
        click(LearnSheet::Forget);
        QCOMPARE(question(), QStringLiteral("word3"));
        QCOMPARE(page()->answerMode(), int(LearnSheet::NormalMode));
        QVERIFY(!page()->notesLabel()->isVisible());

        // Word 3: skipped at once, its answer never shown.
        advance(2);
        key(Qt::Key_Period);
        QCOMPARE(question(), QStringLiteral("word4"));
        QVERIFY(!page()->isWaitingNext());

        // Word 4: Space shows the answer, N knows it.
        key(Qt::Key_Space);
        QVERIFY(page()->isAnswerShown());
        advance(5);
        key(Qt::Key_N);
        // Seven seconds after it was forgotten word 2 is due again and comes
        // before the fresh word 5.
        QVERIFY(movedOnFrom(QStringLiteral("word4")));
        QCOMPARE(question(), QStringLiteral("word2"));
        advance(1);
        key(Qt::Key_N);
        QVERIFY(movedOnFrom(QStringLiteral("word2")));
        QCOMPARE(question(), QStringLiteral("word5"));

        // Word 5: marked with a rank through its Ctrl+digit key.
        const int rank = 4;
        const int n = rankActionIndex(rank);
        QVERIFY2(n >= 0, "the kbase's rank menu offers the rank");
        advance(3);
        key(Qt::Key(Qt::Key_0 + n), Qt::ControlModifier);
        // The pause counts from the answer: on a busy machine it may be over
        // once the answer is, and the page has moved on already.
        QVERIFY2(page()->isWaitingNext() || question() != QStringLiteral("word5"), "a mark answers the item as known");
        QVERIFY(movedOnFrom(QStringLiteral("word5")));

        // Word 2 once more, early: knowing it again settles the page.
        QCOMPARE(question(), QStringLiteral("word2"));
        advance(2);
        click(LearnSheet::ShowAnswer);
        click(LearnSheet::Known);
        QCOMPARE(learned.count(), 1);
        QTRY_VERIFY(shownFinishedDialog());
        QCOMPARE(VokTest::visibleWindows<VokLearnFinishedDialog>().size(), 1);
        QCOMPARE(shownFinishedDialog()->textLabel()->text(),
                 QStringLiteral("Learn finished. Do you want to continue learn?"));
        QVERIFY(shownFinishedDialog()->continueButton()->isVisible());
        QTest::qWait(3 * KnownPauseMs);
        QVERIFY2(shownFinishedDialog(), "moving on stops at the finished dialog");

        shownFinishedDialog()->finishButton()->click();
        QVERIFY(!page()->isVisible());
        QVERIFY(VokTest::waitForMemsWriter());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(1).toString(), m_book);

        QCOMPARE(memRows(), 4);
        QCOMPARE(mem(1, "level").toInt(), firstStep());
        QCOMPARE(mem(2, "level").toInt(), 1);
        QCOMPARE(mem(2, "failed").toInt(), 1);
        QVERIFY2(!mem(3, "level").isValid(), "a skipped item leaves no row");
        QCOMPARE(mem(4, "level").toInt(), firstStep());
        QCOMPARE(mem(5, "level").toInt(), VokKbases::instance()->rankMinLevel(1, rank));
        QCOMPARE(stat("new"), 4);
        QCOMPARE(stat("time"), m_advanced);
    }

    // Three new items selected together in the cloud and known with one
    // press: the page ends once, after the last of them. Continue Learn
    // loads the rest of the book and shows its first item.
    void batchAnswerHoldsTheFinishAndContinueLoadsMore()
    {
        QSignalSpy learned(page()->controller(), &VokLearnController::allLearned);
        StudyOptionSheet::instance()->emitChoice(StudyOptionSheet::LearnNew, 3, m_book, 1);
        QCOMPARE(page()->controller()->count(), 3);
        QCOMPARE(question(), QStringLiteral("word1"));

        page()->findChild<QCheckBox*>(QStringLiteral("multiSelect"))->click();
        page()->cloud()->selectAll();
        QCOMPARE(page()->cloud()->selection(), (std::vector<int>{0, 1, 2}));
        advance(9);
        click(LearnSheet::Known);
        QCOMPARE(learned.count(), 1);
        QTRY_VERIFY(shownFinishedDialog());
        QCOMPARE(VokTest::visibleWindows<VokLearnFinishedDialog>().size(), 1);
        QVERIFY(page()->cloud()->selection().empty());

        shownFinishedDialog()->continueButton()->click();
        QVERIFY(!shownFinishedDialog());
        QVERIFY(VokTest::waitForMemsWriter());
        QCOMPARE(memRows(), 3);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(mem(i, "level").toInt(), firstStep());
        QCOMPARE(page()->controller()->count(), 2);
        QCOMPARE(question(), QStringLiteral("word4"));
        QCOMPARE(page()->cloud()->wordCount(), 2);
        QCOMPARE(page()->cloud()->wordAt(0).number, 4);

        // Finishing now confirms the two items left and saves nothing more.
        QTest::mouseClick(page()->findChild<QToolButton*>(QStringLiteral("finishLearn")), Qt::LeftButton);
        const QList<VokLearnFinishingDialog*> asks = VokTest::visibleWindows<VokLearnFinishingDialog>();
        QCOMPARE(asks.size(), 1);
        QVERIFY(asks.first()->countLabel()->text().contains(QStringLiteral("<b>2</b>")));
        asks.first()->yesButton()->click();
        QVERIFY(!page()->isVisible());
        QVERIFY(VokTest::waitForMemsWriter());
        QCOMPARE(memRows(), 3);
        QCOMPARE(stat("time"), m_advanced);
    }

    // A rank marked on every word of a page of 20 ends the page; the next
    // page starts with its own first item, not with an index of the page
    // that ended.
    void rankOnSeveralItemsEndingThePageKeepsTheNextPageWhole()
    {
        const QString book = QStringLiteral("5b00000000000000000000d5");
        m_fixture->addKbase(5, 1, 2);
        makeOwnBook(book, 5, QStringLiteral("line"), 25, "Kind 1 book");
        StudyOptionSheet::instance()->emitChoice(StudyOptionSheet::LearnNew, 25, book, 5);
        QCOMPARE(page()->controller()->pageSize(), 20);
        QCOMPARE(question(), QStringLiteral("line1"));
        QCOMPARE(page()->controller()->currentIndex(), 0);

        page()->findChild<QCheckBox*>(QStringLiteral("multiSelect"))->click();
        page()->cloud()->selectAll();
        QCOMPARE(int(page()->cloud()->selection().size()), 20);
        QAction* finished = nullptr;
        for (QAction* action : DictDelegate::instance()->menu(5)->actions()) {
            if (!action->isSeparator() && action->data().toInt() == 4)
                finished = action;
        }
        QVERIFY(finished);
        page()->onMarkAs(finished);
        QCOMPARE(page()->controller()->count(), 5);
        QCOMPARE(question(), QStringLiteral("line21"));

        // Every item of the new page comes, and the page ends by itself.
        QSignalSpy learned(page()->controller(), &VokLearnController::allLearned);
        page()->findChild<QCheckBox*>(QStringLiteral("multiSelect"))->click();
        QSet<QString> seen;
        for (int step = 0; step < 40 && learned.isEmpty(); ++step) {
            seen.insert(question());
            page()->controller()->answer(1, 1);
            if (learned.isEmpty() && page()->controller()->next())
                page()->updateItem();
        }
        QCOMPARE(learned.count(), 1);
        QCOMPARE(seen.size(), 5);
    }

    // The page that ends the study reaches the mems writer as it ends, while
    // the dialog still asks how to go on: a program that dies then loses
    // nothing.
    void aFinishedPageIsSavedBeforeTheDialogIsAnswered()
    {
        QSignalSpy learned(page()->controller(), &VokLearnController::allLearned);
        StudyOptionSheet::instance()->emitChoice(StudyOptionSheet::LearnNew, 3, m_book, 1);
        for (int step = 0; step < 20 && learned.isEmpty(); ++step) {
            page()->controller()->answer(1, 2);
            if (learned.isEmpty() && page()->controller()->next())
                page()->updateItem();
        }
        QCOMPARE(learned.count(), 1);
        QTRY_VERIFY(shownFinishedDialog());
        QVERIFY(VokTest::waitForMemsWriter());
        QCOMPARE(memRows(), 3);
        QVERIFY(shownFinishedDialog());
        // Finishing now writes nothing twice.
        shownFinishedDialog()->finishButton()->click();
        QVERIFY(VokTest::waitForMemsWriter());
        QCOMPARE(memRows(), 3);
        QCOMPARE(stat("new"), 3);
    }

    // The pause after an answer counts from the answer. The first sound of
    // a run starts the sound player, which can take longer than the pause
    // (the sound system lists its plug-ins once): once that answer is done
    // its pause is over, and the next click finds the next item rather than
    // being refused as too fast.
    void thePauseCountsFromTheAnswer()
    {
        constexpr int PauseMs = 400;
        constexpr unsigned long PlayerStartMs = 700;
        VokTest::setLearnPauses(PauseMs, -1);
        AppPref::instance()->setValue(QStringLiteral("%1/autoread").arg(uid()), true);
        VokSoundPlayer::setFactory([](QObject* parent) -> VokSoundPlayer* {
            QThread::msleep(PlayerStartMs);
            return new FakeSoundPlayer(parent);
        });
        const auto restore = qScopeGuard([] { FakeSoundPlayer::uninstall(); });
        for (int id = 1; id <= 2; ++id)
            QVERIFY(VokTest::giveLocalSound(VokTest::cardKrecord(m_book, id)));
        startNewItems();
        click(LearnSheet::Known);
        QCOMPARE(FakeSoundPlayer::made().size(), 1);
        // The events that came meanwhile, the end of the pause among them.
        QCoreApplication::processEvents();
        QCOMPARE(question(), QStringLiteral("word2"));
        click(LearnSheet::Known);
        QVERIFY(!page()->header()->refusedNote()->isVisible());
        QCOMPARE(page()->controller()->learnedCount(), 2);
    }

    // A page the writer could not save (the disk is full) stays queued
    // while the session goes on: every answer after it is taken, none is
    // refused, and once there is room again the retry (the OK of the box
    // that told the user) writes both pages: no answer is lost.
    void answersGoOnAfterAPageFailsToSave()
    {
        const QString file = m_fixture->userFile();
        // Room to make later: pages the file holds now and frees then.
        QVERIFY(m_fixture->exec(file, "vacuum"));
        QVERIFY(m_fixture->exec(file, "create table filler (b blob)"));
        QVERIFY(m_fixture->exec(file, "insert into filler values (zeroblob(262144))"));
        VokTest::FullDatabase full(file);
        VokMemSave* writer = VokMemSave::instance();
        QSignalSpy failed(writer, &VokMemSave::saveFailed);
        QSignalSpy learned(page()->controller(), &VokLearnController::allLearned);
        const auto settled = [writer] { return QTest::qWaitFor([writer] { return !writer->isBusy(); }, 30000); };
        const auto answerKnown = [&](const QString& word) {
            QCOMPARE(question(), word);
            const int before = page()->controller()->learnedCount();
            click(LearnSheet::Known);
            QVERIFY2(!page()->header()->refusedNote()->isVisible(), qPrintable(word));
            QCOMPARE(page()->controller()->learnedCount(), before + 1);
            QVERIFY(settled());
        };

        StudyOptionSheet::instance()->emitChoice(StudyOptionSheet::LearnNew, 3, m_book, 1);
        answerKnown(QStringLiteral("word1"));
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() > 0, 30000);
        QVERIFY2(failed.last().at(1).toBool(), "the file has no room");
        QVERIFY(movedOnFrom(QStringLiteral("word1")));
        answerKnown(QStringLiteral("word2"));
        QVERIFY(movedOnFrom(QStringLiteral("word2")));
        answerKnown(QStringLiteral("word3"));
        QCOMPARE(learned.count(), 1);
        QTRY_VERIFY(shownFinishedDialog());
        QCOMPARE(writer->pendingPages(), 1);

        // The next page, with the first one still not saved.
        shownFinishedDialog()->continueButton()->click();
        answerKnown(QStringLiteral("word4"));
        QVERIFY(movedOnFrom(QStringLiteral("word4")));
        answerKnown(QStringLiteral("word5"));
        QCOMPARE(learned.count(), 2);
        QCOMPARE(writer->pendingPages(), 2);
        QCOMPARE(memRows(), 0);

        // Room again, and the retry.
        QVERIFY(m_fixture->exec(file, "delete from filler"));
        writer->retry();
        QVERIFY(VokTest::waitForMemsWriter(30000));
        QCOMPARE(memRows(), 5);
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(mem(i, "level").toInt(), firstStep());
        QCOMPARE(m_fixture->scalar(file, "select count(*) from learn_journal").toInt(), 0);
    }

    // The answer that ends a page hands it to the writer and waits for it,
    // the events going on meanwhile. A click then finds the page being
    // written: it is not taken, and the page says so; the page is written
    // whole, and the session's end comes once.
    void aClickWhileThePageIsWrittenIsRefusedOnThePage()
    {
        // The writer stops inside the page, at its first look at a mems row.
        VokTest::StatementHold hold("select id, df, level, ts, nrt from mems", 0, 60000);
        QSignalSpy learned(page()->controller(), &VokLearnController::allLearned);
        StudyOptionSheet::instance()->emitChoice(StudyOptionSheet::LearnNew, 2, m_book, 1);
        click(LearnSheet::Known);
        QVERIFY(movedOnFrom(QStringLiteral("word1")));
        VokRefusedAnswerNote* note = page()->header()->refusedNote();
        QVERIFY(!note->isVisible());

        bool clickedMeanwhile = false;
        int learnedMeanwhile = -1;
        QString noteMeanwhile;
        QTimer::singleShot(0, page(), [&] {
            if (!QTest::qWaitFor([&hold] { return hold.held() > 0; }, 30000))
                return;
            clickedMeanwhile = VokMemSave::instance()->isWritingPages();
            learnedMeanwhile = page()->controller()->learnedCount();
            click(LearnSheet::Known);
            if (note->isVisible())
                noteMeanwhile = note->text();
            hold.release();
        });
        // The last item: the page ends.
        click(LearnSheet::Known);
        QVERIFY2(clickedMeanwhile, "the second click came while the page was written");
        QCOMPARE(learnedMeanwhile, 2);
        QCOMPARE(noteMeanwhile, QStringLiteral("Saving the answers so far: not taken. Answer again in a moment."));
        QVERIFY(VokTest::waitForMemsWriter(30000));
        QCOMPARE(learned.count(), 1);
        QCOMPARE(page()->controller()->learnedCount(), 2);
        QCOMPARE(memRows(), 2);
    }

    // A card that asks for the very word the cloud shows (dictation, a
    // picture to name) neither finds it in the cloud nor gets it framed
    // there before the answer is shown: the words of such cards are marks
    // until their own card shows its answer. A card that shows the word
    // has the cloud as it was: every word's text, its own framed.
    void theCloudTellsNothingTheCardKeepsBack_data()
    {
        QTest::addColumn<QString>("qtype");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("told");
        QTest::newRow("card showing the word") << "0" << false << "NormalQuestion" << true;
        QTest::newRow("dictation") << "5" << false << "DictationQuestion" << false;
        QTest::newRow("picture") << "0" << true << "PictureQuestion" << false;
    }
    void theCloudTellsNothingTheCardKeepsBack()
    {
        QFETCH(QString, qtype);
        QFETCH(bool, pictures);
        QFETCH(QString, card);
        QFETCH(bool, told);
        QVERIFY(VokDbPrefs::instance()->setValue(QStringLiteral("qtype"), qtype, 0));
        if (pictures)
            makePictureItems(0);
        startNewItems();
        QCOMPARE(QString::fromLatin1(page()->currentCard()->metaObject()->className()), card);
        VokCloudWidget* cloud = page()->cloud();
        QCOMPARE(cloud->wordCount(), 5);
        // The words' texts as shown, and as they ought to be: an item's
        // question, or a mark unless its card tells it or shows its answer.
        const auto shown = [cloud] {
            QStringList texts;
            for (int i = 0; i < cloud->wordCount(); ++i)
                texts << cloud->wordAt(i).text;
            return texts;
        };
        const auto expected = [this, cloud, told](bool answerShown) {
            QStringList texts;
            for (int i = 0; i < cloud->wordCount(); ++i) {
                const int item = cloud->wordAt(i).itemIndex;
                const bool readable = told || (answerShown && item == page()->controller()->currentIndex());
                texts << (readable ? page()->controller()->itemAt(item).question : QStringLiteral("?"));
            }
            return texts;
        };
        const int current = page()->controller()->currentIndex();
        QCOMPARE(cloud->current(), told ? current : -1);
        QCOMPARE(cloud->selection().empty(), !told);
        QCOMPARE(shown(), expected(false));
        QVERIFY(shown().contains(told ? QStringLiteral("word2") : QStringLiteral("?")));

        click(LearnSheet::ShowAnswer);
        QCOMPARE(cloud->current(), current);
        QCOMPARE(shown(), expected(true));
        QVERIFY(shown().contains(QStringLiteral("word1")));
        // The next card asks again: the word answered goes back to its mark.
        click(LearnSheet::Known);
        QVERIFY(movedOnFrom(QStringLiteral("word1")));
        QCOMPARE(shown(), expected(false));
    }

    // A page of a picture book tells the name of no picture before its
    // answer is shown: not under the picture, not in the cloud, nowhere on
    // the page a user can read; the answer then shows the name.
    void aPicturePageTellsNoNameBeforeTheAnswer()
    {
        makePictureItems(1);
        startNewItems();
        auto* card = qobject_cast<PictureQuestion*>(page()->currentCard());
        QVERIFY(card);
        QTRY_VERIFY(!card->imageFrame()->panel()->pixmap().isNull());
        const auto told = [this] {
            QStringList texts;
            for (QLabel* label : page()->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->styleSheet().contains(QStringLiteral("transparent")))
                    texts << label->text() << label->toolTip();
            }
            for (QAbstractButton* button : page()->findChildren<QAbstractButton*>()) {
                if (button->isVisible())
                    texts << button->text() << button->toolTip();
            }
            for (int i = 0; i < page()->cloud()->wordCount(); ++i)
                texts << page()->cloud()->wordAt(i).text;
            return texts.join(QLatin1Char('\n'));
        };
        for (int step = 0; step < 2; ++step) {
            const QString shown = told();
            for (int i = 1; i <= 5; ++i) {
                QVERIFY2(!shown.contains(QStringLiteral("word%1").arg(i)), qPrintable(shown));
                QVERIFY2(!shown.contains(QStringLiteral("meaning %1").arg(i)), qPrintable(shown));
            }
            click(LearnSheet::ShowAnswer);
            QVERIFY(told().contains(card->krecord.answer));
            const QString before = question();
            click(LearnSheet::Known);
            QVERIFY(movedOnFrom(before));
        }
    }

    // A picture card fits its picture into the card area: the strip of its
    // pictures and the name under them stay in view, not below it.
    void pictureCardKeepsItsStripAndNameInView()
    {
        makePictureItems(2);
        startNewItems();
        auto* card = qobject_cast<PictureQuestion*>(page()->currentCard());
        QVERIFY(card);
        QTRY_VERIFY(!card->imageFrame()->panel()->pixmap().isNull());
        click(LearnSheet::ShowAnswer);
        QWidget* view = page()->findChild<QScrollArea*>(QStringLiteral("questionScroller"))->viewport();
        ThumbnailList* strip = card->imageFrame()->thumbList();
        QTRY_VERIFY(strip->isVisible() && card->nameLabel()->isVisible());
        const auto bottomInView = [view](QWidget* widget) {
            return widget->mapTo(view, QPoint(0, widget->height())).y() <= view->height();
        };
        QTRY_VERIFY2(bottomInView(strip) && bottomInView(card->nameLabel()),
                     qPrintable(QStringLiteral("name ends at %1 of a view %2 high")
                                    .arg(card->nameLabel()->mapTo(view, QPoint(0, card->nameLabel()->height())).y())
                                    .arg(view->height())));
        // Fitted to the card area as the page shows it, not as it was
        // before the page was laid out: the page's own fit, made again,
        // changes nothing, and the picture stays inside the card.
        ImagePanel* panel = card->imageFrame()->panel();
        const QSize fitted = panel->fixedHint();
        QResizeEvent again(page()->size(), page()->size());
        QApplication::sendEvent(page(), &again);
        QCOMPARE(panel->fixedHint(), fitted);
        QVERIFY(panel->mapTo(card, QPoint(panel->width(), 0)).x() <= card->width());
    }

    // Something over the card (another page such as the learning settings,
    // the stop question, a box that waits for an answer): the learn time
    // waits until the card shows again, the user's input over the cover
    // does not start it, and the time spent there is booked on no item.
    void theTimeWaitsWhileSomethingCoversTheCard_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::newRow("another page") << "page";
        QTest::newRow("the stop question") << "finishing";
        QTest::newRow("a box that waits") << "box";
    }
    void theTimeWaitsWhileSomethingCoversTheCard()
    {
        QFETCH(QString, cover);
        startNewItems();
        VokLearnTimer* timer = VokLearnTimer::instance();
        QVERIFY(timer->isRunning());
        advance(4);
        QWidget* over = nullptr;
        std::function<void()> uncover;
        VokSheet page;
        if (cover == QLatin1String("page")) {
            page.resize(400, 300);
            page.show();
            QTRY_VERIFY(this->page()->isHidden());
            over = &page;
            uncover = [&page] { page.userHide(); };
        } else if (cover == QLatin1String("finishing")) {
            QTest::mouseClick(this->page()->findChild<QToolButton*>(QStringLiteral("finishLearn")), Qt::LeftButton);
            QList<VokLearnFinishingDialog*> asks = VokTest::visibleWindows<VokLearnFinishingDialog>();
            QCOMPARE(asks.size(), 1);
            over = asks.first();
            uncover = [asks] { asks.first()->noButton()->click(); };
        } else {
            TovMessageBox* box = TovMessageBox::information(QStringLiteral("A notice"));
            QTRY_VERIFY(box->isVisible());
            over = box;
            // Its owner closes it when it is answered.
            uncover = [box] {
                box->close();
                box->deleteLater();
            };
        }
        QVERIFY(!timer->isRunning());
        const uint booked = timer->totalSeconds();
        QCOMPARE(booked, 4u);
        // The user reads, moves the mouse and types over the cover.
        for (int i = 0; i < 3; ++i) {
            advance(10);
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5 + i), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(over, &move);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QApplication::sendEvent(over, &press);
            timer->tick();
            QVERIFY2(!timer->isRunning(), "input over the cover started the learn time");
        }
        QCOMPARE(timer->totalSeconds(), booked);

        uncover();
        QTRY_VERIFY(this->page()->isVisible() && this->page()->isEnabled());
        QVERIFY(timer->isRunning());
        advance(2);
        click(LearnSheet::Known);
        QCOMPARE(timer->totalSeconds(), booked + 2);
    }

    // The answer buttons keep their keys in their tool tips when their texts
    // change with the answer mode.
    void answerButtonsShowTheirKeys()
    {
        startNewItems();
        click(LearnSheet::ShowAnswer);
        QCOMPARE(buttonText(LearnSheet::Known), QStringLiteral("Right"));
        QCOMPARE(page()->buttonByData(LearnSheet::ShowAnswer)->toolTip(), QStringLiteral("hotKey: space"));
        QCOMPARE(page()->buttonByData(LearnSheet::Known)->toolTip(), QStringLiteral("hotKey: N;Z"));
        QCOMPARE(page()->buttonByData(LearnSheet::Forget)->toolTip(), QStringLiteral("hotKey: M;X"));
        QCOMPARE(page()->buttonByData(LearnSheet::Skip)->toolTip(), QStringLiteral("hotKey: ."));
    }

    void finishingDialogShownOnceNoGoesOnYesCloses()
    {
        QSignalSpy finished(page(), &LearnSheet::learnFinished);
        startNewItems();
        advance(3);
        click(LearnSheet::Known);
        QVERIFY(movedOnFrom(QStringLiteral("word1")));

        auto* finishLearn = page()->findChild<QToolButton*>(QStringLiteral("finishLearn"));
        QTest::mouseClick(finishLearn, Qt::LeftButton);
        QTest::mouseClick(finishLearn, Qt::LeftButton);
        QList<VokLearnFinishingDialog*> asks = VokTest::visibleWindows<VokLearnFinishingDialog>();
        QCOMPARE(asks.size(), 1);
        QVERIFY(asks.first()->countLabel()->text().contains(QStringLiteral("<b>4</b>")));
        QVERIFY(!page()->currentCard()->shortcuts().isEmpty());
        for (QShortcut* shortcut : page()->currentCard()->shortcuts())
            QVERIFY2(!shortcut->isEnabled(), "the card's keys rest while the dialog asks");

        asks.first()->noButton()->click();
        QTRY_VERIFY(VokTest::visibleWindows<VokLearnFinishingDialog>().isEmpty());
        QVERIFY(page()->isVisible());
        QVERIFY(page()->isEnabled());
        QVERIFY(!page()->property("allLearnedMsgShown").toBool());
        advance(2);
        key(Qt::Key_N);
        QVERIFY(movedOnFrom(QStringLiteral("word2")));

        QTest::mouseClick(finishLearn, Qt::LeftButton);
        asks = VokTest::visibleWindows<VokLearnFinishingDialog>();
        QCOMPARE(asks.size(), 1);
        QVERIFY(asks.first()->countLabel()->text().contains(QStringLiteral("<b>3</b>")));
        asks.first()->yesButton()->click();
        QVERIFY(!page()->isVisible());
        QVERIFY(VokTest::waitForMemsWriter());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toInt(), 2);
        QCOMPARE(memRows(), 2);
    }

    // The finishing dialog's "more software" link opens the software page
    // of the edition's product site, whose address ends in its folder.
    void moreSoftwareOpensTheSitesSoftwarePage()
    {
        UrlCatcher desktop;
        startNewItems();
        QTest::mouseClick(page()->findChild<QToolButton*>(QStringLiteral("finishLearn")), Qt::LeftButton);
        const QList<VokLearnFinishingDialog*> asks = VokTest::visibleWindows<VokLearnFinishingDialog>();
        QCOMPARE(asks.size(), 1);
        emit asks.first()->moreSoftware();
        QCOMPARE(desktop.urls, QList<QUrl>({QUrl(AppPref::instance()->productSiteUrl() + QStringLiteral("software"))}));
        asks.first()->noButton()->click();
    }

    // However the page is left in the middle of a session, what was answered
    // is saved: a known item, and a forgotten one waiting at its pause.
    void closingMidSessionSavesAnsweredItems_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("popped by another page") << "closeSheet";
        QTest::newRow("hidden by the user") << "userHide";
        QTest::newRow("the window closes, Yes") << "canClose";
    }
    void closingMidSessionSavesAnsweredItems()
    {
        QFETCH(QString, way);
        QSignalSpy exit(page(), &VokSheet::exitNotify);
        startNewItems();
        advance(3);
        key(Qt::Key_N);
        QVERIFY(movedOnFrom(QStringLiteral("word1")));
        advance(3);
        key(Qt::Key_X);
        QCOMPARE(page()->answerMode(), int(LearnSheet::NextMode));

        if (way == "closeSheet") {
            page()->closeSheet();
        } else if (way == "userHide") {
            page()->userHide();
        } else {
            QVERIFY2(!page()->canClose(), "a running session is not closed without asking");
            const QList<VokLearnFinishingDialog*> asks = VokTest::visibleWindows<VokLearnFinishingDialog>();
            QCOMPARE(asks.size(), 1);
            asks.first()->yesButton()->click();
            QCOMPARE(exit.count(), 1);
            QCOMPARE(exit.first().at(0).toBool(), true);
            QVERIFY(!VokSheetManager::instance()->contains(page()));
        }
        QVERIFY(!page()->isVisible());
        QVERIFY(VokTest::waitForMemsWriter());
        QCOMPARE(memRows(), 2);
        QCOMPARE(mem(1, "level").toInt(), firstStep());
        QCOMPARE(mem(2, "level").toInt(), 1);
        QCOMPARE(mem(2, "failed").toInt(), 1);
    }

    // The closing window's question, answered No, keeps the program open.
    void closingWindowAnsweredNoStays()
    {
        QSignalSpy exit(page(), &VokSheet::exitNotify);
        startNewItems();
        QVERIFY(!page()->canClose());
        VokTest::visibleWindows<VokLearnFinishingDialog>().first()->noButton()->click();
        QCOMPARE(exit.count(), 1);
        QCOMPARE(exit.first().at(0).toBool(), false);
        QVERIFY(page()->isVisible());
        QCOMPARE(memRows(), 0);
    }

    void pausesFollowThePreferences_data()
    {
        QTest::addColumn<int>("knownMs");
        QTest::addColumn<int>("forgottenMs");
        QTest::addColumn<int>("data");
        QTest::addColumn<int>("interval");
        QTest::newRow("known waits the known pause") << 150 << -1 << int(LearnSheet::Known) << 150;
        QTest::newRow("no known pause gives 300 ms") << 0 << -1 << int(LearnSheet::Known) << 300;
        QTest::newRow("forgotten without pause moves after 300 ms") << 20 << 0 << int(LearnSheet::Forget) << 300;
        QTest::newRow("forgotten with its own pause") << 20 << 120 << int(LearnSheet::Forget) << 120;
    }
    void pausesFollowThePreferences()
    {
        QFETCH(int, knownMs);
        QFETCH(int, forgottenMs);
        QFETCH(int, data);
        QFETCH(int, interval);
        VokTest::setLearnPauses(knownMs, forgottenMs);
        startNewItems();
        click(data);
        QVERIFY(page()->isWaitingNext());
        QCOMPARE(page()->nextTimer()->interval(), interval);
        QCOMPARE(question(), QStringLiteral("word1"));
        QVERIFY(movedOnFrom(QStringLiteral("word1")));
    }

    // A study that finds no items congratulates, also when the counts had
    // promised some (the review of three items that are not due after all:
    // a finished review goes on to find nothing more). Only a study whose
    // list could not be read (its mems unreadable, as on a damaged file)
    // says that nothing was learned, and congratulates nobody.
    void emptyStudyShowsTheClosingState_data()
    {
        QTest::addColumn<int>("promised");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing to study") << 0 << false << QStringLiteral("All item learned.");
        QTest::newRow("items promised, none due") << 3 << false << QStringLiteral("All item learned.");
        QTest::newRow("the list could not be read")
            << 3 << true << QStringLiteral("The items to study could not be read, so nothing was learned.");
    }
    void emptyStudyShowsTheClosingState()
    {
        QFETCH(int, promised);
        QFETCH(bool, unreadable);
        QFETCH(QString, text);
        std::unique_ptr<VokTest::RefusedReads> refused;
        if (unreadable)
            refused.reset(new VokTest::RefusedReads("mems"));
        StudyOptionSheet::instance()->emitChoice(StudyOptionSheet::Review, promised, m_book, 1);
        refused.reset();
        QCOMPARE(page()->controller()->count(), 0);
        QTRY_VERIFY(shownFinishedDialog());
        VokLearnFinishedDialog* dialog = shownFinishedDialog();
        QCOMPARE(dialog->textLabel()->text(), text);
        QCOMPARE(dialog->titleLabel()->isVisible(), !unreadable);
        QVERIFY(!dialog->continueButton()->isVisible());
        QCOMPARE(dialog->finishButton()->text(), QStringLiteral("Close"));
        dialog->finishButton()->click();
        QVERIFY(!page()->isVisible());
    }

    // A card's comments request leaves the page with the card's krecord, for
    // the account subsystem's comment dialog; from cards made later too.
    void commentsOfEveryCardLeaveThePage()
    {
        QSignalSpy comments(page(), &LearnSheet::commentsRequested);
        startNewItems();
        for (int n = 1; n <= 2; ++n) {
            QuestionBase* card = page()->currentCard();
            QVERIFY(card);
            emit card->commentsRequested(card->krecord);
            QCOMPARE(comments.count(), n);
            QCOMPARE(comments.last().at(0).value<VokKrecord>()._id, card->krecord._id);
            const QString before = question();
            click(LearnSheet::Skip);
            QVERIFY(movedOnFrom(before));
        }
    }

    // A dictation card takes the keys typed on the page, each once; a word
    // typed right answers Known by itself, and Known on a word left wrong
    // counts as Forget.
    void dictationCardTakesTheKeys()
    {
        QVERIFY(VokDbPrefs::instance()->setValue(QStringLiteral("qtype"), QStringLiteral("5"), 0));
        startNewItems();
        auto* dictation = qobject_cast<DictationQuestion*>(page()->currentCard());
        QVERIFY2(dictation, "the user's question type asks for dictation");
        QCOMPARE(dictation->krecord.question, QStringLiteral("word1"));
        key(Qt::Key_W);
        QCOMPARE(dictation->prompter()->typedText().trimmed(), QStringLiteral("w"));
        for (Qt::Key k : {Qt::Key_O, Qt::Key_R, Qt::Key_D, Qt::Key_1})
            key(k);
        QCOMPARE(dictation->prompter()->typedText(), QStringLiteral("word1"));
        QTRY_VERIFY(page()->isWaitingNext() || question() == QStringLiteral("word2"));
        QVERIFY(movedOnFrom(QStringLiteral("word1")));
        QCOMPARE(page()->controller()->learnedCount(), 1);

        QCOMPARE(question(), QStringLiteral("word2"));
        for (Qt::Key k : {Qt::Key_W, Qt::Key_X, Qt::Key_R, Qt::Key_D, Qt::Key_2})
            key(k);
        QCOMPARE(dictation->prompter()->state(), int(DictationPrompter::Wrong));
        click(LearnSheet::Known);
        QCOMPARE(page()->answerMode(), int(LearnSheet::NextMode));
        page()->closeSheet();
        QVERIFY(VokTest::waitForMemsWriter());
        QCOMPARE(mem(1, "level").toInt(), firstStep());
        QCOMPARE(mem(2, "failed").toInt(), 1);
    }

    // On a page of ten, a word known at the start of a session leaves the
    // cloud and comes back at its end for revision, so after five known
    // answers the cloud still holds all ten words, the known ones last in
    // the order they were answered, each laid out inside the cloud.
    void knownWordsComeBackToTheCloudOnASmallPage()
    {
        const QString book = QStringLiteral("5b00000000000000000000d3");
        VokTest::makeLearnBook(*m_fixture, book, 10, 1, 3);
        StudyOptionSheet* options = StudyOptionSheet::instance();
        options->setup(book, 1, -100, 0, false);
        options->button(StudyOptionSheet::LearnNew)->click();
        QApplication::setActiveWindow(page());
        QCOMPARE(page()->controller()->total(), 10);
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(question(), QStringLiteral("word%1").arg(n));
            click(LearnSheet::Known);
            QVERIFY(movedOnFrom(question()));
        }
        VokCloudWidget* cloud = page()->cloud();
        QVector<int> numbers;
        for (int i = 0; i < cloud->wordCount(); ++i)
            numbers << cloud->wordAt(i).number;
        QCOMPARE(numbers, QVector<int>({6, 7, 8, 9, 10, 1, 2, 3, 4, 5}));
        // The last one may lie below the panel's view, but within the cloud.
        const int lastBottom = cloud->wordRects().back().bottom();
        QTRY_VERIFY(cloud->height() > lastBottom);
    }

    // At the largest font a choice card shows all its options without
    // scrolling on a page of the window's first size: the word cloud below
    // lends the card the height it lacks.
    void aChoiceCardShowsAllItsOptions()
    {
        QVERIFY(VokTest::selectShippedSkin(QStringLiteral("default?font_size_level=1")));
        const auto skin = qScopeGuard([] { VokTest::selectShippedSkin(); });
        QVERIFY(VokDbPrefs::instance()->setValue(QStringLiteral("qtype"), QStringLiteral("1"), 0));
        m_page->resize(740, 600);
        startNewItems();
        auto* choice = qobject_cast<ExamChoiceQuestion*>(page()->currentCard());
        QVERIFY2(choice, "the user's question type asks for a choice");
        auto* scroller = page()->findChild<QScrollArea*>(QStringLiteral("questionScroller"));
        QVERIFY(scroller);
        const QVector<QFrame*> options = choice->view()->optionFrames();
        QCOMPARE(options.size(), 4);
        const auto cutOption = [scroller, options]() -> int {
            for (int i = 0; i < options.size(); ++i) {
                const QRect shown(options.at(i)->mapTo(scroller->viewport(), QPoint(0, 0)), options.at(i)->size());
                if (!scroller->viewport()->rect().contains(shown))
                    return i;
            }
            return -1;
        };
        QTRY_COMPARE(cutOption(), -1);
    }

    // A book of three items has no wrong options to offer a choice card:
    // its items come on the plain card rather than on an empty one.
    void aChoiceWithoutWrongOptionsShowsThePlainCard()
    {
        const QString book = QStringLiteral("5b00000000000000000000d6");
        m_fixture->addKbase(6, 1, 1);
        makeOwnBook(book, 6, QStringLiteral("small"), 3, "Small book");
        QVERIFY(VokDbPrefs::instance()->setValue(QStringLiteral("qtype"), QStringLiteral("1"), 0));
        StudyOptionSheet::instance()->emitChoice(StudyOptionSheet::LearnNew, 3, book, 6);
        QVERIFY(page()->currentCard());
        QVERIFY(!qobject_cast<ExamChoiceQuestion*>(page()->currentCard()));
        QCOMPARE(question(), QStringLiteral("small1"));
        click(LearnSheet::Known);
        QVERIFY(movedOnFrom(QStringLiteral("small1")));
        QVERIFY(!qobject_cast<ExamChoiceQuestion*>(page()->currentCard()));
    }

    // An item that only points at another krecord waits for it on the card:
    // "Loading..." until the fetch of this session has answered, then
    // "Krecord error!" while the krecord is still missing. A new session on
    // the same page starts waiting again, whatever the last one heard.
    void aLinkedItemWaitsForTheFetchOfItsOwnSession()
    {
        VokTest::OfflineLearning online;
        online.offline = false;
        VokLearningHost::ScopedInstall connected(&online);
        VokTest::LinkFetch fetch;
        VokDataHost::ScopedInstall fetching(&fetch);
        const QString book = QStringLiteral("5b00000000000000000000d7");
        m_fixture->addKbase(7, 1, 1);
        VokTest::FixtureItem linked;
        linked.linkId = QStringLiteral("5c0000000000000000000ddd");
        linked.linkBookId = QStringLiteral("5c0000000000000000000eee");
        linked.refId = QStringLiteral("5c00000000000000007d0001");
        linked.ord = 1;
        QList<VokTest::FixtureItem> items{linked};
        for (int i = 2; i <= 5; ++i) {
            VokTest::FixtureItem item(QStringLiteral("plain%1").arg(i), QStringLiteral("meaning %1").arg(i));
            item.refId = QStringLiteral("5c00000000000000007d%1").arg(i, 4, 10, QLatin1Char('0'));
            item.ord = i;
            items << item;
        }
        m_fixture->makePack(7, book, items, 7);
        m_fixture->addBook(book, "Linked book", 7, 7);
        const QString loading = QCoreApplication::translate("LearnSheet", "Loading...");
        const QString error = QCoreApplication::translate("LearnSheet", "Krecord error!");

        StudyOptionSheet::instance()->emitChoice(StudyOptionSheet::LearnNew, 5, book, 7);
        QVERIFY(page()->currentCard());
        QCOMPARE(question(), loading);
        QCOMPARE(fetch.krecords, QStringList{linked.linkId});
        // The fetch answered without the krecord.
        page()->onSyncLinkDataFinished();
        QCOMPARE(question(), error);

        // The same study again on the page as it is: its card waits anew.
        fetch.krecords.clear();
        StudyOptionSheet::instance()->emitChoice(StudyOptionSheet::LearnNew, 5, book, 7);
        QVERIFY(page()->currentCard());
        QCOMPARE(question(), loading);
        QCOMPARE(fetch.krecords, QStringList{linked.linkId});
        page()->onSyncLinkDataFinished();
        QCOMPARE(question(), error);
    }

    // A wrong pick on a choice card marks the chosen option wrong and the
    // right one right. The line that names the right option comes only with
    // the answer; the word cloud below lends the card the height that line
    // and the detail take, and the word asked stays whole at the top. The
    // next item starts at its question again. A page too low for it all
    // shows the answer line and the start of its detail, and the word gives
    // way.
    void aWrongPickShowsTheRightOptionInView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("roomForAll");
        QTest::newRow("a tall page") << QSize(740, 680) << true;
        QTest::newRow("the window's first size") << QSize(740, 600) << false;
        QTest::newRow("a low page") << QSize(900, 460) << false;
    }
    void aWrongPickShowsTheRightOptionInView()
    {
        QFETCH(QSize, size);
        QFETCH(bool, roomForAll);
        QVERIFY(VokDbPrefs::instance()->setValue(QStringLiteral("qtype"), QStringLiteral("1"), 0));
        m_page->resize(size);
        startNewItems();
        auto* choice = qobject_cast<ExamChoiceQuestion*>(page()->currentCard());
        QVERIFY2(choice, "the user's question type asks for a choice");
        ChoiceView* view = choice->view();
        QVERIFY2(view->answerTitleLabel()->isHidden(), "\"right answer:\" names nothing before the answer");
        QVERIFY(view->answerLetterLabel()->isHidden());
        const int right = view->correctIndex();
        const int wrong = (right + 1) % view->options().size();
        QTest::mouseClick(view->optionFrames().at(wrong), Qt::LeftButton);
        QCOMPARE(view->optionFrames().at(wrong)->property("cursel_correct"), QVariant(false));
        QCOMPARE(view->optionFrames().at(right)->property("cursel_correct"), QVariant(true));
        QCOMPARE(view->answerLetterLabel()->text(), QString(QChar('A' + right)));
        QVERIFY(view->answerTitleLabel()->isVisible());
        auto* scroller = page()->findChild<QScrollArea*>(QStringLiteral("questionScroller"));
        QVERIFY(scroller);
        // The top of a widget, down to the given height (all of it by default).
        auto inView = [scroller](QWidget* widget, int height = -1) {
            const QRect shown(widget->mapTo(scroller->viewport(), QPoint(0, 0)),
                              QSize(widget->width(), height < 0 ? widget->height() : height));
            return widget->isVisible() && scroller->viewport()->rect().contains(shown);
        };
        QLabel* detail = view->detailLabel();
        QVERIFY(detail);
        QTRY_VERIFY(detail->isVisible() && !detail->text().isEmpty());
        const int firstLine = detail->contentsRect().top() + detail->fontMetrics().lineSpacing();
        QTRY_VERIFY2(inView(view->answerLetterLabel()) && inView(detail, firstLine),
                     "the answer line and the start of its detail are in view");
        // Past the events that lay the answer out and scroll to it.
        QCoreApplication::processEvents();
        QVERIFY(inView(view->answerLetterLabel()));
        if (roomForAll) {
            QVERIFY2(inView(choice->findChild<QLabel*>(QStringLiteral("q_normal"))), "the word asked is scrolled away");
            QVERIFY(inView(view->optionFrames().at(wrong)));
            QVERIFY(inView(view->optionFrames().at(right)));
            QVERIFY(inView(detail));
        }

        // The pick answered "Forget"; the page waits for "Next".
        QCOMPARE(page()->answerMode(), int(LearnSheet::NextMode));
        click(LearnSheet::Forget);
        QTRY_COMPARE(question(), QStringLiteral("word2"));
        QCOMPARE(scroller->verticalScrollBar()->value(), 0);
        QVERIFY(view->answerTitleLabel()->isHidden());
    }

    // A movable tool bar docks on the left until the user turns it; four
    // turns bring it back. A drop is refused on the side it already has and
    // in the middle of the page.
    void toolbarDocksTurnsAndDrops()
    {
        startNewItems();
        page()->setToolbarMovable(true);
        page()->toolbarLocating();
        QCOMPARE(page()->property("tool_align").toInt(), int(Qt::AlignLeft));
        QVERIFY(page()->actionByData(LearnSheet::Align)->isVisible());
        QList<int> sides;
        for (int i = 0; i < 4; ++i) {
            click(LearnSheet::Align);
            sides << page()->property("tool_align").toInt();
        }
        QCOMPARE(sides, (QList<int>{Qt::AlignBottom, Qt::AlignRight, Qt::AlignTop, Qt::AlignLeft}));

        QMimeData data;
        data.setData(QStringLiteral("toolbar"), QByteArray());
        const auto dragAt = [&](const QPoint& at) {
            // A drag enters before it moves; the enter names the drop target.
            QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(page(), &enter);
            QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(page(), &move);
            return enter.isAccepted() && move.isAccepted();
        };
        QVERIFY2(!dragAt(page()->rect().center()), "the middle of the page is no side");
        QVERIFY2(!dragAt(QPoint(2, page()->height() / 2)), "the tool bar already lies on the left");
        QVERIFY(dragAt(QPoint(page()->width() - 2, page()->height() / 2)));
        auto* frame = page()->findChild<QFrame*>(QStringLiteral("toolbarDragFrame"));
        QVERIFY(frame && frame->isVisible());
        QDropEvent drop(QPointF(page()->width() - 2, page()->height() / 2), Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(page(), &drop);
        QCOMPARE(page()->property("tool_align").toInt(), int(Qt::AlignRight));
        QVERIFY(!frame->isVisible());
        page()->setToolbarMovable(false);
        page()->toolbarLocating();
        AppPref::instance()->remove(QStringLiteral("%1/learnsheet_toolbar").arg(uid()));
    }

    // Quitting the program in the middle of a session: the page finishes
    // before the program waits for the mems writer.
    void quittingMidSessionSavesAnsweredItems()
    {
        startNewItems();
        advance(3);
        key(Qt::Key_N);
        QVERIFY(movedOnFrom(QStringLiteral("word1")));
        advance(3);
        key(Qt::Key_N);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        QVERIFY(VokTest::waitForMemsWriter());
        QCOMPARE(memRows(), 2);
    }
};

VOK_TEST_MAIN(TestLearnSheet)
#include "tst_learnsheet.moc"
