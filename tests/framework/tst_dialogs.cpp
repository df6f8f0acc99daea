#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "fakeclock.h"
#include "fwtest.h"
#include "hangguard.h"
#include "messageboxanswer.h"
#include "syncmessagebox.h"
#include "tovdialog.h"
#include "tovmainwindow.h"
#include "tovmessagebox.h"
#include "vokpref.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "vokwidgetutils.h"

namespace {

// A dialog whose content asks for a given width.
class WideDialog : public TovDialog
{
public:
    explicit WideDialog(int width, int height = 60)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget(this);
        content->setFixedSize(width, height);
        layout->addWidget(content);
    }
};

// Stands in for the desktop's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

// Skinned dialogs over the main window's page area, and the message boxes
// built on them.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void widthIsClampedToThePageArea_data();
    void widthIsClampedToThePageArea();
    void dialogIsCentredOnThePageArea_data();
    void dialogIsCentredOnThePageArea();
    void dialogWithoutAMainWindowIsCentredOnTheScreen();
    void twoDialogsKeepTheFrameUpUntilBothClose();
    void waitingDialogDoesNotTakeTheFrameFromAnother();
    void topPageIsDisabledWhileADialogShows();
    void aDialogNotShownStaysHiddenUnderOthers();
    void answeredNoticesAreFreed_data();
    void answeredNoticesAreFreed();
    void contentMarginOfADialog();
    void addressTheDesktopCannotOpenIsShown();
    void dialogPaintsItsBackgroundUnderEverySkin();
    void boxAnswersOnceForKeys_data();
    void boxAnswersOnceForKeys();
    void theBoxTakesItsKeysFromThePageBeneath();
    void whatIsTypedGoesToTheBoxSeenOnTopWhileThePageHasTheFocus();
    void aKeyTheDialogLeavesIsNotHandedBackToIt();
    void theKeyboardGoesBackToTheFieldWhenTheBoxGoes_data();
    void theKeyboardGoesBackToTheFieldWhenTheBoxGoes();
    void keysAnswerTheBoxWhateverTheMouseDidInItsText_data();
    void keysAnswerTheBoxWhateverTheMouseDidInItsText();
    void buttonAnswerIsNotFollowedByClose();
    void customYesButtonAnswersYes();
    void execResultWaitsForTheAnswer();
    void quitEndsEveryWaitingBoxAsItsCloseWould();
    void titleBarButtonsWaitWhileTheContentAnswers();
    void standardButtonsCarryTextsAndNames();
    void aPathWrapsAnywhereAndIsCopiedWhole();
    void aLineTooLongForTheBoxWraps_data();
    void aLineTooLongForTheBoxWraps();
    void syncBoxShowsMessagesInTurnAndCloses();

private:
    QSize pageArea() const { return m_window->centralWidget()->size(); }

    VokTest::ProgramDir* m_program = nullptr;
    VokPref* m_pref = nullptr;
    FwTest::FixtureSkins* m_skins = nullptr;
    TovMainWindow* m_window = nullptr;
};

void TestDialogs::init()
{
    m_program = new VokTest::ProgramDir;
    m_pref = new VokPref;
    VokApplication::instance()->setSettings(m_pref);
    m_skins = new FwTest::FixtureSkins;
    m_window = new TovMainWindow;
    m_window->setCentralWidget(new QWidget);
    VokApplication::instance()->setMainWindow(m_window);
    m_window->outerWidget()->setGeometry(0, 0, 1040, 760);
    m_window->showWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(m_window->outerWidget()));
    m_window->createDialogFrame();
}

void TestDialogs::cleanup()
{
    VokApplication::instance()->setMainWindow(nullptr);
    delete m_window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VokSheetManager::destroyInstance();
    delete m_skins;
    FwTest::dropSettings(m_pref);
    delete m_program;
}

void TestDialogs::widthIsClampedToThePageArea_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("hint");
    QTest::newRow("narrow dialog grows to 300") << 200 << 300;
    QTest::newRow("wide dialog leaves 20 of the page") << 1200 << -20;
    QTest::newRow("in between stays") << 500 << 500;
}

void TestDialogs::widthIsClampedToThePageArea()
{
    QFETCH(int, content);
    QFETCH(int, hint);
    WideDialog dialog(content);
    const int expected = hint < 0 ? pageArea().width() + hint : hint;
    QCOMPARE(dialog.sizeHint().width(), expected);
}

void TestDialogs::dialogIsCentredOnThePageArea_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("fits") << 100;
    QTest::newRow("taller than the page area") << 2000;
}

void TestDialogs::dialogIsCentredOnThePageArea()
{
    QFETCH(int, height);
    WideDialog dialog(400, height);
    dialog.showDialog();
    QVERIFY(dialog.isVisible());
    // Over the main window the dialog lies on the dialog frame, inside the window.
    QCOMPARE(dialog.parentWidget(), static_cast<QWidget*>(m_window->dialogFrame()));
    QVERIFY(!dialog.isWindow());
    const QSize area = pageArea();
    const int y = (area.height() - dialog.height()) / 2 - 20;
    QCOMPARE(dialog.pos(), QPoint((area.width() - dialog.width()) / 2, y < 1 ? 0 : y));
    dialog.close();
}

void TestDialogs::dialogWithoutAMainWindowIsCentredOnTheScreen()
{
    // A program that shows a message before (or without) its window: the box
    // stands on its own in the middle of the screen, whole.
    VokApplication::instance()->setMainWindow(nullptr);
    TovMessageBox* box = TovMessageBox::information(QStringLiteral("The current version is the latest one."));
    QVERIFY(box->isWindow());
    QTest::qWait(50);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = box->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                  .arg(frame.width()).arg(frame.height())));
    QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);
    delete box;
}

void TestDialogs::twoDialogsKeepTheFrameUpUntilBothClose()
{
    QFrame* frame = m_window->dialogFrame();
    WideDialog first(300);
    WideDialog second(300);
    first.showDialog();
    second.showDialog();
    second.showDialog();
    QCOMPARE(TovDialog::dialogRefCount(), 2);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->geometry(), QRect(0, 0, m_window->width(), m_window->height()));
    second.close();
    QCOMPARE(TovDialog::dialogRefCount(), 1);
    QVERIFY(frame->isVisible());
    second.close();
    QCOMPARE(TovDialog::dialogRefCount(), 1);
    first.close();
    QCOMPARE(TovDialog::dialogRefCount(), 0);
    QVERIFY(!frame->isVisible());
}

void TestDialogs::waitingDialogDoesNotTakeTheFrameFromAnother()
{
    QFrame* frame = m_window->dialogFrame();
    WideDialog open(300);
    open.showDialog();
    // The second one is answered by its button (it hides), then execLoop closes it.
    TovMessageBox box(TovMessageBox::Info, QStringLiteral("Saved."), QString(), QDialogButtonBox::Ok,
                      QDialogButtonBox::Ok);
    QTimer::singleShot(50, &box, [&box] { box.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
    QCOMPARE(box.execResult(), int(QDialogButtonBox::Ok));
    QCOMPARE(TovDialog::dialogRefCount(), 1);
    QVERIFY(frame->isVisible());
    open.close();
    QVERIFY(!frame->isVisible());
}

// A dialog made ahead of its use (the share dialog, ready for the next
// session) stays out of sight when another dialog brings up the frame.
void TestDialogs::aDialogNotShownStaysHiddenUnderOthers()
{
    WideDialog waiting(300);
    TovMessageBox* box = TovMessageBox::information(QStringLiteral("Saved."));
    QVERIFY(m_window->dialogFrame()->isVisible());
    QVERIFY(box->isVisible());
    QVERIFY(!waiting.isVisible());
    box->close();
}

// A link the desktop has a program for goes there and nothing else shows;
// one it cannot open (the test platform opens nothing by itself) brings a
// box with the address to copy instead of doing nothing.
void TestDialogs::addressTheDesktopCannotOpenIsShown()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    const QUrl site(QStringLiteral("https://example.org/site/company/view/about"));
    QVERIFY(Vok::openOutside(site));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.opened, QList<QUrl>{site});
    QVERIFY(m_window->findChildren<TovMessageBox*>().isEmpty());

    QVERIFY(!Vok::openOutside(QUrl(QStringLiteral("mailto:help@example.org?subject=Vok"))));
    const QList<TovMessageBox*> boxes = m_window->findChildren<TovMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    TovMessageBox* box = boxes.first();
    QVERIFY(box->isVisible());
    QVERIFY2(box->textLabel()->text().endsWith(QStringLiteral("mailto:help@example.org?subject=Vok")),
             qPrintable(box->textLabel()->text()));
    QVERIFY(box->textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    box->close();
}

// Notices nobody keeps free themselves once answered, by a button or by
// closing; fifty answered notices leave no box behind.
void TestDialogs::answeredNoticesAreFreed_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("by the button") << true;
    QTest::newRow("closed") << false;
}
void TestDialogs::answeredNoticesAreFreed()
{
    QFETCH(bool, byButton);
    QList<QPointer<TovMessageBox>> boxes;
    for (int i = 0; i < 50; ++i) {
        TovMessageBox* box = i % 2 ? TovMessageBox::warning(QStringLiteral("sync failed"))
                                   : TovMessageBox::information(QStringLiteral("sync failed"));
        boxes << box;
        if (byButton)
            box->buttonBox()->button(QDialogButtonBox::Ok)->click();
        else
            box->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<TovMessageBox>& box : qAsConst(boxes))
        QVERIFY(box.isNull());
    QCOMPARE(TovDialog::dialogRefCount(), 0);
}

void TestDialogs::topPageIsDisabledWhileADialogShows()
{
    auto* home = new VokSheet(m_window->centralWidget());
    home->show();
    auto* top = new VokSheet(m_window->centralWidget());
    top->show();
    WideDialog dialog(300);
    dialog.showDialog();
    QVERIFY(!top->isEnabled());
    QVERIFY(top->property("disabled").toBool());
    QVERIFY(home->isEnabled());
    dialog.close();
    QVERIFY(top->isEnabled());
    QVERIFY(!top->property("disabled").toBool());
}

void TestDialogs::contentMarginOfADialog()
{
    WideDialog dialog(300);
    QVERIFY(dialog.setProperty("contentMargin", QStringLiteral("5,6,7,8")));
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins(8, 5, 6, 7));
    QVERIFY(dialog.setProperty("contentMargin", QStringLiteral("1,2,3")));
    QCOMPARE(dialog.contentMargin(), QStringLiteral("5,6,7,8"));
}

void TestDialogs::dialogPaintsItsBackgroundUnderEverySkin()
{
    // The native skin gives the desktop the main window's frame; dialogs still
    // lie in the window and draw their skinned background.
    m_skins->selectNative();
    WideDialog dialog(300);
    dialog.showDialog();
    QVERIFY(!dialog.isWindow());
    QVERIFY(!dialog.testAttribute(Qt::WA_NoSystemBackground));
    QVERIFY(!dialog.testAttribute(Qt::WA_TranslucentBackground));
    dialog.close();
    m_skins->selectDefault();
}

void TestDialogs::boxAnswersOnceForKeys_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("answers");
    const int ok = QDialogButtonBox::Ok;
    const int yes = QDialogButtonBox::Yes;
    const int no = QDialogButtonBox::No;
    const int none = QDialogButtonBox::NoButton;
    const int yesNo = yes | no;
    const int close = QDialogButtonBox::Close;
    QTest::newRow("Return clicks the only button") << ok << none << int(Qt::Key_Return) << QList<int>{ok};
    QTest::newRow("Escape closes") << ok << ok << int(Qt::Key_Escape) << QList<int>{close};
    QTest::newRow("Return gives the default No") << yesNo << no << int(Qt::Key_Return) << QList<int>{no};
    QTest::newRow("Return gives the default Yes") << yesNo << yes << int(Qt::Key_Return) << QList<int>{yes};
    QTest::newRow("Enter gives the default") << yesNo << no << int(Qt::Key_Enter) << QList<int>{no};
    QTest::newRow("Space gives the default") << yesNo << yes << int(Qt::Key_Space) << QList<int>{yes};
    QTest::newRow("Return without a default does nothing") << yesNo << none << int(Qt::Key_Return) << QList<int>{};
    QTest::newRow("Space without a default does nothing") << yesNo << none << int(Qt::Key_Space) << QList<int>{};
    QTest::newRow("Escape closes a question") << yesNo << no << int(Qt::Key_Escape) << QList<int>{close};
}

// The keys reach the box as the desktop sends them, to the window's focus:
// the box over the page area took it when it showed.
void TestDialogs::boxAnswersOnceForKeys()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, key);
    QFETCH(QList<int>, answers);
    auto* box =
        new TovMessageBox(TovMessageBox::Question, QStringLiteral("Go on?"), QString(),
                          QDialogButtonBox::StandardButtons(buttons), QDialogButtonBox::StandardButton(defaultButton));
    QSignalSpy clicked(box, &TovMessageBox::clicked);
    box->showDialog();
    QTest::keyClick(m_window->outerWidget()->windowHandle(), Qt::Key(key));
    // Only the default button is drawn as the main answer.
    for (QAbstractButton* button : box->buttonBox()->buttons())
        QCOMPARE(button->property("defaultAnswer").toBool(), box->buttonBox()->standardButton(button) == defaultButton);
    // The owner closes the box after the answer, as a page's onMsgClicked does.
    box->close();
    QList<int> got;
    for (const QList<QVariant>& call : qAsConst(clicked))
        got << call.first().toInt();
    if (answers.isEmpty()) {
        // Unanswered, the closing reports Close, once.
        QCOMPARE(got, QList<int>{QDialogButtonBox::Close});
    } else {
        QCOMPARE(got, answers);
    }
    QVERIFY(!box->isVisible());
    delete box;
}

// The page beneath has its own Space (the estimate's Forget): while the box
// has a default answer the key answers the box, not the page; a key held
// down from the page before the box came does not answer it.
void TestDialogs::theBoxTakesItsKeysFromThePageBeneath()
{
    QVERIFY(QTest::qWaitForWindowActive(m_window->outerWidget()));
    int pageKeys = 0;
    auto* pageSpace = new QShortcut(QKeySequence(Qt::Key_Space), m_window->centralWidget());
    connect(pageSpace, &QShortcut::activated, this, [&pageKeys] { ++pageKeys; });
    const auto dropShortcut = qScopeGuard([pageSpace] { delete pageSpace; });
    // Without a box the page has the key.
    QTest::keyClick(m_window->outerWidget()->windowHandle(), Qt::Key_Space);
    QCOMPARE(pageKeys, 1);

    TovMessageBox box(TovMessageBox::Question, QStringLiteral("Hand in?"), QString(),
                      QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
    QSignalSpy clicked(&box, &TovMessageBox::clicked);
    box.showDialog();
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus && (focus == &box || box.isAncestorOf(focus)));
    QApplication::sendEvent(focus, &held);
    QVERIFY(clicked.isEmpty());
    QTest::keyClick(m_window->outerWidget()->windowHandle(), Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), int(QDialogButtonBox::Yes));
    QCOMPARE(pageKeys, 1);
}

// A field of the page behind the boxes takes the focus after they came up
// (as the login page readies its field a moment after it shows): what is
// typed to the window goes to the box seen on top, not into the field, and
// Return answers that box, then the one under it.
void TestDialogs::whatIsTypedGoesToTheBoxSeenOnTopWhileThePageHasTheFocus()
{
    auto* field = new QLineEdit(m_window->centralWidget());
    field->show();
    TovMessageBox under(TovMessageBox::Info, QStringLiteral("Saved."), QString(), QDialogButtonBox::Ok,
                        QDialogButtonBox::Ok);
    TovMessageBox top(TovMessageBox::Alert, QStringLiteral("Full."), QString(), QDialogButtonBox::Ok,
                      QDialogButtonBox::Ok);
    QSignalSpy underAnswers(&under, &TovMessageBox::clicked);
    QSignalSpy topAnswers(&top, &TovMessageBox::clicked);
    under.showDialog();
    top.showDialog();
    QWindow* main = m_window->outerWidget()->windowHandle();
    for (TovMessageBox* box : {&top, &under}) {
        field->setFocus();
        QVERIFY(field->hasFocus());
        for (const char key : {'t', 'y', 'p', 'e', 'd'})
            QTest::keyClick(main, key);
        QTest::keyClick(main, Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QVERIFY(under.isVisible() == (box == &top));
    }
    QCOMPARE(topAnswers.count(), 1);
    QCOMPARE(underAnswers.count(), 1);
    QCOMPARE(field->text(), QString());
}

// A key that a dialog leaves (a letter, which a dialog without a field does
// not take) goes on up to the window once and never back to the dialog,
// also while the window is not the active one.
void TestDialogs::aKeyTheDialogLeavesIsNotHandedBackToIt()
{
    auto* field = new QLineEdit(m_window->centralWidget());
    field->show();
    WideDialog dialog(300);
    dialog.showDialog();
    field->setFocus();
    QApplication::setActiveWindow(nullptr);
    QTest::keyClick(m_window->outerWidget()->windowHandle(), Qt::Key_X);
    QCOMPARE(field->text(), QString());
    QCOMPARE(m_window->outerWidget()->focusWidget(), &dialog);
}

// The user types into a field of the page, a box comes up over it and
// takes the keyboard, and the user answers it: the keyboard goes back to the
// field and the next letters land there, after the page under the box is
// enabled again. So too when a box under the answered one went first.
void TestDialogs::theKeyboardGoesBackToTheFieldWhenTheBoxGoes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closedByThePage");
    QTest::addColumn<bool>("boxUnder");
    QTest::newRow("Return, the page closes the box") << "Return" << true << false;
    QTest::newRow("Escape, the page closes the box") << "Escape" << true << false;
    QTest::newRow("a click on OK, the box frees itself") << "click" << false << false;
    QTest::newRow("Return, the box under went first") << "Return" << true << true;
}

void TestDialogs::theKeyboardGoesBackToTheFieldWhenTheBoxGoes()
{
    QFETCH(QString, answer);
    QFETCH(bool, closedByThePage);
    QFETCH(bool, boxUnder);
    QWidget* outer = m_window->outerWidget();
    QVERIFY(QTest::qWaitForWindowActive(outer));
    auto* page = new VokSheet(m_window->centralWidget());
    auto* field = new QLineEdit(page);
    page->show();
    field->setFocus();
    QWindow* main = outer->windowHandle();
    QTest::keyClick(main, 'a');

    QPointer<TovMessageBox> under;
    if (boxUnder)
        under = TovMessageBox::information(QStringLiteral("The data file was renewed."));
    QPointer<TovMessageBox> box = TovMessageBox::information(QStringLiteral("Please input your password."));
    if (closedByThePage)
        connect(box, &TovMessageBox::clicked, page, &VokSheet::onMsgClicked);
    QVERIFY(VokTest::holdsFocus(box));
    QVERIFY(!page->isEnabled());
    if (under)
        under->close();
    if (answer == QLatin1String("click"))
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    else
        QTest::keyClick(main, answer == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(box.isNull(), "the answered box was kept");
    QVERIFY(page->isEnabled());
    QCOMPARE(outer->focusWidget(), field);
    QTest::keyClick(main, 'b');
    QCOMPARE(field->text(), QStringLiteral("ab"));
}

// The user selects a path in the box's text with the mouse to copy it, or
// only clicks into the text: the keys the desktop sends to the window's
// focus still give the box's default answer, and the selection is copied.
void TestDialogs::keysAnswerTheBoxWhateverTheMouseDidInItsText_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<int>("key");
    QTest::newRow("Return after a selection") << true << int(Qt::Key_Return);
    QTest::newRow("Enter after a selection") << true << int(Qt::Key_Enter);
    QTest::newRow("Space after a selection") << true << int(Qt::Key_Space);
    QTest::newRow("Return after a click in the text") << false << int(Qt::Key_Return);
}

void TestDialogs::keysAnswerTheBoxWhateverTheMouseDidInItsText()
{
    QFETCH(bool, select);
    QFETCH(int, key);
    TovMessageBox box(TovMessageBox::Alert, QStringLiteral("The file is kept as /home/someone/notes.db.damaged-1."),
                      QString(), QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes, true);
    QSignalSpy clicked(&box, &TovMessageBox::clicked);
    box.showDialog();
    QLabel* label = box.textLabel();
    QTRY_VERIFY(label->isVisible() && label->width() > 100);
    // Pressed at the text's first letter, and dragged to its last line.
    QWidget* outer = m_window->outerWidget();
    QWindow* main = outer->windowHandle();
    const QPoint from = label->mapTo(outer, QPoint(2, label->height() / 4));
    const QPoint to = label->mapTo(outer, QPoint(label->width() - 2, label->height() * 3 / 4));
    QTest::mousePress(main, Qt::LeftButton, Qt::NoModifier, from);
    if (select)
        QTest::mouseMove(main, to);
    QTest::mouseRelease(main, Qt::LeftButton, Qt::NoModifier, select ? to : from);
    QCOMPARE(label->hasSelectedText(), select);
    if (select) {
        QTest::keySequence(main, QKeySequence::Copy);
        QVERIFY2(QGuiApplication::clipboard()->text().contains(QStringLiteral("notes.db")),
                 qPrintable(QGuiApplication::clipboard()->text()));
    }
    QTest::keyClick(main, Qt::Key(key));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), int(QDialogButtonBox::Yes));
    QVERIFY(!box.isVisible());
}

void TestDialogs::buttonAnswerIsNotFollowedByClose()
{
    TovMessageBox* box = TovMessageBox::warning(QStringLiteral("Careful."));
    QSignalSpy clicked(box, &TovMessageBox::clicked);
    VokSheet page(m_window->centralWidget());
    connect(box, &TovMessageBox::clicked, &page, &VokSheet::onMsgClicked);
    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), int(QDialogButtonBox::Ok));
    QVERIFY(!box->isVisible());
    QCOMPARE(TovDialog::dialogRefCount(), 0);
    QPointer<TovMessageBox> alive(box);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(alive.isNull(), "the page did not delete the answered box");
}

void TestDialogs::customYesButtonAnswersYes()
{
    TovMessageBox box(TovMessageBox::Question, QStringLiteral("Keep?"));
    QPushButton* keep = box.buttonBox()->addButton(QStringLiteral("Keep it"), QDialogButtonBox::YesRole);
    QSignalSpy clicked(&box, &TovMessageBox::clicked);
    box.showDialog();
    keep->click();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), int(QDialogButtonBox::Yes));
    QCOMPARE(box.resultButton(), int(QDialogButtonBox::Yes));
}

void TestDialogs::execResultWaitsForTheAnswer()
{
    TovMessageBox box(TovMessageBox::Question, QStringLiteral("Delete?"), QStringLiteral("Books"),
                      QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No, true);
    QTimer::singleShot(30, &box, [&box] { box.buttonBox()->button(QDialogButtonBox::Yes)->click(); });
    QCOMPARE(box.execResult(), int(QDialogButtonBox::Yes));
    QVERIFY(!box.isVisible());
    QCOMPARE(TovDialog::dialogRefCount(), 0);
}

// The program quits (its window closed, Exit, a signal to end) while one
// box waits inside another's wait: each ends as its close would, the quit
// goes on, and nothing is left over the page area.
void TestDialogs::quitEndsEveryWaitingBoxAsItsCloseWould()
{
    TovMessageBox outer(TovMessageBox::Question, QStringLiteral("Save the notes?"), QString(),
                        QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
    TovMessageBox inner(TovMessageBox::Alert, QStringLiteral("Remove the book?"), QString(),
                        QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
    QSignalSpy outerAnswers(&outer, &TovMessageBox::clicked);
    QSignalSpy innerAnswers(&inner, &TovMessageBox::clicked);
    int outerResult = -1;
    int innerResult = -1;
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(0, this, [&] {
            QVERIFY(outer.isVisible());
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            innerResult = inner.execResult();
        });
        outerResult = outer.execResult();
    });
    {
        VokTest::HangGuard guard(15000, "the quit with two boxes waiting");
        QCOMPARE(qApp->exec(), 0);
    }
    QCOMPARE(innerResult, int(QDialogButtonBox::Close));
    QCOMPARE(outerResult, int(QDialogButtonBox::Close));
    QCOMPARE(innerAnswers.count(), 1);
    QCOMPARE(outerAnswers.count(), 1);
    QVERIFY(!outer.isVisible() && !inner.isVisible());
    QCOMPARE(TovDialog::dialogRefCount(), 0);
    QVERIFY(!m_window->dialogFrame()->isVisible());
}

// A box that only its content may answer (the old database's box leads only
// to the update check): its title bar's close button is hidden and disabled,
// Escape does not answer it, and its content buttons stay usable.
void TestDialogs::titleBarButtonsWaitWhileTheContentAnswers()
{
    TovMessageBox box(TovMessageBox::Info, QStringLiteral("Update first."), QString(), QDialogButtonBox::Ok,
                      QDialogButtonBox::Ok);
    QSignalSpy answers(&box, &TovMessageBox::clicked);
    box.setButtonsEnabled(false);
    box.showDialog();
    QToolButton* close = box.closeButton();
    QVERIFY(close);
    QVERIFY(!close->isVisible() && !close->isEnabled());
    QPushButton* ok = box.buttonBox()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isVisible() && ok->isEnabled());
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(answers.isEmpty());
    QVERIFY(box.isVisible());
    ok->click();
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().first().toInt(), int(QDialogButtonBox::Ok));

    box.setButtonsEnabled(true);
    box.showDialog();
    QVERIFY(close->isVisible() && close->isEnabled());
    box.close();
}

void TestDialogs::standardButtonsCarryTextsAndNames()
{
    TovMessageBox box(TovMessageBox::Info, QStringLiteral("Text"), QString(),
                      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Retry);
    QPushButton* ok = box.buttonBox()->button(QDialogButtonBox::Ok);
    QPushButton* cancel = box.buttonBox()->button(QDialogButtonBox::Cancel);
    QPushButton* retry = box.buttonBox()->button(QDialogButtonBox::Retry);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->objectName(), QStringLiteral("dialog_yes"));
    QCOMPARE(cancel->objectName(), QStringLiteral("dialog_no"));
    QCOMPARE(retry->text(), QStringLiteral("Retry"));
    QCOMPARE(ok->focusPolicy(), Qt::NoFocus);
    QCOMPARE(box.objectName(), QStringLiteral("TovMessageBoxClass"));
    QVERIFY(!box.iconLabel()->isHidden());
    // Without a title the box carries the program's name.
    QCOMPARE(box.windowTitle(), m_pref->appName());
    TovMessageBox plain(TovMessageBox::NoIcon, QStringLiteral("Note"));
    QVERIFY(plain.iconLabel()->isHidden());
}

// A path with no place to wrap in a narrow box: its lines end anywhere
// inside it, none runs past the text's edge, and what the user selects and
// copies is the path as it is, the line ends left out.
void TestDialogs::aPathWrapsAnywhereAndIsCopiedWhole()
{
    const QString path = QStringLiteral("/home/someone/") + QString(150, QLatin1Char('d'))
                         + QStringLiteral("/pack_5b00000000000000000000d1.rdb.damaged-20240501-123456");
    TovMessageBox box(TovMessageBox::Alert, QStringLiteral("Kept as %1.").arg(TovMessageBox::wrappablePath(path)),
                      QString(), QDialogButtonBox::Ok, QDialogButtonBox::Ok, true);
    box.showDialog();
    QLabel* label = box.textLabel();
    QTRY_VERIFY(label->heightForWidth(label->width()) <= label->height());
    QVERIFY2(label->minimumSizeHint().width() <= label->width(),
             qPrintable(QString("a run of %1 in %2").arg(label->minimumSizeHint().width()).arg(label->width())));
    QVERIFY(box.width() <= pageArea().width());

    label->setSelection(0, label->text().size());
    QTest::keySequence(label, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Kept as %1.").arg(path));
    box.close();
}

// A box whose caller keeps its text on one line (the helpers' default):
// where the box has room for the line it stays one line; where it has not
// (a long sentence, Chinese with no spaces at all, in the window's first
// size) it wraps at the box's width rather than running past its edge.
void TestDialogs::aLineTooLongForTheBoxWraps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<bool>("oneLine");
    const QString english = QStringLiteral("Can not add note: notes you removed count towards the notebook's limit of "
                                           "1000 until the next sync. Sync to make room for new notes.");
    const QString chinese = QStringLiteral("无法添加生词：已删除的生词在下次同步前仍计入生词本 1000 "
                                           "个的上限。同步后即可腾出空间。");
    QTest::newRow("a short line") << QStringLiteral("Saved.") << 550 << true;
    QTest::newRow("a line the wide window has room for")
        << QStringLiteral("Can not add note, because count exceed 1000.") << 1040 << true;
    QTest::newRow("a long sentence") << english << 550 << false;
    QTest::newRow("a long sentence in a wide window") << english << 1040 << false;
    QTest::newRow("Chinese") << chinese << 550 << false;
}

void TestDialogs::aLineTooLongForTheBoxWraps()
{
    QFETCH(QString, text);
    QFETCH(int, windowWidth);
    QFETCH(bool, oneLine);
    m_window->outerWidget()->resize(windowWidth, 720);
    QTRY_VERIFY(pageArea().width() <= windowWidth && pageArea().width() > windowWidth - 100);
    TovMessageBox* box = TovMessageBox::information(text);
    QLabel* label = box->textLabel();
    QWidget* shown = label->parentWidget();
    // The text's lines at the width it has, all of them in sight.
    const auto linesHeight = [label] {
        return label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    };
    QTRY_VERIFY2(label->width() <= shown->width() && label->minimumSizeHint().width() <= label->width()
                     && linesHeight() <= shown->height(),
                 qPrintable(QStringLiteral("%1x%2 of text in %3x%4")
                                .arg(label->sizeHint().width())
                                .arg(linesHeight())
                                .arg(shown->width())
                                .arg(shown->height())));
    QVERIFY(box->width() <= pageArea().width());
    QCOMPARE(linesHeight() < 2 * label->fontMetrics().lineSpacing(), oneLine);
    box->close();
}

void TestDialogs::syncBoxShowsMessagesInTurnAndCloses()
{
    FakeClock clock;
    SyncMessageBox box;
    box.showDialog();
    box.postMessage(QStringLiteral("first"));
    box.postMessage(QStringLiteral("second"));
    box.postMessage(QStringLiteral("third"));
    QCOMPARE(box.pendingCount(), 3);
    QTRY_COMPARE(box.textLabel()->text(), QStringLiteral("first"));
    QTRY_COMPARE(box.textLabel()->text(), QStringLiteral("third"));
    QSignalSpy clicked(&box, &TovMessageBox::clicked);
    box.postMessage(QString());
    QTRY_VERIFY(!box.isVisible());
    // Closed by its queue, the box reports nothing.
    QCOMPARE(clicked.count(), 0);
}

FW_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
