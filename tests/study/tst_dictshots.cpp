// Opens the dictionary page in the main window over the demo dictionary with
// the default skin and saves pictures of it for a person to look at: the
// history, a result list, the exact hit, a card, "empty result!", the
// clear-history question and a rank menu with a hovered action. Every run
// checks the layout itself. For real fonts run it under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" study_tst_dictshots
// (QT_SCALE_FACTOR=2 for the double-density pictures). Pictures go to
// "dictshots" in the run's picture folder.

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include "cardfixture.h"
#include "dictdelegate.h"
#include "dictfixture.h"
#include "dictsheet.h"
#include "dictview.h"
#include "historylist.h"
#include "learnfixture.h"
#include "mainwindow.h"
#include "mediafixture.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "shotfixture.h"
#include "tovlineedit.h"
#include "tovmessagebox.h"
#include "vokapplication.h"
#include "vokdict.h"
#include "voksheetmanager.h"
#include "vokworkerregistry.h"

using VokTest::DataFixture;

class TestDictShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    MainWindow* m_window = nullptr;

    DictSheet* page() { return m_window->dictSheet(); }
    DictView* view() { return page()->view(); }
    QLineEdit* edit() { return view()->findChild<TovLineEdit*>("wordEdit")->lineEdit(); }
    QListView* list() { return view()->findChild<QListView*>("listView"); }
    QuestionBase* card() { return view()->findChild<QuestionBase*>("dictview_question"); }

    void shot(const QString& name, QWidget* target = nullptr)
    {
        VokTest::settleWidgets(6);
        const QString fault = VokTest::saveShot(target ? target : m_window->outerWidget(),
                                                VokTest::shotDir(QStringLiteral("dictshots")), name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString outside = VokTest::layoutFault(page());
        QVERIFY2(outside.isEmpty(), qPrintable(name + ": " + outside));
    }

    void type(const QString& text)
    {
        QTest::mouseClick(edit(), Qt::LeftButton);
        edit()->setText(text);
        QTRY_VERIFY(!view()->isSearchPending());
    }

    void choose(const QString& word)
    {
        const QModelIndexList found = list()->model()->match(list()->model()->index(0, 0),
                                                             DictDelegate::QuestionRole, word, 1, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(word + " is not listed"));
        list()->setCurrentIndex(found.first());
        QTRY_VERIFY(view()->findChild<QLabel*>("dictEmptyLabel")->isVisible()
                    || (card() && card()->isVisible() && card()->krecord.question.compare(word, Qt::CaseInsensitive) == 0));
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
        m_fixture.reset(new DataFixture);
        VokApplication::instance()->setSettings(AppPref::instance());
        QVERIFY(VokTest::selectShippedSkin());
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        VokTest::useDemoDictionary(*m_fixture);
        // A few words looked up before, one the dictionary lacks.
        QCOMPARE(VokDict::instance()->dictBookId(), VokTest::demoDictBookId());
        HistoryList history;
        for (const char* word : {"vivid", "Resolve", "serendipity", "benefit", "abandon"})
            history.addHisRec(word);

        m_window = new MainWindow(true);
        VokApplication::instance()->setMainWindow(m_window);
        m_window->outerWidget()->setGeometry(40, 40, 900, 640);
        m_window->showWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->outerWidget()));
        // Without a window manager (a bare Xvfb) the window may stay inactive.
        QApplication::setActiveWindow(m_window->outerWidget());
        static_cast<void>(QTest::qWaitForWindowActive(m_window->outerWidget(), 1000));
        QToolButton* entry = m_window->findChild<QToolButton*>("dict");
        QVERIFY2(entry && entry->isVisible(), "the main window offers no dictionary");
        QTest::mouseClick(entry, Qt::LeftButton);
        QVERIFY(page()->isVisible());
        QTRY_VERIFY(!VokDict::instance()->isIndexing());
    }

    void cleanupTestCase()
    {
        VokApplication::instance()->setMainWindow(nullptr);
        delete m_window;
        VokTest::waitForMemsWriter();
        m_fixture.reset();
    }

    void history()
    {
        QCOMPARE(list()->model()->rowCount(), 5);
        // The first showing after a user signed in: the hint in the box.
        QCOMPARE(edit()->text(), DictView::placeholderText());
        shot("dict_history");
    }

    void results()
    {
        type("con");
        QVERIFY(list()->model()->rowCount() > 5);
        shot("dict_results");
        type("complex");
        QCOMPARE(list()->model()->rowCount(), 1);
        QCOMPARE(list()->sizeHintForRow(0), int(DictDelegate::AnswerRowHeight));
        shot("dict_exact_hit");
    }

    void aCard()
    {
        type("re");
        choose("resolve");
        QVERIFY(card()->isVisible());
        shot("dict_card");
    }

    void emptyResult()
    {
        page()->slotBackButtonClicked();
        choose("serendipity");
        QVERIFY(view()->findChild<QLabel*>("dictEmptyLabel")->isVisible());
        shot("dict_empty_result");
    }

    void clearHistoryQuestion()
    {
        QTest::mouseClick(view()->findChild<QPushButton*>("clearHistoryBtn"), Qt::LeftButton);
        // With a main window the question sits in its dialog frame.
        TovMessageBox* box = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* shown = qobject_cast<TovMessageBox*>(widget);
            if (shown && shown->isVisible() && shown->objectName() == "clearHistory")
                box = shown;
        }
        QVERIFY(box);
        shot("dict_clear_question", box);
        box->buttonBox()->button(QDialogButtonBox::No)->click();
    }

    void rankMenu()
    {
        type("vivid");
        choose("vivid");
        card()->onShowMenu();
        QMenu* menu = DictDelegate::instance()->menu(card()->krecord.kbiid);
        QVERIFY(menu && menu->isVisible());
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == 4 && !action->isSeparator())
                menu->setActiveAction(action);
        }
        shot("dict_rank_menu", menu);
        menu->hide();
    }
};

int main(int argc, char** argv)
{
    VokTest::initEnvironment();
    VokApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    VokTest::useShotLanguage();
    TestDictShots tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_dictshots.moc"
