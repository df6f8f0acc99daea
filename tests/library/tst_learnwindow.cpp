// The learn page in the program's window, where the boxes of the main sheet
// show: its own 加入生词本 with several words chosen in the cloud near the
// notebook's 2,000-note limit, the learn finished dialog after a review, the
// box telling answers were not saved while that dialog is up, the question
// whether to end a study and the comment dialog of a card.

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>

#include "cardfixture.h"
#include "dictdelegate.h"
#include "fulldatabase.h"
#include "krecordcommentdialog.h"
#include "learnfixture.h"
#include "learnsheet.h"
#include "mainanswer.h"
#include "mainwindow.h"
#include "mediafixture.h"
#include "messageboxanswer.h"
#include "questionbase.h"
#include "studyoptionsheet.h"
#include "tovmessagebox.h"
#include "tovtipwidget.h"
#include "vokcloudwidget.h"
#include "vokkrecords.h"
#include "voklearncontroller.h"
#include "voklearnfinisheddialog.h"
#include "voklearnfinishingdialog.h"
#include "voklearntimer.h"
#include "vokmemsave.h"
#include "voktest.h"
#include "windowfixture.h"

using VokTest::DataFixture;

class TestLearnWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    MainWindow* m_window = nullptr;
    const QString m_book = QStringLiteral("5b00000000000000000000d1");

    // A book of words to learn, all settings quiet.
    void makeFixture(int words)
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 1, 1);
        VokTest::makeLearnBook(*m_fixture, m_book, words);
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        AppPref::instance()->setCurrentBookId(m_book);
    }
    // The program's window on the learn page, learning the book's new
    // words (or the study the option code names); null when the page did
    // not come up.
    LearnSheet* openLearnPage(int code = StudyOptionSheet::LearnNew)
    {
        if (!VokTest::selectShippedSkin())
            return nullptr;
        m_window = VokTest::openMainWindow(QRect(0, 0, 900, 680));
        // The tip shows over this window.
        TovTipWidget::destroyInstance();
        StudyOptionSheet* options = StudyOptionSheet::instance();
        options->setup(m_book, 1, -100, 0, false);
        // The counts may come a moment later.
        if (!QTest::qWaitFor([&] { return options->isVisible() && options->button(code)->isEnabled(); }, 30000))
            return nullptr;
        LearnSheet* page = m_window->learnSheet();
        options->button(code)->click();
        return page->isVisible() && page->currentCard() ? page : nullptr;
    }
    // The first count items of the book learned and due again.
    void makeItemsDue(int count)
    {
        for (int n = 1; n <= count; ++n) {
            VokTest::FixtureMem mem;
            mem.uid = DataFixture::defaultUid();
            mem.krid = VokTest::learnRefId(n);
            mem.level = 3;
            mem.bkid = m_book;
            m_fixture->addMemRow(mem);
        }
    }
    TovMessageBox* shownBox(const QString& name)
    {
        for (TovMessageBox* found : m_window->findChildren<TovMessageBox*>(name)) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    // The index in the page of the item whose word is word.
    int indexOf(LearnSheet* page, const QString& word)
    {
        VokLearnController* controller = page->controller();
        for (int i = 0; i < controller->count(); ++i) {
            if (controller->itemAt(i).question == word)
                return i;
        }
        return -1;
    }
    // Ctrl and a click on the word of the item at index, as a user adds a
    // word to the cloud's selection.
    void ctrlClickWord(VokCloudWidget* cloud, int index)
    {
        const std::vector<QRect> rects = cloud->wordRects();
        for (int i = 0; i < cloud->wordCount(); ++i) {
            if (cloud->wordAt(i).itemIndex == index) {
                QTest::mouseClick(cloud, Qt::LeftButton, Qt::ControlModifier, rects.at(size_t(i)).center());
                return;
            }
        }
        QFAIL("the word is not in the cloud");
    }
    // A key typed to the program's window, as the desktop sends it.
    void typeKey(Qt::Key key) { QTest::keyClick(m_window->outerWidget()->windowHandle(), key); }
    // The entry of the rank menu with that code: -3 加入生词本, -5 the
    // comments.
    QAction* rankMenuAction(int code)
    {
        QMenu* menu = DictDelegate::instance()->menu(1);
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (!action->isSeparator() && action->data().toInt() == code)
                return action;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { VokTest::workOffline(); }

    void cleanup()
    {
        StudyOptionSheet::destroyInstance();
        TovTipWidget::destroyInstance();
        if (m_window)
            VokTest::closeMainWindow(m_window);
        QVERIFY(VokTest::waitForMemsWriter());
        m_fixture.reset();
    }

    // Four words chosen in the cloud, the last of them a note already, and
    // 加入生词本 from the rank menu: the notes the notebook has room for are
    // added, the limit is said once when it held words back, and the tip
    // comes only when a word was really added. A removed note whose removal
    // has not gone up yet still takes its row: the box says so, and that a
    // sync makes room, rather than count a note the user no longer sees.
    void severalWordsNearTheNotebooksLimit_data()
    {
        const QString limit = QStringLiteral("Can not add note, because count exceed 2000.");
        const QString untilSync =
            QStringLiteral("Can not add note: notes you removed count towards the notebook's limit of 2000 until "
                           "the next sync. Sync to make room for new notes.");
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("removedUnsynced");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("box");
        QTest::newRow("1,997 notes: the three new words fill it") << 1997 << 0 << 3 << QString();
        QTest::newRow("1,999 notes: one of three added") << 1999 << 0 << 1 << limit;
        QTest::newRow("2,000 notes: none added") << 2000 << 0 << 0 << limit;
        QTest::newRow("1,999 notes and a removal not synced: none added") << 1999 << 1 << 0 << untilSync;
    }
    void severalWordsNearTheNotebooksLimit()
    {
        QFETCH(int, notes);
        QFETCH(int, removedUnsynced);
        QFETCH(int, added);
        QFETCH(QString, box);
        makeFixture(5);
        const QString notebook = m_fixture->addNotebookUser();
        LearnSheet* page = openLearnPage();
        QVERIFY(page);

        // word1 is a note already; other notes fill the notebook up to
        // `notes`.
        const int noted = indexOf(page, QStringLiteral("word1"));
        QVERIFY(noted >= 0);
        QVERIFY(VokKrecords::instance()->addNote(page->controller()->itemAt(noted)));
        const QString file = m_fixture->dataDir() + "/pack_" + notebook + ".rdb";
        QVERIFY(m_fixture->exec(
            file,
            QStringLiteral("with recursive n(i) as (select 2 union all select i + 1 from n where i < ?) "
                           "insert into krecords (id, _id, link_id, ref_id, kbiid, del, ts, sync) "
                           "select i, 'n' || i, 'l' || i, 'r' || i, 21, 0, 1, 1 from n"),
            {notes}));
        for (int id = notes + 1; id <= notes + removedUnsynced; ++id) {
            QVERIFY(m_fixture->exec(file,
                                    QStringLiteral("insert into krecords (id, _id, link_id, ref_id, kbiid, del, ts, "
                                                   "sync) values (?, ?, ?, 'r', 21, 1, 1, 0)"),
                                    {id, QStringLiteral("removed%1").arg(id), QStringLiteral("gone%1").arg(id)}));
        }
        VokTest::closeFixtureFile(file);

        page->findChild<QCheckBox*>(QStringLiteral("multiSelect"))->click();
        VokCloudWidget* cloud = page->cloud();
        for (const char* word : {"word2", "word3", "word4", "word1"})
            ctrlClickWord(cloud, indexOf(page, QString::fromLatin1(word)));
        QCOMPARE(int(cloud->selection().size()), 4);
        QAction* add = rankMenuAction(-3);
        QVERIFY(add && add->isEnabled());
        add->trigger();

        QCOMPARE(m_fixture->scalar(file, QStringLiteral("select count(*) from krecords where del = 0")).toInt(),
                 notes + added);
        VokTest::closeFixtureFile(file);
        const QStringList boxes = VokTest::visibleMessageBoxTexts().filter(QStringLiteral("Can not add note"));
        QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
        TovTipWidget* tip = TovTipWidget::instance();
        QCOMPARE(tip->isVisible(), added > 0);
        if (added > 0)
            QCOMPARE(tip->titleLabel()->text(), QStringLiteral("added to notebook."));
    }
    // Three words chosen in the cloud and 加入生词本, the last of them one
    // the notebook cannot take: none is kept, the box says nothing was
    // added, and no tip says otherwise.
    void severalWordsTheNotebookCannotTakeAreSaidNotAdded()
    {
        makeFixture(4);
        const QString notebook = m_fixture->addNotebookUser();
        LearnSheet* page = openLearnPage();
        QVERIFY(page);
        const QString file = m_fixture->dataDir() + "/pack_" + notebook + ".rdb";
        const VokKrecord refused = page->controller()->itemAt(indexOf(page, QStringLiteral("word3")));
        // The notebook's file is made as the page asks whether a word is in it.
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(m_fixture->exec(file, QStringLiteral("create trigger refused before insert on krecords when "
                                                     "new.link_id = '%1' begin select raise(abort, 'refused'); end")
                                          .arg(refused._id)));
        VokTest::closeFixtureFile(file);

        page->findChild<QCheckBox*>(QStringLiteral("multiSelect"))->click();
        VokCloudWidget* cloud = page->cloud();
        for (const char* word : {"word1", "word2", "word3"})
            ctrlClickWord(cloud, indexOf(page, QString::fromLatin1(word)));
        QCOMPARE(int(cloud->selection().size()), 3);
        QAction* add = rankMenuAction(-3);
        QVERIFY(add && add->isEnabled());
        add->trigger();

        const QString told = QCoreApplication::translate(
            "MainSheet", "Nothing was added to the notebook: it could not be saved on this computer.");
        QCOMPARE(VokTest::visibleMessageBoxTexts().count(told), 1);
        QVERIFY(!TovTipWidget::instance()->isVisible());
        QCOMPARE(m_fixture->scalar(file, QStringLiteral("select count(*) from krecords where del = 0")).toInt(), 0);
        VokTest::closeFixtureFile(file);
    }
    // All twenty due items of a review answered, then 继续学习 in the
    // finished dialog: nothing is due any more, so the dialog congratulates
    // (the answers were just written, and every read of the study went
    // well), and Return, typed where the keys go, closes it and the page.
    void continuingAFinishedReviewCongratulatesAndReturnCloses()
    {
        makeFixture(20);
        makeItemsDue(20);
        VokTest::setLearnPauses(1, -1);
        LearnSheet* page = openLearnPage(StudyOptionSheet::Review);
        QVERIFY(page);
        QCOMPARE(page->controller()->mode(), int(VokLearnController::Review));
        QCOMPARE(page->controller()->count(), 20);
        VokLearnFinishedDialog* finished = nullptr;
        const auto shown = [&finished] {
            finished = LearnSheet::finishedDialog();
            return finished && finished->isVisible();
        };
        for (int answers = 0; !shown(); ++answers) {
            QVERIFY2(answers < 60, "the review ends");
            QTRY_VERIFY_WITH_TIMEOUT(shown() || (!page->isWaitingNext() && page->currentCard()), 30000);
            if (!shown())
                QTest::mouseClick(page->buttonByData(LearnSheet::Known), Qt::LeftButton);
        }
        QVERIFY(finished->continueButton()->isVisible());
        // A choice between going on and finishing: neither is drawn as the
        // main answer, as the keys give neither.
        QVERIFY(VokTest::mainAnswers(finished).isEmpty());
        QTest::mouseClick(finished->continueButton(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(shown() && !finished->continueButton()->isVisible(), 30000);
        QCOMPARE(finished->textLabel()->text(), QStringLiteral("All item learned."));
        QVERIFY(finished->titleLabel()->isVisible());
        QVERIFY(VokTest::waitForMemsWriter(30000));
        QCOMPARE(m_fixture->scalar(m_fixture->userFile(), "select count(*) from mems where nrt > 1600086400").toInt(),
                 20);
        VokTest::closeFixtureFile(m_fixture->userFile());

        QCOMPARE(VokTest::mainAnswers(finished), QStringList{QStringLiteral("Close")});
        QTRY_VERIFY(VokTest::holdsFocus(finished));
        QTest::keyClick(finished->window()->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!finished->isVisible());
        QVERIFY(!page->isVisible());
    }

    // The question whether to end a study with items left draws No as its
    // main answer, as the exam's and the estimate's questions do, and the
    // keys that answer a box give it: the study goes on.
    void endingAStudyIsAskedWithNoForTheKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void endingAStudyIsAskedWithNoForTheKeys()
    {
        QFETCH(int, key);
        makeFixture(5);
        LearnSheet* page = openLearnPage();
        QVERIFY(page);
        auto* finish = page->findChild<QToolButton*>(QStringLiteral("finishLearn"));
        QVERIFY(finish);
        QTest::mouseClick(finish, Qt::LeftButton);
        QPointer<VokLearnFinishingDialog> question = page->finishingDialog();
        QVERIFY(question && question->isVisible());
        QCOMPARE(VokTest::mainAnswers(question), QStringList{QStringLiteral("No")});
        QVERIFY(!VokLearnTimer::instance()->isRunning());
        typeKey(Qt::Key(key));
        QVERIFY(!question || !question->isVisible());
        QVERIFY(page->isVisible());
        QVERIFY(VokLearnTimer::instance()->isRunning());
    }

    // The comment dialog of the card on screen opens with its text taking
    // what the user types at once.
    void aCommentIsTypedAsTheDialogOpens()
    {
        makeFixture(2);
        LearnSheet* page = openLearnPage();
        QVERIFY(page);
        QAction* comments = rankMenuAction(-5);
        QVERIFY(comments && comments->isVisible() && comments->isEnabled());
        comments->trigger();
        KrecordCommentDialog* dialog = KrecordCommentDialog::existing();
        QVERIFY(dialog && dialog->isVisible());
        for (const Qt::Key key : {Qt::Key_T, Qt::Key_Y, Qt::Key_P, Qt::Key_O})
            typeKey(key);
        QCOMPARE(dialog->textEdit()->toPlainText(), QStringLiteral("typo"));
        dialog->close();
    }

    // A full disk at the page's end (each answer was kept as it was given):
    // the box telling the answers were not saved comes over the learn
    // finished dialog and takes the keys; once there is room its OK saves
    // them.
    void theUnsavedAnswersBoxComesOverTheFinishedDialog()
    {
        makeFixture(2);
        const QString file = m_fixture->userFile();
        // Some room for the answers kept one by one; the page's rows then
        // find none, and the database ends the page's transaction as a
        // full disk does.
        QVERIFY(m_fixture->exec(file, "create table filler (b blob)"));
        QVERIFY(m_fixture->exec(file, "insert into filler values (zeroblob(262144))"));
        QVERIFY(m_fixture->exec(file, "delete from filler"));
        QVERIFY(m_fixture->exec(file, "create trigger page_fails before insert on mems "
                                      "begin select raise(rollback, 'database or disk is full'); end"));
        VokTest::closeFixtureFile(file);
        VokTest::FullDatabase full(file);
        LearnSheet* page = openLearnPage();
        QVERIFY(page);
        QSignalSpy failed(VokMemSave::instance(), &VokMemSave::saveFailed);
        for (const char* word : {"word1", "word2"}) {
            QTRY_VERIFY_WITH_TIMEOUT(!page->isWaitingNext() && page->currentCard()
                                         && page->currentCard()->krecord.question == QLatin1String(word),
                                     30000);
            QVERIFY2(!shownBox(QStringLiteral("answersNotSavedMsgBox")), word);
            QTest::mouseClick(page->buttonByData(LearnSheet::Known), Qt::LeftButton);
        }
        TovMessageBox* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = shownBox(QStringLiteral("answersNotSavedMsgBox"))), 30000);
        QVERIFY(failed.last().at(1).toBool());
        VokLearnFinishedDialog* finished = LearnSheet::finishedDialog();
        QTRY_VERIFY_WITH_TIMEOUT(finished && finished->isVisible(), 30000);
        QCoreApplication::processEvents();

        // What the user sees where the two lie over each other is the box.
        QCOMPARE(finished->parentWidget(), box->parentWidget());
        QVERIFY(VokTest::isSeenOver(box, finished));
        // The keys go to the box once the window is active.
        QVERIFY(VokTest::holdsFocus(box));

        QVERIFY(m_fixture->exec(file, "drop trigger page_fails"));
        VokTest::closeFixtureFile(file);
        box->buttonBox()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(VokTest::waitForMemsWriter(30000));
        QCOMPARE(m_fixture->scalar(file, "select count(*) from mems").toInt(), 2);
        VokTest::closeFixtureFile(file);
    }
};

VOK_TEST_MAIN_APP(TestLearnWindow)
#include "tst_learnwindow.moc"
