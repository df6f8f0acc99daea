/*
 * Ties the main window together: it builds the home page and the tool bar, restores and saves the
 * window's geometry, and gives the pages a single object to connect to. Most slots only forward,
 * page requests to the navigator in m_pages and login, sync and closing to m_account. When the
 * login page comes first, the home panels and the tool bar's buttons do not exist after
 * construction; onSheetClosed() makes them once the login page is gone. Code that reaches for the
 * home panels must therefore expect null.
 */
#include "mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "booktextsheet.h"
#include "currentbookwidget.h"
#include "dictsheet.h"
#include "dictview.h"
#include "examoptionsheet.h"
#include "examsheet.h"
#include "historysheet.h"
#include "krecordcommentdialog.h"
#include "learnsettingsheet.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "mainwindowaccount.h"
#include "registersheet.h"
#include "settingsheet.h"
#include "settingsheetdelegate.h"
#include "studyoptionsheet.h"
#include "tovdialog.h"
#include "tovlabel.h"
#include "tovmessagebox.h"
#include "vokbook.h"
#include "vokbooklistsheet.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatamigrate.h"
#include "vokdatasynccontroller.h"
#include "vokdict.h"
#include "vokexams.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "voklog.h"
#include "voklogsheet.h"
#include "vokmediahelpers.h"
#include "vokpackdetailsheet.h"
#include "vokpagenavigator.h"
#include "vokpref.h"
#include "vokremindercontroller.h"
#include "voksessioncontroller.h"
#include "voksharedlg.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "vokstatwidget.h"
#include "vokupdatehandover.h"
#include "vokuserbanner.h"
#include "vokuserinfostat.h"
#include "vokuserremind.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

// Without preferences this gives an invalid QVariant, which converts to false, to an invalid
// rectangle or to a failed number. The callers thus fall back to their defaults without a null
// check of their own.
QVariant setting(const QString& key)
{
    const VokPref* pref = Vok::settings();
    return pref ? pref->value(key) : QVariant();
}

} // namespace

MainWindow::MainWindow(bool autoLogin, QWidget* parent, bool loginFirst)
    : TovMainWindow(parent)
    , m_autoLogin(autoLogin)
{
    // The helpers are made before the pages and the connections, because the forwarding slots
    // below use m_pages and m_account without testing them for null.
    m_flow = new VokAccountFlow(this);
    m_pages = new VokPageNavigator(*this);
    m_account = new MainWindowAccount(*this);
    // The home page reads the reference tables (knowledge bases, group and
    // grade names) while it is built, before anyone has signed in.
    VokDatabase::instance()->ensureCoreFile();
    // With loginFirst the home page leaves its panels out, so mainFrame() is null and the block
    // further down that connects them is skipped.
    m_home = new MainSheet(autoLogin, this, loginFirst);
    m_home->setObjectName(QStringLiteral("home"));
    setCentralWidget(m_home);
    // Pages over the home page follow its size.
    m_home->installEventFilter(this);
    createDialogFrame();
    connectHomePage();
    // The edition is asked once, here: the window's about signal stays bound to the slot chosen
    // now.
    connect(this, &TovMainWindow::about, this,
            AppPref::instance()->isJapaneseEdition() ? &MainWindow::onProductInfo : &MainWindow::on_aboutPage);
    // Has to follow setCentralWidget(), since the log page is made as a child of the central
    // widget, and come before buildToolBar(), which adds the Log button only when the page exists.
    createLogSheet();
    // Under the first login page the panels and the tool bar's buttons are
    // made when it closes (onSheetClosed).
    if (m_home->mainFrame()) {
        // The same two calls stand in onSheetClosed(). Only one of the places runs them: once the
        // frame exists, makePanels() returns false there.
        connectHomePanels();
        buildToolBar();
    }
    firstGeometryPass();
    setWindowTitle(QStringLiteral("Kalvo"));
    restoreLayout();
    // The window's menu exists from here on.
    m_account->connectAccount();
    setTitleBarMode(1);
    // After the framework's own restore, so the geometry this window saved
    // last has the final word.
    restoreWindowGeometry();
    setProperty("syncBeforeClose", false);
    setProperty("syncBeforeCloseFailedMsgBox", false);
    Vok::renameVoiceFiles();
    // MainFrame reloads its panels when this thread finishes. A frame made above is connected by
    // now, so it hears the end of the migration.
    VokDataMigrate::instance()->updateDatabase();
}

// The geometry is saved first, while the outer widget can still be asked for it. hasInstance() is
// tested so that closing the program does not create the reminder controller just to cancel it.
MainWindow::~MainWindow()
{
    saveWindowGeometry();
    // No count of the reminder thread outlives the window that asked for it.
    if (VokReminderController::hasInstance())
        VokReminderController::instance()->cancelAndWait();
}

// A fixed hint that does not depend on what the pages hold. A page that needs a larger window has
// to ask for it through makeRoom().
QSize MainWindow::minimumSizeHint() const
{
    return QSize(550, 605);
}

CurrentBookWidget* MainWindow::currentBookWidget() const
{
    // Null while the panels wait under the login page, so callers must check the result.
    return m_home->mainFrame() ? m_home->mainFrame()->currentBookWidget() : nullptr;
}

// These signals belong to MainSheet itself, which exists from the start, so they can be connected
// even while its panels wait. What only the panels can send is connected in connectHomePanels().
void MainWindow::connectHomePage()
{
    connect(m_home, &MainSheet::showBookSheet, this, &MainWindow::onChangeBook);
    connect(m_home, &MainSheet::learnClicked, this, &MainWindow::onLearn);
    connect(m_home, &MainSheet::learnAppBook, this, &MainWindow::onLearnAppBook);
    connect(m_home, &MainSheet::enterAppShortCut, this, &MainWindow::onEnterAppShortCut);
    connect(m_home, &MainSheet::bookNotExist, this, &MainWindow::onBookNotExist);
    connect(m_home, &MainSheet::enterSubApp, this, &MainWindow::onEnterSubApp);
    connect(m_home, &MainSheet::enterBook, this, &MainWindow::onShowChildBook);
    connect(m_home, &MainSheet::showChildBooks, this, &MainWindow::onShowChildBook);
    // onShowKrecord() also has a form that takes only a book id. qOverload names the wanted one; a
    // plain member pointer would be ambiguous and would not compile.
    connect(m_home, &MainSheet::rankClicked, this,
            qOverload<const QString&, int, int, int>(&MainWindow::onShowKrecord));
}

// Needs an existing MainFrame and must run once per window: a second run would connect each signal
// twice, and one click would then call its slot twice.
void MainWindow::connectHomePanels()
{
    MainFrame* frame = m_home->mainFrame();
    VokUserinfoStat* figures = frame->userinfoStat();
    connect(figures, &VokUserinfoStat::showTrendDialog, this, &MainWindow::doShowTrendDialog);
    connect(figures, &VokUserinfoStat::share, this, &MainWindow::onShare);
    connect(figures, &VokUserinfoStat::about, this, &MainWindow::on_aboutPage);
    connect(figures, &VokUserinfoStat::hardIndexClicked, this, &MainWindow::onLoadUrl);
    connect(frame->userBanner(), &VokUserBanner::logoutFromUserinfo, this, &MainWindow::onLogout);
    connect(frame->userRemind(), &VokUserRemind::reviewKbase, this, &MainWindow::onReviewKbase);
    connect(frame->userRemind(), &VokUserRemind::schedule, this, &MainWindow::onLoadUrl);
    connect(frame, &MainFrame::showStatBar, this, &MainWindow::onShowStatBar);
    // The proposal after a session and the trend page read these panels.
    setHomePanels(frame->userRemind(), figures);
    // The two-argument form fits this signal, which carries a book id and an item id but no rank
    // or model index.
    connect(frame, &MainFrame::enterKrecord, this,
            qOverload<const QString&, int>(&MainWindow::onEnterDetailSheet));
}

// The simplified edition gets the "More software" label in place of the book list, exam, evaluate
// and dictionary buttons. Log, sync and settings are common to both. What appears is decided once,
// when the bar is built.
void MainWindow::buildToolBar()
{
    const bool simplified = AppPref::instance()->isSimplifiedApp();
    if (simplified) {
        auto* more = new Tovlabel(m_home);
        more->setObjectName(QStringLiteral("moreSoftware"));
        more->setCursor(Qt::PointingHandCursor);
        more->setText(tr("More software"));
        m_home->addToolbarWidget(more);
        connect(more, &Tovlabel::labelClicked, this, &MainWindow::onMoreSoftware);
        m_home->addToolbarSpacer(true);
        m_home->setProperty("simplifiedApp", true);
    } else {
        m_home->addToolbarSpacer(true);
        connect(m_home->addToolbarAction(tr("Book List"), QStringLiteral("bookList")), &QAction::triggered, this,
                &MainWindow::onChangeBook);
        m_home->addToolbarSpacer(false);
        connect(m_home->addToolbarAction(tr("exam"), QStringLiteral("exam")), &QAction::triggered, this,
                &MainWindow::onExam);
        m_home->addToolbarSpacer(false);
        QVector<VokKbase> evaluable;
        // Only the count matters; the list filled here is dropped. A knowledge base that becomes
        // evaluable later does not bring the button up in a running window.
        if (VokKbases::instance()->evaluableKbases(evaluable) > 0) {
            connect(m_home->addToolbarAction(tr("evaluate"), QStringLiteral("evaluate")), &QAction::triggered, this,
                    &MainWindow::onEvaluate);
            m_home->addToolbarSpacer(false);
        }
        if (VokKbases::instance()->hasDictBook()) {
            connect(m_home->addToolbarAction(tr("dict"), QStringLiteral("dict")), &QAction::triggered, this,
                    &MainWindow::onOpenDict);
            m_home->addToolbarSpacer(false);
        }
    }
    if (m_logSheet) {
        connect(m_home->addToolbarAction(tr("Log"), QStringLiteral("log")), &QAction::triggered, this,
                &MainWindow::onLog);
        m_home->addToolbarSpacer(false);
    }
    // The button has to be on the bar before markSyncButton() is called below, or there would be
    // nothing to mark.
    connect(m_home->addToolbarAction(tr("Sync"), QStringLiteral("sync")), &QAction::triggered, this,
            &MainWindow::onSync);
    // Answers changed while the button was not made yet still wait to go up.
    m_account->markSyncButton();
    m_home->addToolbarSpacer(false);
    connect(m_home->addToolbarAction(tr("settings"), QStringLiteral("settings")), &QAction::triggered, this,
            &MainWindow::onOpenSettings);
    if (!simplified)
        m_home->addToolbarSpacer(true);
}

// Without the show_log setting m_logSheet stays null, which is how buildToolBar() knows to leave
// the Log button out.
void MainWindow::createLogSheet()
{
    if (!setting(QStringLiteral("show_log")).toBool())
        return;
    // As a direct child of the central widget, the page is among those that eventFilter() resizes
    // with the page area.
    m_logSheet = new VokLogSheet(centralWidget());
    // Hidden explicitly, because a child made before its parent is first shown would otherwise
    // appear along with it.
    m_logSheet->hide();
    connect(m_logSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    // Another user's login starts the page's view afresh.
    connect(VokSessionController::instance(), &VokSessionController::loginSucceed, m_logSheet.data(),
            &VokLogSheet::onLoginSucceed);
}

// Reads the two keys as a plain rectangle and a plain number. The byte arrays that
// saveWindowGeometry() writes under the same keys convert to neither, so with them this pass
// changes nothing and restoreWindowGeometry() does the work.
void MainWindow::firstGeometryPass()
{
    const QRect geometry = setting(QStringLiteral("mw_geometry")).toRect();
    if (geometry.isValid())
        outerWidget()->setGeometry(geometry);
    const QVariant state = setting(QStringLiteral("mw_state"));
    // toInt() gives 0 on failure, and 0 is also the value of a normal window state. The flag tells
    // a stored 0 from a value that is no number.
    bool isNumber = false;
    const int windowState = state.toInt(&isNumber);
    if (state.isValid() && isNumber)
        outerWidget()->setWindowState(Qt::WindowStates(windowState));
}

void MainWindow::restoreWindowGeometry()
{
    const QVariant geometry = setting(QStringLiteral("mw_geometry"));
    const QVariant state = setting(QStringLiteral("mw_state"));
    // The two values are saved as a pair and used as a pair; with only one of them the window
    // stays as it is.
    if (!geometry.isValid() || !state.isValid())
        return;
    // The geometry belongs to the outer widget, the state to this main window. Qt refuses bytes it
    // does not recognise in either call and leaves the window unchanged.
    outerWidget()->restoreGeometry(geometry.toByteArray());
    restoreState(state.toByteArray());
}

void MainWindow::saveWindowGeometry()
{
    VokPref* pref = Vok::settings();
    QWidget* outer = outerWidget();
    // Runs from the destructor, where either the preferences or the outer widget may be absent;
    // then nothing is written and the values saved before remain.
    if (!pref || !outer)
        return;
    // A maximised or minimised window keeps the normal geometry saved before.
    if (outer->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    // Both keys are written together because restoreWindowGeometry() ignores one without the
    // other.
    pref->setValue(QStringLiteral("mw_geometry"), outer->saveGeometry());
    pref->setValue(QStringLiteral("mw_state"), saveState());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Every page, shown or kept hidden for reuse, covers the page area, so a
    // page comes back at the right size even when the window changed while
    // it was not on the page stack.
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        // The search stops at direct children, so a VokSheet nested inside a page keeps the size
        // its own parent gives it.
        const QList<VokSheet*> sheets = centralWidget()->findChildren<VokSheet*>(QString(), Qt::FindDirectChildrenOnly);
        for (VokSheet* sheet : sheets)
            sheet->setGeometry(centralWidget()->rect());
    }
    // The resize is not consumed here; the base class still sees it and decides what to return.
    return TovMainWindow::eventFilter(watched, event);
}

void MainWindow::onMessageReceived(const QString& message)
{
    // Another start of the program handed its command line over: the user
    // wants to see the running one.
    VokLog::info(QStringLiteral("MainWindow::onMessageReceived %1").arg(message));
    const VokPref* pref = Vok::settings();
    // The message is compared whole with the request built from this program's own key. Any other
    // message, an ordinary command line included, falls through and brings the window to the
    // front.
    if (pref && message == VokUpdateHandOver::closeRequest(pref->iniAppKey())) {
        // The updater installs over this program: it ends as its Exit ends
        // it, without questions nobody may be there to answer.
        quitWithoutAsking();
        // Without this return the window would be shown and raised again while the program is
        // ending.
        return;
    }
    QWidget* outer = outerWidget();
    outer->show();
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    // The show() before it is for a window that was hidden.
    outer->setWindowState(outer->windowState() & ~Qt::WindowMinimized);
    Vok::bringToTop(outer);
}

// Before connectHomePanels() has run the navigator has no task panel, and the note then starts
// from a count of 0.
void MainWindow::onShare()
{
    // The items the task panel shows as waiting, so the note says what the
    // user sees on the home page.
    VokShareDlg::instance()->start(m_pages->m_taskPanel ? m_pages->m_taskPanel->taskCount() : 0);
}

// Only ever enlarges the window. With a window of 900 x 600, a request for 800 x 700 and room for
// 1280 x 680, the request is cut to 800 x 680, and the window becomes 900 x 680.
void MainWindow::makeRoom(int width, int height)
{
    QWidget* outer = outerWidget();
    // On a small screen (or at a large scale) the page gets what the screen
    // has and scrolls the rest: a window grown past the screen's edges
    // would hide its bottom and the page's buttons out of reach.
    const QSize room = Vok::roomOnScreen(outer);
    width = qMin(width, room.width());
    height = qMin(height, room.height());
    if (outer->width() < width || outer->height() < height) {
        outer->resize(qMax(outer->width(), width), qMax(outer->height(), height));
        // Centred only after a real change of size, so a window that was already large enough
        // stays where the user put it.
        centerWidget(outer);
    }
}

void MainWindow::onDataVersionChanged()
{
    m_account->onDataVersionChanged();
}

void MainWindow::onDataVersionUpdated()
{
    m_account->onDataVersionUpdated();
}

// ---- The pages and the roads between them, done by VokPageNavigator ----

void MainWindow::showSheet(VokSheet* sheet)
{
    m_pages->showSheet(sheet);
}

// After the panels have been made and shown once, makePanels() returns false and showPanels()
// returns at once, so for later pages only the navigator's part is left.
void MainWindow::onSheetClosed(VokSheet* sheet)
{
    // The login page has closed over the home page: what waited under it is
    // made, joined and shows now. A page opened from the login page (its
    // help, the registration) gives the window back to the login page, and
    // the panels keep waiting: made now, they would lie over it.
    if (!m_pages->isLoginPageUp()) {
        // makePanels() builds the panels hidden, which leaves time to connect them and fill the
        // tool bar. showPanels() would make them itself, but then nothing in this window would be
        // connected to them.
        if (m_home->makePanels()) {
            connectHomePanels();
            buildToolBar();
        }
        // Comes after the connections because it hands the panels the login they missed, and
        // signals they send while taking it would otherwise reach no one here.
        m_home->showPanels();
    }
    // The navigator hears of the closing last, so the question about the login page above is
    // answered from the state before it handles this page.
    m_pages->onSheetClosed(sheet);
}

void MainWindow::onLog()
{
    m_pages->onLog();
}

DictSheet* MainWindow::dictSheet()
{
    return m_pages->dictSheet();
}

VokPackDetailSheet* MainWindow::packDetailSheet()
{
    return m_pages->packDetailSheet();
}

void MainWindow::onOpenDict()
{
    m_pages->onOpenDict();
}

ExamOptionSheet* MainWindow::examOptionSheet()
{
    return m_pages->examOptionSheet();
}

ExamSheet* MainWindow::examSheet()
{
    return m_pages->examSheet();
}

void MainWindow::onExam()
{
    m_pages->onExam();
}

void MainWindow::onStartExam(const QString& bookId, int kbiid, int range, int count, int questionType)
{
    m_pages->onStartExam(bookId, kbiid, range, count, questionType);
}

void MainWindow::onShowExam(bool found)
{
    m_pages->onShowExam(found);
}

void MainWindow::onShowExamHistory(const QString& bookId)
{
    m_pages->onShowExamHistory(bookId);
}

SettingSheet* MainWindow::settingSheet()
{
    return m_pages->settingSheet();
}

void MainWindow::onOpenSettings()
{
    m_pages->onOpenSettings();
}

LearnSettingSheet* MainWindow::learnSettingSheet()
{
    return m_pages->learnSettingSheet();
}

void MainWindow::onLearnSetting()
{
    m_pages->onLearnSetting();
}

LoginSheet* MainWindow::loginSheet()
{
    return m_pages->loginSheet();
}

RegisterSheet* MainWindow::registerSheet()
{
    return m_pages->registerSheet();
}

AskForRecoverPasswordSheet* MainWindow::askForRecoverPasswordSheet()
{
    return m_pages->askForRecoverPasswordSheet();
}

RecoverPasswordSheet* MainWindow::recoverPasswordSheet()
{
    return m_pages->recoverPasswordSheet();
}

ChangePasswordSheet* MainWindow::changePasswordSheet()
{
    return m_pages->changePasswordSheet();
}

HtmlViewSheet* MainWindow::htmlViewSheet()
{
    return m_pages->htmlViewSheet();
}

VokHelpSheet* MainWindow::helpSheet()
{
    return m_pages->helpSheet();
}

ProductInfoSheet* MainWindow::productInfoSheet()
{
    return m_pages->productInfoSheet();
}

VokLicenseSheet* MainWindow::licenseSheet()
{
    return m_pages->licenseSheet();
}

void MainWindow::onRegister()
{
    m_pages->onRegister();
}

void MainWindow::onRegSucceed(const QString& account)
{
    m_pages->onRegSucceed(account);
}

void MainWindow::onAskForRecoverPassword()
{
    m_pages->onAskForRecoverPassword();
}

void MainWindow::onRecoverPassword(const QString& account)
{
    m_pages->onRecoverPassword(account);
}

void MainWindow::onChangePassword()
{
    m_pages->onChangePassword();
}

void MainWindow::onChangePasswordSucceed(const QString& password)
{
    m_pages->onChangePasswordSucceed(password);
}

// The task panel's schedule and the figures' hardIndexClicked are both connected here, so each of
// these signals has to carry an address and a title in this order.
void MainWindow::onLoadUrl(const QString& url, const QString& title)
{
    m_pages->onLoadUrl(url, title);
}

void MainWindow::onLoadHtmlFile(const QString& file, const QString& title)
{
    m_pages->onLoadHtmlFile(file, title);
}

void MainWindow::onHelp()
{
    m_pages->onHelp();
}

void MainWindow::on_helptopics()
{
    m_pages->on_helptopics();
}

// The figures panel's about signal comes here in every edition, while the window's own about
// signal goes to onProductInfo() in the Japanese one.
void MainWindow::on_aboutPage()
{
    m_pages->on_aboutPage();
}

void MainWindow::onProductInfo()
{
    m_pages->onProductInfo();
}

void MainWindow::onViewLicense()
{
    m_pages->onViewLicense();
}

// connectHomePanels() calls this as soon as the panels exist. Until then the navigator has none,
// and code that reads them through it must allow for null, as onShare() does.
void MainWindow::setHomePanels(VokUserRemind* taskPanel, VokUserinfoStat* infoPanel)
{
    m_pages->setHomePanels(taskPanel, infoPanel);
}

bool MainWindow::checkBookPack(const QString& bookId, int checkVoice)
{
    return m_pages->checkBookPack(bookId, checkVoice);
}

LearnSheet* MainWindow::learnSheet()
{
    return m_pages->learnSheet();
}

KrecordSheet* MainWindow::krecordSheet()
{
    return m_pages->krecordSheet();
}

DetailKrecordSheet* MainWindow::detailKrecordSheet()
{
    return m_pages->detailKrecordSheet();
}

BookAppSheet* MainWindow::bookAppSheet()
{
    return m_pages->bookAppSheet();
}

VokTrendPatternSheet* MainWindow::trendSheet()
{
    return m_pages->trendSheet();
}

VokBookListSheet* MainWindow::mainBookListSheet() const
{
    return m_pages->mainBookListSheet();
}

VokBookListSheet* MainWindow::createBookListSheet(const QString& bookId, int mode)
{
    return m_pages->createBookListSheet(bookId, mode);
}

// No book id comes along: the book to learn is the current one, which MainFrame::onLearnBook()
// sets before it sends learnClicked().
void MainWindow::onLearn()
{
    m_pages->onLearn();
}

void MainWindow::onStudyOption()
{
    m_pages->onStudyOption();
}

void MainWindow::onRemindLearn(int mode, int count, const QString& bookId, int kbiid)
{
    m_pages->onRemindLearn(mode, count, bookId, kbiid);
}

// Reached from the apps panel by way of MainFrame and MainSheet, which pass the id and the count
// on unchanged. The current book is not switched on that way.
void MainWindow::onLearnAppBook(const QString& bookId, int count)
{
    m_pages->onLearnAppBook(bookId, count);
}

void MainWindow::onLearnRank(const QString& bookId, int kbiid, int rank, int count)
{
    m_pages->onLearnRank(bookId, kbiid, rank, count);
}

std::vector<int> MainWindow::reviewKbaseOrder() const
{
    return m_pages->reviewKbaseOrder();
}

void MainWindow::onReviewKbase(int kbiid)
{
    m_pages->onReviewKbase(kbiid);
}

void MainWindow::onShowKrecord(const QString& bookId)
{
    m_pages->onShowKrecord(bookId);
}

void MainWindow::onShowStatBar(const QString& bookId)
{
    m_pages->onShowStatBar(bookId);
}

// The figures' rankClicked ends here through MainSheet. The three numbers are plain ints, so the
// compiler would not notice if their order changed in one of the signals.
void MainWindow::onShowKrecord(const QString& bookId, int kbiid, int rank, int count)
{
    m_pages->onShowKrecord(bookId, kbiid, rank, count);
}

void MainWindow::onEnterDetailSheet(const QString& bookId, int kbiid, int rank, const QModelIndex& index)
{
    m_pages->onEnterDetailSheet(bookId, kbiid, rank, index);
}

void MainWindow::onEnterDetailSheet(const QString& bookId, int krecordId)
{
    m_pages->onEnterDetailSheet(bookId, krecordId);
}

// Both the current book panel's showBookSheet signal and the tool bar's Book List button lead
// here.
void MainWindow::onChangeBook()
{
    m_pages->onChangeBook();
}

// The home page's enterBook and showChildBooks signals both arrive here with nothing but the id,
// so the navigator cannot tell from the call which of them was sent.
void MainWindow::onShowChildBook(const QString& bookId)
{
    m_pages->onShowChildBook(bookId);
}

void MainWindow::onEnterAppShortCut(const QVector<QString>& ids, const QString& name)
{
    m_pages->onEnterAppShortCut(ids, name);
}

void MainWindow::onEnterSubApp(const QModelIndex& index)
{
    m_pages->onEnterSubApp(index);
}

void MainWindow::onBookNotExist(const QString& bookId)
{
    m_pages->onBookNotExist(bookId);
}

void MainWindow::onReadBook(const QString& bookId)
{
    m_pages->onReadBook(bookId);
}

void MainWindow::onEnterPack(int packId)
{
    m_pages->onEnterPack(packId);
}

void MainWindow::doShowTrendDialog()
{
    m_pages->doShowTrendDialog();
}

void MainWindow::onMoreSoftware()
{
    m_pages->onMoreSoftware();
}

void MainWindow::onDoProductUpdate()
{
    m_pages->onDoProductUpdate();
}

EvaluateOptionSheet* MainWindow::evaluateOptionSheet()
{
    return m_pages->evaluateOptionSheet();
}

EvaluateSheet* MainWindow::evaluateSheet()
{
    return m_pages->evaluateSheet();
}

void MainWindow::onEvaluate()
{
    m_pages->onEvaluate();
}

void MainWindow::onEvaluateStart()
{
    m_pages->onEvaluateStart();
}

void MainWindow::onShowEvaluateHistory(int kbiid)
{
    m_pages->onShowEvaluateHistory(kbiid);
}

PlaySheet* MainWindow::playSheet()
{
    return m_pages->playSheet();
}

void MainWindow::onPlayOption()
{
    m_pages->onPlayOption();
}

void MainWindow::onPlay(const QString& bookId, int kbiid, int level, int count)
{
    m_pages->onPlay(bookId, kbiid, level, count);
}

// Shares its name with the four-argument form above, so a connect() to either needs qOverload.
void MainWindow::onPlay(int index)
{
    m_pages->onPlay(index);
}

void MainWindow::onStudyPlay(int index)
{
    m_pages->onStudyPlay(index);
}

bool MainWindow::selectsBookForLearn() const
{
    return m_pages->m_selectBookForLearn;
}

// A static forward that does not use m_flow, so the waiting time can be asked for without a
// window.
int MainWindow::syncWaitSeconds(qint64 now, qint64 lastSync, bool ignoreInterval)
{
    return VokAccountFlow::syncWaitSeconds(now, lastSync, ignoreInterval);
}

// ---- The account side, done by MainWindowAccount ----

void MainWindow::onLogin()
{
    m_account->onLogin();
}

void MainWindow::onLogout()
{
    m_account->onLogout();
}

void MainWindow::onLoginFailed(const QString& message)
{
    m_account->onLoginFailed(message);
}

// The home panels do not depend on this slot: MainFrame listens to the session controller itself,
// and MainSheet::showPanels() hands over a login that came before it existed.
void MainWindow::onLoginSucceed()
{
    m_account->onLoginSucceed();
}

bool MainWindow::isSyncingBeforeClose() const
{
    return m_account->isSyncingBeforeClose();
}

SyncMessageBox* MainWindow::syncMessageBox() const
{
    return m_account->syncMessageBox();
}

void MainWindow::onSync()
{
    m_account->onSync();
}

void MainWindow::onSyncStarted()
{
    m_account->onSyncStarted();
}

void MainWindow::refreshLearnInfo()
{
    m_account->refreshLearnInfo();
}

// MainFrame is connected to syncEnded on its own and reloads its figures there, so that refresh
// does not have to be started from here.
void MainWindow::onSyncEnded()
{
    m_account->onSyncEnded();
}

void MainWindow::onSyncFailed(int code)
{
    m_account->onSyncFailed(code);
}

void MainWindow::onNewLog(const QString& line)
{
    m_account->onNewLog(line);
}

void MainWindow::onLearnFinished(int learned, const QString& bookId, int kbiid)
{
    m_account->onLearnFinished(learned, bookId, kbiid);
}

void MainWindow::onMsgClicked(int button)
{
    m_account->onMsgClicked(button);
}

// Qt looks at the event after this returns, and whether it is accepted decides if the window
// closes. That choice is left wholly to m_account, as the base class's handler is not called here.
void MainWindow::closeEvent(QCloseEvent* event)
{
    m_account->closeEvent(event);
}

// onMessageReceived() takes this way out when the updater asks the running program to close.
void MainWindow::quitWithoutAsking()
{
    m_account->quitWithoutAsking();
}

bool MainWindow::isQuitting() const
{
    return m_account->isQuitting();
}

void MainWindow::onExitNofity(bool exit)
{
    m_account->onExitNofity(exit);
}
