// The dictionary page as a user drives it: typing, the hint in the empty
// box, results and the exact hit, the card and "empty result!", the history
// with its clear question, another user signing in, and leaving the page
// after a rank change.

#include <memory>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "apppref.h"
#include "cardfixture.h"
#include "dictdelegate.h"
#include "dictfixture.h"
#include "dictsearchthread.h"
#include "dictsheet.h"
#include "dictview.h"
#include "fulldisk.h"
#include "learnfixture.h"
#include "mediafixture.h"
#include "messageboxanswer.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "tovlineedit.h"
#include "tovmessagebox.h"
#include "tovtipwidget.h"
#include "vokdatabase.h"
#include "vokdict.h"
#include "vokfileutil.h"
#include "vokkrecords.h"
#include "voksheetmanager.h"
#include "vokworkerregistry.h"
#include "windowfixture.h"

using VokTest::DataFixture;

namespace {
const QString OtherUser = QStringLiteral("5a00000000000000000000b2");
// Backtracks over every letter of a headword without a digit.
const QString SlowExpression = QStringLiteral("~^(\\w+)*\\d");
} // namespace

class TestDictView : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<DictSheet> m_sheet;

    DictView* view() { return m_sheet->view(); }
    QLineEdit* edit() { return view()->findChild<TovLineEdit*>("wordEdit")->lineEdit(); }
    QListView* list() { return view()->findChild<QListView*>("listView"); }
    QLabel* emptyLabel() { return view()->findChild<QLabel*>("dictEmptyLabel"); }
    QuestionBase* card() { return view()->findChild<QuestionBase*>("dictview_question"); }
    QFrame* historyFrame() { return view()->findChild<QFrame*>("frameHistory"); }
    QPushButton* clearButton() { return view()->findChild<QPushButton*>("clearHistoryBtn"); }

    QStringList listed()
    {
        QStringList words;
        QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            words << model->index(row, 0).data(DictDelegate::QuestionRole).toString();
        return words;
    }

    // Puts text into the box as if typed, without waiting for the delay.
    void search(const QString& text)
    {
        {
            const QSignalBlocker blocker(edit());
            edit()->setText(text);
        }
        view()->onSearch();
    }

    void addHistory(const QString& uid, const QStringList& newestFirst)
    {
        int id = 100;
        for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
            m_fixture->exec(m_fixture->userFile(uid),
                            "insert into dict_histories (id, uid, kbiid, search_string, answer) values (?, ?, 1, ?, '')",
                            {id++, uid, *it});
    }

    int historyCount(const QString& uid)
    {
        return m_fixture->scalar(m_fixture->userFile(uid), "select count(*) from dict_histories where uid = ?", {uid})
            .toInt();
    }

    void choose(int row)
    {
        list()->setCurrentIndex(list()->model()->index(row, 0));
    }

    // The dictionary with headwords on which the slow expression backtracks
    // for a long while each, after two it matches.
    void useSlowDictionary()
    {
        QList<VokTest::FixtureItem> words = VokTest::dictWords();
        words << VokTest::FixtureItem("a1", "one") << VokTest::FixtureItem("a2", "two");
        for (int i = 0; i < 26 * 26; ++i) {
            const QString tail = QString(QChar('a' + i / 26)) + QChar('a' + i % 26);
            words << VokTest::FixtureItem(QString(26, QLatin1Char('a')) + tail, "long");
        }
        VokTest::makeDictBook(*m_fixture, 6, words);
    }

    TovMessageBox* clearQuestion()
    {
        for (TovMessageBox* box : VokTest::visibleWindows<TovMessageBox>()) {
            if (box->objectName() == "clearHistory")
                return box;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
    }

    void cleanupTestCase() { VokWorkerRegistry::destroyInstance(); }

    void init()
    {
        m_fixture.reset(new DataFixture);
        QVERIFY(VokTest::selectShippedSkin());
        VokTest::makeDictBook(*m_fixture);
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        m_sheet.reset(new DictSheet);
        m_sheet->resize(900, 600);
        m_sheet->resetView();
        m_sheet->show();
        QApplication::setActiveWindow(m_sheet.get());
        QVERIFY(QTest::qWaitForWindowActive(m_sheet.get()));
    }

    void cleanup()
    {
        m_sheet.reset();
        QVERIFY(VokTest::waitForMemsWriter());
        m_fixture.reset();
    }

    void typingSearchesOnceForTheLastText()
    {
        QSignalSpy resets(list()->model(), &QAbstractItemModel::modelReset);
        edit()->setText("ap");
        QCoreApplication::processEvents();
        edit()->setText("app");
        QVERIFY(view()->isSearchPending());
        QVERIFY(historyFrame()->isHidden());
        QTRY_COMPARE(resets.count(), 1);
        QTest::qWait(DictView::SearchDelayMs + 100);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(listed(), (QStringList{"appear", "append", "apple", "Apply"}));
    }

    void slowFormsRunOnTheWorker()
    {
        auto* searcher = view()->findChild<DictSearchThread*>();
        QSignalSpy answers(searcher, &DictSearchThread::searchFinished);
        search("a?e");
        QVERIFY(view()->isSearchPending());
        QTRY_COMPARE(listed(), (QStringList{"ace", "age", "ape"}));
        QCOMPARE(answers.count(), 1);
        QVERIFY(!view()->isSearchPending());
    }

    void aSupersededAnswerIsDropped()
    {
        auto* searcher = view()->findChild<DictSearchThread*>();
        search("a*e");
        search("apr");
        QCOMPARE(listed(), (QStringList{"apricot", "apron"}));
        // The older look-up is stopped or never starts; an answer it still
        // gives is not shown.
        QTRY_VERIFY(!searcher->isSearching());
        QTest::qWait(50);
        QCOMPARE(listed(), (QStringList{"apricot", "apron"}));
        // Emptying the box drops an answer still under way as well.
        search("~^a");
        search("");
        QTRY_VERIFY(!searcher->isSearching());
        QTest::qWait(50);
        QVERIFY(!historyFrame()->isHidden());
        QVERIFY(listed().isEmpty());
    }

    void theExactHitShowsItsAnswerAndReturnOpensIt()
    {
        search("APPLE");
        QCOMPARE(listed(), QStringList{"apple"});
        QCOMPARE(list()->sizeHintForRow(0), int(DictDelegate::AnswerRowHeight));
        search("ap");
        QCOMPARE(list()->sizeHintForRow(0), int(DictDelegate::PlainRowHeight));

        edit()->setText("apple");
        QTest::keyClick(edit(), Qt::Key_Return);
        QVERIFY(card());
        QVERIFY(card()->isVisible());
        QCOMPARE(card()->krecord.question, QString("apple"));
        QVERIFY(emptyLabel()->isHidden());
        QCOMPARE(edit()->selectedText(), QString("apple"));
        QCOMPARE(historyCount(DataFixture::defaultUid()), 1);

        // Return on a word the dictionary lacks.
        edit()->setText("applesauce");
        QTest::keyClick(edit(), Qt::Key_Return);
        QVERIFY(emptyLabel()->isVisible());
        QVERIFY(card()->isHidden());
        QCOMPARE(historyCount(DataFixture::defaultUid()), 1);
    }

    // Enter on a prefix or a pattern opens what the list offers: the
    // selected row, else the first match (once a pattern's look-up is in).
    void returnOpensTheSelectedOrTheFirstMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("opened");
        QTest::newRow("a prefix") << "apr" << -1 << "apricot";
        QTest::newRow("a prefix, the second row selected") << "apr" << 1 << "apron";
        QTest::newRow("a pattern still being looked up") << "a?e" << -1 << "ace";
    }
    void returnOpensTheSelectedOrTheFirstMatch()
    {
        QFETCH(QString, text);
        QFETCH(int, selected);
        QFETCH(QString, opened);
        search(text);
        if (selected >= 0) {
            choose(selected);
            // The selection shows its card after its delay: Enter is faster.
            QVERIFY(!card() || card()->isHidden());
        }
        QTest::keyClick(edit(), Qt::Key_Return);
        QTRY_VERIFY(card() && card()->isVisible());
        QCOMPARE(card()->krecord.question, opened);
        QVERIFY(emptyLabel()->isHidden());
    }

    // A look-up whose expression backtracks on every headword is bounded:
    // out of time it lists what it found and says it stopped.
    void aLookUpOutOfTimeShowsWhatItFoundAndSaysItStopped()
    {
        useSlowDictionary();
        view()->searcher()->setTimeLimit(300);
        search(SlowExpression);
        // The list says it is being looked for, and holds nothing older.
        QVERIFY(view()->searchNote()->isVisible());
        QVERIFY(listed().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(view()->searchNote()->property("stopped").toBool(), 10000);
        QVERIFY(view()->searchNote()->isVisible());
        QCOMPARE(listed(), (QStringList{"a1", "a2"}));
        QVERIFY(!view()->isSearchPending());
        // The next look-up takes the note away.
        search("a1");
        QVERIFY(view()->searchNote()->isHidden());
    }

    // The user moves on while such a look-up runs: it stops at once, so
    // the next look-up is answered without waiting behind it; and at exit
    // the worker ends before the packs and the database go.
    void aRunningLookUpStopsWhenTheUserMovesOn_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("a newer look-up") << "newer";
        QTest::newRow("back to the history") << "history";
        QTest::newRow("the box cleared") << "clear";
        QTest::newRow("the program closing") << "exit";
    }
    void aRunningLookUpStopsWhenTheUserMovesOn()
    {
        QFETCH(QString, move);
        useSlowDictionary();
        // Far longer than the test waits: only the stop can end it in time.
        view()->searcher()->setTimeLimit(600000);
        QSignalSpy answers(view()->searcher(), &DictSearchThread::searchFinished);
        search(SlowExpression);
        QTRY_VERIFY(view()->searcher()->isSearching());
        if (move == "exit") {
            QVERIFY(VokWorkerRegistry::instance()->stopAll(5000));
            QVERIFY(view()->searcher()->isFinished());
            return;
        }
        if (move == "history")
            view()->setHistoryMode(true);
        else if (move == "clear")
            view()->onClear();
        search("a?e");
        QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{"ace", "age", "ape"}), 5000);
        QVERIFY(view()->searchNote()->isHidden());
        QVERIFY(!answers.isEmpty());
        QCOMPARE(answers.first().at(3).toBool(), false);
    }

    // An expression that does not compile is a typing error to be told,
    // not a word the dictionary lacks; Enter on it opens nothing.
    void anInvalidExpressionIsSaidToBeInvalid()
    {
        search("ap");
        QVERIFY(!listed().isEmpty());
        edit()->setText("~[(");
        QTest::keyClick(edit(), Qt::Key_Return);
        QVERIFY(view()->searchNote()->isVisible());
        QVERIFY2(view()->searchNote()->text().startsWith("This is not a valid regular expression: "),
                 qPrintable(view()->searchNote()->text()));
        QVERIFY(view()->searchNote()->property("stopped").toBool());
        QVERIFY(listed().isEmpty());
        QVERIFY(emptyLabel()->isHidden());
        QVERIFY(!view()->isSearchPending());
        // Mended, it is looked up as usual and the note goes.
        search("~^a.e$");
        QTRY_COMPARE(listed(), (QStringList{"ace", "age", "ape"}));
        QVERIFY(view()->searchNote()->isHidden());
    }

    void choosingARowShowsItsCard()
    {
        search("ap");
        choose(6);
        QTRY_VERIFY(card() && card()->isVisible());
        QCOMPARE(card()->krecord.question, QString("apple"));
        // The chosen word goes into the box without a new search.
        QCOMPARE(edit()->text(), QString("apple"));
        QVERIFY(!view()->isSearchPending());
        QCOMPARE(listed().size(), 11);
        QuestionBase* first = card();
        choose(7);
        QTRY_COMPARE(card()->krecord.question, QString("Apply"));
        QCOMPARE(card(), first);
        // Both are in the history now, the latest on top.
        view()->setHistoryMode(true);
        QCOMPARE(listed(), (QStringList{"Apply", "apple"}));
    }

    void aHistoryEntryWithoutMatchShowsEmptyResult()
    {
        addHistory(DataFixture::defaultUid(), {"zzz", "ace"});
        view()->setHistoryMode(true);
        QCOMPARE(listed(), (QStringList{"zzz", "ace"}));
        QVERIFY(clearButton()->isEnabled());
        choose(0);
        QTRY_VERIFY(emptyLabel()->isVisible());
        QCOMPARE(emptyLabel()->text(), QString("empty result!"));
        choose(1);
        QTRY_VERIFY(card() && card()->isVisible());
        QVERIFY(emptyLabel()->isHidden());
        QCOMPARE(card()->krecord.answer, QString("a playing card"));
    }

    void aNewListOfMatchesTakesAwayAnEarlierEmptyResult()
    {
        addHistory(DataFixture::defaultUid(), {"zzz"});
        view()->setHistoryMode(true);
        choose(0);
        QTRY_VERIFY(emptyLabel()->isVisible());
        search("ap");
        QVERIFY(!listed().isEmpty());
        QVERIFY(emptyLabel()->isHidden());
    }

    void theHintComesAndGoes()
    {
        view()->clearInput();
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit(), &out);
        QCOMPARE(edit()->text(), DictView::placeholderText());
        QVERIFY(edit()->property("empty").toBool());
        QVERIFY(!historyFrame()->isHidden());

        QTest::mouseClick(edit(), Qt::LeftButton);
        QVERIFY(edit()->text().isEmpty());
        QVERIFY(!edit()->property("empty").toBool());
        QVERIFY(!historyFrame()->isHidden());
        QCoreApplication::sendEvent(edit(), &out);
        QCOMPARE(edit()->text(), DictView::placeholderText());

        // A letter typed into the hint replaces it.
        QTest::keyClick(edit(), Qt::Key_A);
        QCOMPARE(edit()->text(), QString("a"));
        // Text behind the hint (pasted, say): the hint goes when it searches.
        search(DictView::placeholderText() + "apr");
        QCOMPARE(edit()->text(), QString("apr"));
        QCOMPARE(listed(), (QStringList{"apricot", "apron"}));
    }

    void anotherUserStartsAfresh()
    {
        addHistory(DataFixture::defaultUid(), {"ace"});
        search("apple");
        choose(0);
        QTRY_VERIFY(card() && card()->isVisible());
        m_sheet->hide();

        AppPref::instance()->setCurrentUserId(OtherUser);
        addHistory(OtherUser, {"banana", "age"});
        AppPref::instance()->setValue("login_user_changed", true);
        m_sheet->show();
        QCOMPARE(listed(), (QStringList{"banana", "age"}));
        QVERIFY(card()->isHidden());
        QVERIFY(emptyLabel()->isHidden());
        QCOMPARE(edit()->text(), DictView::placeholderText());
        QVERIFY(!AppPref::instance()->value("login_user_changed").toBool());

        // Shown again without a change: the page stays as it is.
        search("ban");
        m_sheet->hide();
        m_sheet->show();
        QCOMPARE(listed(), QStringList{"banana"});
    }

    void clearingTheHistoryAsksFirst()
    {
        addHistory(DataFixture::defaultUid(), {"apple", "ace"});
        view()->setHistoryMode(true);
        QTest::mouseClick(clearButton(), Qt::LeftButton);
        TovMessageBox* box = clearQuestion();
        QVERIFY(box);
        box->buttonBox()->button(QDialogButtonBox::No)->click();
        QTRY_VERIFY(!clearQuestion());
        QCOMPARE(historyCount(DataFixture::defaultUid()), 2);
        QCOMPARE(listed().size(), 2);
        QVERIFY(clearButton()->isEnabled());

        QTest::mouseClick(clearButton(), Qt::LeftButton);
        box = clearQuestion();
        QVERIFY(box);
        box->buttonBox()->button(QDialogButtonBox::Yes)->click();
        QCOMPARE(historyCount(DataFixture::defaultUid()), 0);
        QVERIFY(listed().isEmpty());
        QVERIFY(!clearButton()->isEnabled());
        view()->setHistoryMode(true);
        QVERIFY(!clearButton()->isEnabled());
    }

    void theBackButtonReturnsToTheHistory()
    {
        QPushButton* back = m_sheet->backButtonWidget();
        QVERIFY(back->isHidden());
        search("ap");
        QVERIFY(!back->isHidden());
        QCOMPARE(back->text(), QString("History"));
        back->click();
        QVERIFY(back->isHidden());
        QVERIFY(edit()->text().isEmpty());
        QVERIFY(!historyFrame()->isHidden());
    }

    void leavingTellsOfARankChangeOnly()
    {
        QSignalSpy finished(m_sheet.get(), &DictSheet::dictFinished);
        search("apple");
        choose(0);
        QTRY_VERIFY(card() && card()->isVisible());
        m_sheet->closeSheet();
        QCOMPARE(finished.count(), 0);

        m_sheet->resetView();
        m_sheet->show();
        search("ace");
        choose(0);
        QTRY_VERIFY(card() && card()->isVisible());
        QCOMPARE(card()->krecord.question, QString("ace"));
        // The user marks the word "Finished" from the card's rank menu.
        QMetaObject::invokeMethod(card(), "onShowMenu");
        QMenu* menu = DictDelegate::instance()->menu(1);
        QVERIFY(menu);
        QAction* finishedRank = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == 4 && !action->isSeparator())
                finishedRank = action;
        }
        QVERIFY(finishedRank);
        finishedRank->trigger();
        menu->hide();
        QVERIFY(VokTest::waitForMemsWriter());
        m_sheet->closeSheet();
        QCOMPARE(finished.count(), 1);
        // Reported once; the next visit starts without a change.
        m_sheet->resetView();
        m_sheet->show();
        m_sheet->closeSheet();
        QCOMPARE(finished.count(), 1);
    }

    // 加入生词本 from a card of the dictionary page in the program's window,
    // on a notebook that cannot be written: nothing is added, and a box
    // says so; a full disk is named by its folder, as the program's other
    // boxes about a full disk do.
    void addingToANotebookThatCannotBeWrittenSaysSo_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("a full disk") << true;
        QTest::newRow("a failed write") << false;
    }
    void addingToANotebookThatCannotBeWrittenSaysSo()
    {
        QFETCH(bool, fullDisk);
        // The dictionary page of the program's window, where the main
        // sheet's boxes show.
        m_sheet.reset();
        const QString notebook = m_fixture->dataDir() + "/pack_" + m_fixture->addNotebookUser() + ".rdb";
        QVERIFY(VokFileUtil::copyDatabaseTemplate(VokDatabase::instance()->templateFile("notebook"), notebook));
        // Another connection keeps the notebook's log open, as the
        // program's workers do: a full disk lets it be read, not written.
        QCOMPARE(m_fixture->scalar(notebook, "select count(*) from krecords").toInt(), 0);
        if (!fullDisk)
            QVERIFY(m_fixture->exec(notebook, "create trigger refused before insert on krecords "
                                              "begin select raise(abort, 'refused'); end"));
        MainWindow* window = VokTest::openMainWindow(QRect(0, 0, 900, 680));
        const auto closeWindow = qScopeGuard([&window] { VokTest::closeMainWindow(window); });
        TovTipWidget::destroyInstance();
        QToolButton* entry = window->findChild<QToolButton*>("dict");
        QVERIFY(entry && entry->isVisible());
        entry->click();
        QTRY_VERIFY(!VokDict::instance()->isIndexing());
        DictView* page = window->dictSheet()->view();
        QLineEdit* box = page->findChild<TovLineEdit*>("wordEdit")->lineEdit();
        {
            const QSignalBlocker blocker(box);
            box->setText("apple");
        }
        page->onSearch();
        auto* results = page->findChild<QListView*>("listView");
        QTRY_VERIFY(results->model()->rowCount() > 0);

        std::unique_ptr<VokTest::FullDisk> full(fullDisk ? new VokTest::FullDisk(m_fixture->dataDir()) : nullptr);
        results->setCurrentIndex(results->model()->index(0, 0));
        QuestionBase* shown = nullptr;
        QTRY_VERIFY((shown = page->findChild<QuestionBase*>("dictview_question")) && shown->isVisible());
        QCOMPARE(shown->krecord.question, QString("apple"));
        QMetaObject::invokeMethod(shown, "onShowMenu");
        QMenu* menu = DictDelegate::instance()->menu(shown->krecord.kbiid);
        QAction* add = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->data().toInt() == -3)
                add = action;
        }
        QVERIFY(add && add->isVisible());
        add->trigger();
        menu->hide();

        const QString folder = QDir::toNativeSeparators(QDir(m_fixture->dataDir()).absolutePath());
        const QString told =
            fullDisk ? QCoreApplication::translate("MainSheet", "Nothing was added to the notebook: the disk that "
                                                                "holds %1 is full. Please free some space, then try "
                                                                "again.")
                           .arg(TovMessageBox::wrappablePath(folder))
                     : QCoreApplication::translate("MainSheet", "Nothing was added to the notebook: it could not be "
                                                                "saved on this computer.");
        QTRY_VERIFY2(VokTest::visibleMessageBoxTexts().contains(told),
                     qPrintable(VokTest::visibleMessageBoxTexts().join('\n')));
        QCOMPARE(VokTest::visibleMessageBoxTexts().count(told), 1);
        full.reset();
        QVERIFY(!VokKrecords::instance()->isNoteExists(shown->krecord._id));
        QCOMPARE(m_fixture->scalar(notebook, "select count(*) from krecords").toInt(), 0);
        QVERIFY(!TovTipWidget::instance()->isVisible());
    }
};

VOK_TEST_MAIN_APP(TestDictView)
#include "tst_dictview.moc"
