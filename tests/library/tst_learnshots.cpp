// Runs a short session in the main window with the default skin and saves
// pictures of it for a person to look at: the study option dialog, the first
// card, the answer shown, the pause after Forget, the finishing and the
// finished dialog. Every run checks the layout itself. For real fonts run it
// under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" library_tst_learnshots
// Pictures go to "learnshots" in the run's picture folder; $VOK_LEARNSHOTS_SKIN
// names another shipped skin.

#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "cardfixture.h"
#include "currentbookwidget.h"
#include "dictdelegate.h"
#include "fakeclock.h"
#include "learnfixture.h"
#include "learnprogressbar.h"
#include "learnsheet.h"
#include "mainwindow.h"
#include "mediafixture.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "shotfixture.h"
#include "windowfixture.h"
#include "speaker.h"
#include "studyoptionsheet.h"
#include "tovtitlebar.h"
#include "tovtitlebarwidget.h"
#include "tovwidgethelper.h"
#include "vokapplication.h"
#include "vokkrecords.h"
#include "voklearnfinisheddialog.h"
#include "voklearnfinishingdialog.h"
#include "voksheetmanager.h"
#include "vokwidgetutils.h"

using VokTest::CardItem;
using VokTest::DataFixture;

class TestLearnShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    MainWindow* m_window = nullptr;
    const QString m_book = QStringLiteral("5b00000000000000000000e1");

    LearnSheet* page() { return m_window->learnSheet(); }
    void shot(const QString& name, QWidget* area = nullptr)
    {
        VokTest::settleWidgets(6);
        QWidget* target = area ? area : m_window->outerWidget();
        const QString shotFault = VokTest::saveShot(target, VokTest::shotDir(QStringLiteral("learnshots")), name);
        QVERIFY2(shotFault.isEmpty(), qPrintable(shotFault));
        const QString fault = VokTest::layoutFault(page());
        QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
    }
    void click(int data) { QTest::mouseClick(page()->buttonByData(data), Qt::LeftButton); }
    // What the dialog's own title bar says.
    static QString shownTitle(TovDialog* dialog)
    {
        TovTitleBarWidget* bar = dialog->helper() ? dialog->helper()->titleBarWidget() : nullptr;
        return bar ? bar->titleBar()->title() : QStringLiteral("(no title bar)");
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        VokApplication::instance()->setSettings(AppPref::instance());
        // VOK_LEARNSHOTS_SKIN picks another shipped skin to look at.
        const QString skin = qEnvironmentVariableIsEmpty("VOK_LEARNSHOTS_SKIN")
                                 ? QStringLiteral("default")
                                 : qEnvironmentVariable("VOK_LEARNSHOTS_SKIN");
        QVERIFY(VokTest::selectShippedSkin(skin));
        m_fixture->addKbase(1, 1, 1);
        const QList<CardItem> items = {
            {QStringLiteral("abandon"), QStringLiteral("v. to leave behind for good; to give up completely"),
             QStringLiteral("<div id=\"notes_mmethod\"><p>a + band + on<br>A band leaves its stage and its fans "
                            "behind: it abandons them.</p></div><div id=\"notes_samples\"><p>Examples</p><ul><li>"
                            "<p>They had to abandon the car in the snow.</p><p>Sie mussten das Auto im Schnee "
                            "zur\u00fccklassen.</p></li></ul></div>"),
             QStringLiteral("\u0259\u02c8b\u00e6nd\u0259n"), 0, QStringLiteral("5c00000000000000000e0001")},
            {QStringLiteral("benevolent"), QStringLiteral("adj. kind and generous; well meaning"), QString(),
             QStringLiteral("b\u0259\u02c8nev\u0259l\u0259nt"), 0, QStringLiteral("5c00000000000000000e0002")},
            {QStringLiteral("candid"), QStringLiteral("adj. truthful and straightforward; frank"), QString(),
             QStringLiteral("\u02c8k\u00e6nd\u026ad"), 0, QStringLiteral("5c00000000000000000e0003")},
            {QStringLiteral("diligent"), QStringLiteral("adj. showing care and effort in one's work"), QString(),
             QStringLiteral("\u02c8d\u026al\u026ad\u0292\u0259nt"), 0, QStringLiteral("5c00000000000000000e0004")},
        };
        VokTest::makeCardPack(*m_fixture, 2, m_book, items, 1);
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        VokTest::setLearnPauses(20, -1);
        AppPref::instance()->setCurrentBookId(m_book);

        m_window = new MainWindow(true);
        VokApplication::instance()->setMainWindow(m_window);
        m_window->outerWidget()->setGeometry(40, 40, 900, 720);
        m_window->showWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->outerWidget()));
    }

    void cleanupTestCase()
    {
        delete LearnSheet::finishedDialog();
        StudyOptionSheet::destroyInstance();
        VokApplication::instance()->setMainWindow(nullptr);
        delete m_window;
        VokTest::waitForMemsWriter();
        m_fixture.reset();
        m_clock.reset();
    }

    // The options open over a window smaller than the learn page's room and
    // leave its size alone; choosing a way to learn makes the room, as much
    // of it as the screen has.
    void studyOptions()
    {
        QWidget* outer = m_window->outerWidget();
        outer->resize(MainWindow::AccountWidth, MainWindow::LearnHeight + 40);
        VokTest::settleWidgets(4);
        const QSize before = outer->size();
        QVERIFY(before.width() < MainWindow::LearnWidth);
        m_window->onLearn();
        StudyOptionSheet* options = StudyOptionSheet::instance();
        QVERIFY(options->isVisible());
        VokTest::settleWidgets(6);
        QVERIFY(options->geometry().width() > 0);
        QCOMPARE(outer->size(), before);
        shot(QStringLiteral("01_study_options"));
        options->button(StudyOptionSheet::LearnNew)->click();
        QVERIFY(page()->isVisible());
        QVERIFY(outer->width() >= qMin(int(MainWindow::LearnWidth), Vok::roomOnScreen(outer).width()));
        QVERIFY(outer->width() > before.width() || before.width() >= Vok::roomOnScreen(outer).width());
        // The later pictures at the window's first size.
        outer->resize(900, 720);
    }

    void firstCard()
    {
        QVERIFY(page()->currentCard());
        QCOMPARE(page()->currentCard()->krecord.question, QStringLiteral("abandon"));
        shot(QStringLiteral("02_first_card"));
    }

    void answerShown()
    {
        click(LearnSheet::ShowAnswer);
        QVERIFY(page()->isAnswerShown());
        shot(QStringLiteral("03_answer_shown"));
    }

    void pauseAfterForget()
    {
        click(LearnSheet::Forget);
        QCOMPARE(page()->answerMode(), int(LearnSheet::NextMode));
        shot(QStringLiteral("04_pause_after_forget"));
        click(LearnSheet::Forget);
        QCOMPARE(page()->currentCard()->krecord.question, QStringLiteral("benevolent"));
    }

    // The movable tool bar docked on the left and on top of the card.
    void toolbarDocked()
    {
        const QString key = QStringLiteral("%1/learnsheet_toolbar").arg(AppPref::instance()->currentUserId());
        page()->setToolbarMovable(true);
        for (int side : {int(Qt::AlignLeft), int(Qt::AlignTop)}) {
            AppPref::instance()->setValue(key, side);
            page()->toolbarLocating();
            QCOMPARE(page()->property("tool_align").toInt(), side);
            shot(side == Qt::AlignLeft ? QStringLiteral("04a_toolbar_left") : QStringLiteral("04b_toolbar_top"));
        }
        AppPref::instance()->remove(key);
        page()->setToolbarMovable(false);
        page()->toolbarLocating();
    }

    void finishingDialog()
    {
        QTest::mouseClick(page()->findChild<QToolButton*>(QStringLiteral("finishLearn")), Qt::LeftButton);
        VokLearnFinishingDialog* dialog = page()->finishingDialog();
        QVERIFY(dialog && dialog->isVisible());
        const QString title = shownTitle(dialog);
        shot(QStringLiteral("05_finishing_dialog"));
        dialog->noButton()->click();
        // It says in its title bar what it is about.
        QCOMPARE(title, QCoreApplication::translate("LearnSheet", "Finish Learn"));
    }

    void finishedDialog()
    {
        m_clock->advanceSecs(10);
        for (int i = 0; i < 12 && !LearnSheet::finishedDialog(); ++i) {
            click(LearnSheet::Known);
            static_cast<void>(QTest::qWaitFor([this] { return !page()->isWaitingNext(); }, 1000));
        }
        QVERIFY(LearnSheet::finishedDialog() && LearnSheet::finishedDialog()->isVisible());
        QCOMPARE(shownTitle(LearnSheet::finishedDialog()), QCoreApplication::translate("LearnSheet", "Finish Learn"));
        shot(QStringLiteral("06_finished_dialog"));
        LearnSheet::finishedDialog()->finishButton()->click();
        QVERIFY(!page()->isVisible());
        // Back on the start, the current book's bar shows what was studied.
        CurrentBookWidget* panel = m_window->currentBookWidget();
        QVERIFY(panel->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(panel->progressBar()->outerValue() > 0, 10000);
        shot(QStringLiteral("07_back_at_the_start"));
    }
};

VOK_TEST_MAIN_APP(TestLearnShots)

#include "tst_learnshots.moc"
