/*
 * Creates the program's pages when they are first needed, connects them to the main window and
 * brings them to the front. Accessors make a page once and keep it; slots load its content and
 * pass it to showSheet(). Page signals are mainly connected to the window's slots, and some
 * methods here ask the window for the sender to decide how to go on. Learning and playing share
 * the study option dialog, which must be connected to the window before the learn or play page is
 * made. The book lists' browse mode decides whether a picked book is opened or becomes the current
 * one.
 */
#include "vokpagenavigator.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "aboutdialog.h"
#include "apppref.h"
#include "askforrecoverpasswordsheet.h"
#include "bookappsheet.h"
#include "booktextsheet.h"
#include "changepasswordsheet.h"
#include "currentbookwidget.h"
#include "detailkrecordsheet.h"
#include "dictsheet.h"
#include "dictview.h"
#include "evaluateoptionsheet.h"
#include "evaluatesheet.h"
#include "examoptionsheet.h"
#include "examsheet.h"
#include "historysheet.h"
#include "htmlviewsheet.h"
#include "krecordcommentdialog.h"
#include "krecordsheet.h"
#include "learnsettingsheet.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "mainwindow.h"
#include "mainwindowaccount.h"
#include "playsheet.h"
#include "productinfosheet.h"
#include "recoverpasswordsheet.h"
#include "registersheet.h"
#include "settingsheet.h"
#include "settingsheetdelegate.h"
#include "studyoptionsheet.h"
#include "syncmessagebox.h"
#include "tovdialog.h"
#include "tovlabel.h"
#include "tovmessagebox.h"
#include "tovskinitemmodel.h"
#include "vokabstractmodel.h"
#include "vokappmemstat.h"
#include "vokbook.h"
#include "vokbooklistsheet.h"
#include "vokbooks.h"
#include "vokclock.h"
#include "vokdatabase.h"
#include "vokdatamigrate.h"
#include "vokdatasync.h"
#include "vokdatasyncbase.h"
#include "vokdatasynccontroller.h"
#include "vokdict.h"
#include "vokestvocabs.h"
#include "vokexams.h"
#include "vokhelpsheet.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "voklearncontroller.h"
#include "voklicensesheet.h"
#include "voklog.h"
#include "voklogsheet.h"
#include "vokmediahelpers.h"
#include "vokmem.h"
#include "vokmemsave.h"
#include "vokmemstat.h"
#include "vokmigrateprogress.h"
#include "vokpackdetailsheet.h"
#include "vokpacks.h"
#include "vokplaycontroller.h"
#include "vokpref.h"
#include "vokrandom.h"
#include "vokremindercontroller.h"
#include "voksession.h"
#include "voksessioncontroller.h"
#include "voksharedlg.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "vokstatwidget.h"
#include "voktrendpatternsheet.h"
#include "vokuserbanner.h"
#include "vokuserinfostat.h"
#include "vokuserprefs.h"
#include "vokuserremind.h"
#include "vokusers.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

// The level selector of a whole book.
constexpr int AllLevels = -100;
// The estimate history page shows this many of the latest estimates.
constexpr int HistoryRows = 10;

// A tool bar entry sends its signal as a QAction, a page as itself. Any other action, such as a
// menu's, counts as well, and a null sender gives false.
bool sentByToolBar(QObject* sender)
{
    return qobject_cast<QAction*>(sender) != nullptr;
}

} // namespace

VokPageNavigator::VokPageNavigator(MainWindow& window)
    : QObject(&window)
    , m_window(window)
{ }

// Called by settingSheet() while there is no page. A second call would overwrite the pointer and
// leave the first page behind as a hidden child of the central widget.
void VokPageNavigator::createSettingSheet()
{
    m_settingSheet = new SettingSheet(m_window.centralWidget());
    // A child widget that was not hidden explicitly would appear together with its parent.
    m_settingSheet->hide();
    connect(m_settingSheet, &VokSheet::goBack, &m_window, &MainWindow::onSheetClosed);
    connect(m_settingSheet, &SettingSheet::viewLicense, &m_window, &MainWindow::onViewLicense);
    connect(m_settingSheet, &SettingSheet::doProductUpdate, &m_window, &MainWindow::onDoProductUpdate);
    connect(m_settingSheet, &SettingSheet::loadHtmlFile, &m_window, &MainWindow::onLoadHtmlFile);
    connect(m_settingSheet, &SettingSheet::changePassword, &m_window, &MainWindow::onChangePassword);
    connect(m_settingSheet, &SettingSheet::feedback, &m_window, &MainWindow::onLoadUrl);
    connect(m_settingSheet, &SettingSheet::about, &m_window, &MainWindow::on_aboutPage);
    connect(m_settingSheet, &SettingSheet::learnHelp, &m_window, &MainWindow::onHelp);
    connect(m_settingSheet, &SettingSheet::productInfo, &m_window, &MainWindow::onProductInfo);
}

// Fits a page to the central widget and puts it on top. Size, stacking order and style rules are
// settled before show(), so the page appears in its final state.
void VokPageNavigator::showSheet(VokSheet* sheet)
{
    if (!sheet || !m_window.centralWidget())
        return;
    // The album's sound belongs to the home page.
    MainFrame* home = m_window.m_home->mainFrame();
    // The home page is excepted, so showing it again does not stop its own sound.
    if (sheet != m_window.m_home && home)
        home->pauseAlbum();
    // The style rules held back for the login page, before the page shows
    // and is styled: the login page's own pages need none of them either.
    if (sheet != m_loginSheet)
        TovSkinItemModel::instance()->releaseLaterRules();
    // Taken anew at each showing, because the window may have been resized while the page was
    // hidden.
    sheet->setGeometry(0, 0, m_window.centralWidget()->width(), m_window.centralWidget()->height());
    // On top before it shows: a dialog the page opens as it shows lies
    // over the page, not under it.
    sheet->raise();
    // A message a page left as it closed (a password reset that went
    // through) stays over the page that follows, not hidden under it.
    if (QFrame* frame = m_window.dialogFrame(); frame && frame->isVisible())
        frame->raise();
    sheet->show();
}

bool VokPageNavigator::isLoginPageUp() const
{
    // A login page that was made but is not on the sheet manager's stack does not count as up.
    return m_loginSheet && VokSheetManager::instance()->contains(m_loginSheet);
}

void VokPageNavigator::onSheetClosed(VokSheet* sheet)
{
    // A book's children and a shortcut's books are made anew each time.
    if (qobject_cast<VokBookListSheet*>(sheet) && sheet != m_bookListSheet)
        sheet->deleteLater();
    // The login page waits disabled while the registration page is open.
    if (sheet && sheet == m_registerSheet && m_loginSheet)
        m_loginSheet->setEnabled(true);
    // Sent last, when the login page is enabled again. A list handed to deleteLater() above is
    // freed by the event loop, not at once, so directly connected slots can still use the pointer.
    emit m_window.signalSheetClosed(sheet);
}

void VokPageNavigator::onLog()
{
    showSheet(m_window.m_logSheet);
}

// Made at the first call and returned unchanged afterwards, so its connections are made once. The
// other accessors follow the same pattern.
DictSheet* VokPageNavigator::dictSheet()
{
    if (m_dictSheet)
        return m_dictSheet;
    m_dictSheet = new DictSheet(m_window.centralWidget());
    m_dictSheet->hide();
    connect(m_dictSheet, &VokSheet::goBack, &m_window, &MainWindow::onSheetClosed);
    // A rank changed on a card changes the learning figures.
    connect(m_dictSheet, &DictSheet::dictFinished, &m_window, &MainWindow::refreshLearnInfo);
    connect(m_dictSheet->view(), &DictView::commentsRequested, &m_window, &KrecordCommentDialog::openFor);
    return m_dictSheet;
}

VokPackDetailSheet* VokPageNavigator::packDetailSheet()
{
    if (!m_packDetailSheet) {
        m_packDetailSheet = new VokPackDetailSheet(m_window.centralWidget());
        adoptSheet(m_packDetailSheet);
    }
    return m_packDetailSheet;
}

void VokPageNavigator::onOpenDict()
{
    // The result list and a card side by side need the room of a card page.
    m_window.makeRoom(MainWindow::LearnWidth, MainWindow::DictHeight);
    // The dictionary's look-ups read its index, made once off the GUI thread.
    VokDict::instance()->createIndexesInBackground();
    DictSheet* sheet = dictSheet();
    sheet->resetView();
    showSheet(sheet);
    // The page opens ready for typing.
    sheet->view()->setFocus();
}

// Makes the option page and the exam page as a pair, since an exam started on the first is shown
// on the second.
void VokPageNavigator::ensureExamPages()
{
    // Stands for both pages, as they are made together.
    if (m_examSheet)
        return;
    m_examOptionSheet = new ExamOptionSheet(m_window.centralWidget());
    m_examOptionSheet->hide();
    m_examOptionSheet->setGeometry(m_window.centralWidget()->rect());
    connect(m_examOptionSheet, &VokSheet::goBack, &m_window, &MainWindow::onSheetClosed);
    // Queued, so the book list opens after the option page's own handler has returned, not in the
    // middle of it.
    connect(m_examOptionSheet, &ExamOptionSheet::showBookSheet, &m_window, &MainWindow::onChangeBook,
            Qt::QueuedConnection);
    connect(m_examOptionSheet, &ExamOptionSheet::startExam, &m_window, &MainWindow::onStartExam);
    connect(m_examOptionSheet, &ExamOptionSheet::showHistory, &m_window, &MainWindow::onShowExamHistory);
    connect(m_examOptionSheet, &ExamOptionSheet::showStatBar, &m_window, &MainWindow::onShowStatBar);

    m_examSheet = new ExamSheet(m_window.centralWidget());
    m_examSheet->hide();
    m_examSheet->setGeometry(m_window.centralWidget()->rect());
    connect(m_examSheet, &ExamSheet::getKrecordsSucceed, &m_window, &MainWindow::onShowExam);
    connect(m_examSheet, &ExamSheet::showHistory, &m_window, &MainWindow::onShowExamHistory);
    connect(m_examSheet, &ExamSheet::commentsRequested, &m_window, &KrecordCommentDialog::openFor);
    connect(m_examSheet, &VokSheet::exitNotify, &m_window, &MainWindow::onExitNofity);
    connect(m_examSheet, &VokSheet::goBack, &m_window, &MainWindow::onSheetClosed);
}

ExamOptionSheet* VokPageNavigator::examOptionSheet()
{
    ensureExamPages();
    return m_examOptionSheet;
}

ExamSheet* VokPageNavigator::examSheet()
{
    ensureExamPages();
    return m_examSheet;
}

void VokPageNavigator::onExam()
{
    ensureExamPages();
    // Not this class's showSheet(): the option page's own method takes the kbase, and the next
    // line puts the page on top.
    m_examOptionSheet->showSheet(statKbaseId());
    showSheet(m_examOptionSheet);
}

void VokPageNavigator::onStartExam(const QString& bookId, int kbiid, int range, int count, int questionType)
{
    // A book whose pack is missing asks for its download, as on every other
    // road to a book.
    if (!checkBookPack(bookId, 0))
        return;
    // Without items there is nothing to ask, so this is said before the exam page is touched.
    const VokBook book = VokBooks::instance()->bookById(bookId);
    if (book.itemCount(true) == 0) {
        TovMessageBox::information(MainWindow::tr("No item in this book."), QString(), true);
        return;
    }
    // The page is not shown here. Its getKrecordsSucceed signal leads to onShowExam(), which shows
    // it or says why there is no exam.
    examSheet()->start(bookId, kbiid, range, count, questionType);
}

// Receives the outcome of a started exam. With items found the exam page takes the place of the
// option page; without them the option page stays and a message explains why.
void VokPageNavigator::onShowExam(bool found)
{
    if (found) {
        m_window.makeRoom(MainWindow::LearnWidth, MainWindow::LearnHeight);
        m_examOptionSheet->closeSheet();
        showSheet(m_examSheet);
        return;
    }
    // Set below when a message opens. While it is true, another failed start opens no second
    // message.
    if (m_examOptionSheet->property("showInfo").toBool())
        return;
    m_examOptionSheet->setProperty("showInfo", true);
    QString text;
    // The text follows the range chosen on the option page: 0 and 1 have their own, and the others
    // share the text for a book without items.
    switch (m_examOptionSheet->range()) {
    case 0:
        text = MainWindow::tr("You have not completed entries in this books.");
        break;
    case 1:
        text = MainWindow::tr("You do not have to learn the course entry.");
        break;
    default:
        text = MainWindow::tr("No item in this book.");
        break;
    }
    TovMessageBox* box = TovMessageBox::information(text, QString(), true);
    box->setObjectName(QStringLiteral("finishStudy"));
    connect(box, &TovMessageBox::clicked, m_examOptionSheet, &ExamOptionSheet::onMsgClicked);
}

void VokPageNavigator::onShowExamHistory(const QString& bookId)
{
    const QString name = VokBooks::instance()->bookById(bookId).displayName();
    HistorySheet* sheet = historySheet();
    sheet->setTitle(MainWindow::tr("%1 exams history").arg(name));
    sheet->showHistory(VokExams::instance()->histories(bookId, 10));
    showSheet(sheet);
}

// One page serves the exam history and the estimate history, so a caller must set title and rows
// before showing it, or those of the last visit would remain.
HistorySheet* VokPageNavigator::historySheet()
{
    if (!m_historySheet) {
        m_historySheet = new HistorySheet(m_window.centralWidget());
        m_historySheet->hide();
        m_historySheet->setGeometry(m_window.centralWidget()->rect());
        connect(m_historySheet, &VokSheet::goBack, &m_window, &MainWindow::onSheetClosed);
    }
    return m_historySheet;
}

SettingSheet* VokPageNavigator::settingSheet()
{
    if (!m_settingSheet)
        createSettingSheet();
    return m_settingSheet;
}

void VokPageNavigator::onOpenSettings()
{
    // settingSheet() has made the page if need be, so the member can be used directly in the next
    // line.
    showSheet(settingSheet());
    m_settingSheet->showFirstGroup();
}

LearnSettingSheet* VokPageNavigator::learnSettingSheet()
{
    if (!m_learnSettingSheet) {
        // The delegate is the setting page's, so asking for this page also makes that one when it
        // does not exist yet.
        m_learnSettingSheet = new LearnSettingSheet(settingSheet()->listDelegate(), m_window.centralWidget());
        adoptSheet(m_learnSettingSheet);
        connect(m_learnSettingSheet, &LearnSettingSheet::settingChanged, &m_window, &MainWindow::refreshLearnInfo);
    }
    return m_learnSettingSheet;
}

void VokPageNavigator::onLearnSetting()
{
    LearnSettingSheet* sheet = learnSettingSheet();
    // The page is kept between visits, so its values are read again at each one.
    sheet->refresh();
    showSheet(sheet);
}

// The common first steps for a page. It is to be called once per page: a second call would connect
// goBack again, and one closing would then be reported twice.
void VokPageNavigator::adoptSheet(VokSheet* sheet)
{
    sheet->hide();
    connect(sheet, &VokSheet::goBack, &m_window, &MainWindow::onSheetClosed);
}

// Room is made first, so that showSheet() measures the central widget after any change of the
// window's size.
void VokPageNavigator::showAccountSheet(VokSheet* sheet)
{
    m_window.makeRoom(MainWindow::AccountWidth, MainWindow::AccountHeight);
    showSheet(sheet);
}

LoginSheet* VokPageNavigator::loginSheet()
{
    if (m_loginSheet)
        return m_loginSheet;
    m_loginSheet = new LoginSheet(m_window.centralWidget());
    adoptSheet(m_loginSheet);
    connect(m_loginSheet, &LoginSheet::registerClicked, &m_window, &MainWindow::onRegister);
    connect(m_loginSheet, &LoginSheet::getBackPassword, &m_window, &MainWindow::onAskForRecoverPassword);
    connect(m_loginSheet, &LoginSheet::loadHtmlFile, &m_window, &MainWindow::onLoadHtmlFile);
    return m_loginSheet;
}

RegisterSheet* VokPageNavigator::registerSheet()
{
    if (m_registerSheet)
        return m_registerSheet;
    m_registerSheet = new RegisterSheet(m_window.centralWidget());
    adoptSheet(m_registerSheet);
    connect(m_registerSheet, &RegisterSheet::regSucceed, &m_window, &MainWindow::onRegSucceed);
    connect(m_registerSheet, &RegisterSheet::viewLicense, &m_window, &MainWindow::onViewLicense);
    return m_registerSheet;
}

AskForRecoverPasswordSheet* VokPageNavigator::askForRecoverPasswordSheet()
{
    if (m_askForRecoverPasswordSheet)
        return m_askForRecoverPasswordSheet;
    m_askForRecoverPasswordSheet = new AskForRecoverPasswordSheet(m_window.centralWidget());
    adoptSheet(m_askForRecoverPasswordSheet);
    connect(m_askForRecoverPasswordSheet, &AskForRecoverPasswordSheet::askForRecoverPasswordSucceed, &m_window,
            &MainWindow::onRecoverPassword);
    return m_askForRecoverPasswordSheet;
}

RecoverPasswordSheet* VokPageNavigator::recoverPasswordSheet()
{
    if (m_recoverPasswordSheet)
        return m_recoverPasswordSheet;
    m_recoverPasswordSheet = new RecoverPasswordSheet(m_window.centralWidget());
    adoptSheet(m_recoverPasswordSheet);
    // Shares onRegSucceed() with the registration page; the sender tells the slot which of the two
    // it was.
    connect(m_recoverPasswordSheet, &RecoverPasswordSheet::recoverPasswordSucceed, &m_window,
            &MainWindow::onRegSucceed);
    return m_recoverPasswordSheet;
}

ChangePasswordSheet* VokPageNavigator::changePasswordSheet()
{
    if (m_changePasswordSheet)
        return m_changePasswordSheet;
    m_changePasswordSheet = new ChangePasswordSheet(m_window.centralWidget());
    adoptSheet(m_changePasswordSheet);
    connect(m_changePasswordSheet, &ChangePasswordSheet::changePasswordSucceed, &m_window,
            &MainWindow::onChangePasswordSucceed);
    return m_changePasswordSheet;
}

HtmlViewSheet* VokPageNavigator::htmlViewSheet()
{
    if (m_htmlViewSheet)
        return m_htmlViewSheet;
    m_htmlViewSheet = new HtmlViewSheet(m_window.centralWidget());
    adoptSheet(m_htmlViewSheet);
    connect(m_htmlViewSheet, &HtmlViewSheet::startReg, &m_window, &MainWindow::onRegister);
    return m_htmlViewSheet;
}

VokHelpSheet* VokPageNavigator::helpSheet()
{
    if (!m_helpSheet) {
        m_helpSheet = new VokHelpSheet(m_window.centralWidget());
        adoptSheet(m_helpSheet);
    }
    return m_helpSheet;
}

ProductInfoSheet* VokPageNavigator::productInfoSheet()
{
    if (!m_productInfoSheet) {
        m_productInfoSheet = new ProductInfoSheet(m_window.centralWidget());
        adoptSheet(m_productInfoSheet);
    }
    return m_productInfoSheet;
}

VokLicenseSheet* VokPageNavigator::licenseSheet()
{
    if (!m_licenseSheet) {
        m_licenseSheet = new VokLicenseSheet(m_window.centralWidget());
        adoptSheet(m_licenseSheet);
    }
    return m_licenseSheet;
}

void VokPageNavigator::onRegister()
{
    RegisterSheet* sheet = registerSheet();
    sheet->showSheet();
    showAccountSheet(sheet);
}

// Leads to the login page for the given account, after a registration as well as after a recovered
// password.
void VokPageNavigator::onRegSucceed(const QString& account)
{
    // Read before the calls below, which may emit signals of their own.
    const bool fromRegistration = m_window.signalSender() == m_registerSheet;
    // When the answer is no, the login page and the automatic login setting stay untouched.
    if (!m_window.m_account->stopSyncingAsked(MainWindow::tr("It's syncing with server, Are you sure to logout?")))
        return;
    LoginSheet* sheet = loginSheet();
    sheet->reset(account, fromRegistration);
    AppPref::instance()->setAutoLogin(true);
    // In a hidden window the login page would be raised without anyone seeing it.
    if (!m_window.outerWidget()->isVisible())
        m_window.showWindow(true);
    showAccountSheet(sheet);
}

void VokPageNavigator::onAskForRecoverPassword()
{
    AskForRecoverPasswordSheet* sheet = askForRecoverPasswordSheet();
    sheet->requestCheckCodeLater();
    showAccountSheet(sheet);
}

void VokPageNavigator::onRecoverPassword(const QString& account)
{
    RecoverPasswordSheet* sheet = recoverPasswordSheet();
    sheet->showFor(account);
    showAccountSheet(sheet);
}

void VokPageNavigator::onChangePassword()
{
    // The guest has no password on the server; pressing the entry says why
    // rather than nothing.
    if (VokSessionController::isVisitor()) {
        TovMessageBox* box = TovMessageBox::information(
            MainWindow::tr("Changing the password needs an account: please sign in or register first."), QString(),
            true);
        box->setObjectName(QStringLiteral("passwordNeedsAccountMsgBox"));
        return;
    }
    ChangePasswordSheet* sheet = changePasswordSheet();
    sheet->showSheet();
    showAccountSheet(sheet);
}

// Session and preferences each hold the password. Both are renewed, or the one left out would go
// on using the old password.
void VokPageNavigator::onChangePasswordSucceed(const QString& password)
{
    VokSessionController::instance()->setPassword(password);
    AppPref::instance()->setSavedPassword(password);
}

// The url need not be a full address: onMoreSoftware() passes a single word and leaves it to the
// page to make something of it.
void VokPageNavigator::onLoadUrl(const QString& url, const QString& title)
{
    HtmlViewSheet* sheet = htmlViewSheet();
    sheet->loadUrl(url, title);
    showAccountSheet(sheet);
}

void VokPageNavigator::onLoadHtmlFile(const QString& file, const QString& title)
{
    HtmlViewSheet* sheet = htmlViewSheet();
    sheet->loadHtmlFile(file, title);
    showAccountSheet(sheet);
}

void VokPageNavigator::onHelp()
{
    VokHelpSheet* sheet = helpSheet();
    sheet->loadHelp();
    showAccountSheet(sheet);
}

void VokPageNavigator::on_helptopics()
{
    onHelp();
}

void VokPageNavigator::on_aboutPage()
{
    // Looked for first, so that the feedback connection is made just when the dialog is new.
    // Connecting at each call would load the page several times for one click.
    AboutDialog* dialog = AboutDialog::existing();
    if (!dialog) {
        dialog = AboutDialog::instance();
        connect(dialog, &AboutDialog::feedback, &m_window, &MainWindow::onLoadUrl);
    }
    // A dialog already on the screen is left as it is.
    if (!dialog->isVisible())
        dialog->releaseAndAdjust();
}

void VokPageNavigator::onProductInfo()
{
    ProductInfoSheet* sheet = productInfoSheet();
    sheet->loadPage();
    showAccountSheet(sheet);
}

void VokPageNavigator::onViewLicense()
{
    showAccountSheet(licenseSheet());
}

// Carries out the download offered by checkBookPack(). The box brings the pack id and the voice
// wish as properties, so nothing has to be remembered in this class while it is open.
void VokPageNavigator::downloadPackAsked(TovMessageBox* box)
{
    const int packId = box->property("packId").toInt();
    VokDataSyncController* controller = VokDataSyncController::instance();
    controller->downloadPack(packId, false);
    // checkVoice was stored as a number and reads as a bool: play() asks for 1, the roads to
    // learning for 0. The voice download is a second request, made after the one for the pack
    // itself.
    if (box->property("checkVoice").toBool() && VokPacks::instance()->packFlag(packId)
        && !VokPacks::instance()->isInstalled(packId))
        controller->downloadPack(packId, true);
    // Index 0 is the top of the stack. With a book list on top the user stays there; from another
    // page, or with none open, the pack's page opens.
    VokSheetManager* stack = VokSheetManager::instance();
    if (stack->count() == 0 || !qobject_cast<VokBookListSheet*>(stack->at(0)))
        onEnterPack(packId);
}

// Either panel may be null. statKbaseId() then goes by the current book, reviewKbaseOrder() by the
// learning figures, and onReviewKbase() by a due count of 0.
void VokPageNavigator::setHomePanels(VokUserRemind* taskPanel, VokUserinfoStat* infoPanel)
{
    m_taskPanel = taskPanel;
    m_infoPanel = infoPanel;
    if (taskPanel) {
        connect(taskPanel, &VokUserRemind::reviewKbase, &m_window, &MainWindow::onReviewKbase, Qt::UniqueConnection);
        connect(taskPanel, &VokUserRemind::remindLearn, &m_window, &MainWindow::onRemindLearn, Qt::UniqueConnection);
        // A proposal to share, armed after learning, opens with the panel's
        // next count; the dialog is made only by a session that arms it.
        connect(taskPanel, &VokUserRemind::taskInfoRefreshed, &m_window, [](int toLearn) {
            if (VokShareDlg::hasInstance())
                VokShareDlg::instance()->onTaskInfoRefreshed(toLearn);
        });
    }
    if (infoPanel)
        connect(infoPanel, &VokUserinfoStat::showTrendDialog, &m_window, &MainWindow::doShowTrendDialog,
                Qt::UniqueConnection);
}

// The kbase chosen on the home page's info panel counts first. Without that panel it is the
// current book's kbase, and 0 when no book is set.
int VokPageNavigator::statKbaseId() const
{
    if (m_infoPanel)
        return m_infoPanel->statKbaseId();
    const QString bookId = AppPref::instance()->currentBookId();
    return bookId.isEmpty() ? 0 : VokBooks::instance()->bookById(bookId).kbiid;
}

// Like adoptSheet(), but the page also gets the central widget's size at once and does not wait
// for its first showSheet().
void VokPageNavigator::adoptFullSheet(VokSheet* sheet)
{
    adoptSheet(sheet);
    sheet->setGeometry(m_window.centralWidget()->rect());
}

// Returns true when the book can be used right away. Otherwise it opens a box offering the
// download and returns false without waiting for the answer, which arrives later in the window's
// onMsgClicked(). Callers therefore have to drop what they were about to do.
bool VokPageNavigator::checkBookPack(const QString& bookId, int checkVoice)
{
    const VokBook book = VokBooks::instance()->bookById(bookId);
    const int installed = book.usablePackId();
    // 0 and -2 are the results that call for a download; other values, negative ones included, let
    // the caller go on.
    if (installed != 0 && installed != -2)
        return true;
    auto* box =
        new TovMessageBox(TovMessageBox::Question, MainWindow::tr("Pack is not downloaded, Are you sure to download?"),
                          QString(), QDialogButtonBox::Cancel);
    box->setObjectName(QStringLiteral("downloadPackDialog"));
    // A button of the yes role answers as Yes.
    QPushButton* download = box->buttonBox()->addButton(MainWindow::tr("Download Pack"), QDialogButtonBox::YesRole);
    download->setObjectName(QStringLiteral("dialog_yes"));
    // Read back by downloadPackAsked() under the same names, so both places have to be changed
    // together.
    box->setProperty("packId", book.pkiid);
    box->setProperty("checkVoice", checkVoice);
    connect(box, &TovMessageBox::clicked, &m_window, &MainWindow::onMsgClicked);
    box->releaseAndAdjust();
    return false;
}

// Besides returning the page this makes sure that the study option dialog is connected. For that
// reason onLearn() and onRemindLearn() call it without using the result.
LearnSheet* VokPageNavigator::learnSheet()
{
    if (m_learnSheet)
        return m_learnSheet;
    // The window's connection comes first, so the page is shown before the
    // session it starts on the same signal.
    connectStudyOptions();
    m_learnSheet = new LearnSheet(m_window.centralWidget());
    adoptFullSheet(m_learnSheet);
    connect(m_learnSheet, &LearnSheet::learnFinished, &m_window, &MainWindow::onLearnFinished);
    connect(m_learnSheet, &LearnSheet::help, &m_window, &MainWindow::onHelp);
    connect(m_learnSheet, &VokSheet::exitNotify, &m_window, &MainWindow::onExitNofity);
    connect(m_learnSheet, &LearnSheet::readBook, &m_window, &MainWindow::onReadBook);
    connect(m_learnSheet, &LearnSheet::setting, &m_window, &MainWindow::onLearnSetting);
    // Cards waiting for content fetched from the server show it once it
    // came, or say that it could not be had once the fetch failed.
    connect(VokDataSyncController::instance(), &VokDataSyncController::syncLinkDataFinished, m_learnSheet,
            &LearnSheet::onSyncLinkDataFinished);
    connect(VokDataSyncController::instance(), &VokDataSyncController::syncLinkDataFailed, m_learnSheet,
            &LearnSheet::onSyncLinkDataFinished);
    connect(m_learnSheet, &LearnSheet::commentsRequested, &m_window, &KrecordCommentDialog::openFor);
    connect(m_learnSheet, &LearnSheet::play, &m_window, &MainWindow::onStudyPlay);
    return m_learnSheet;
}

// Called by learnSheet() and playSheet(), whichever comes first. Qt runs the slots of a signal in
// the order of their connection, so this has to precede the pages' own connections. The flag keeps
// the one dialog from being connected twice, which would handle a choice two times.
void VokPageNavigator::connectStudyOptions()
{
    if (m_studyOptionsConnected)
        return;
    m_studyOptionsConnected = true;
    connect(StudyOptionSheet::instance(), &StudyOptionSheet::learn, &m_window, &MainWindow::onStudyOption);
    connect(StudyOptionSheet::instance(), &StudyOptionSheet::play, &m_window, &MainWindow::onPlayOption);
}

KrecordSheet* VokPageNavigator::krecordSheet()
{
    if (m_krecordSheet)
        return m_krecordSheet;
    m_krecordSheet = new KrecordSheet(m_window.centralWidget());
    adoptFullSheet(m_krecordSheet);
    // onEnterDetailSheet() has two overloads; this picks the one for a row of the list's model.
    connect(m_krecordSheet, &KrecordSheet::enterKrecordItem, &m_window,
            qOverload<const QString&, int, int, const QModelIndex&>(&MainWindow::onEnterDetailSheet));
    connect(m_krecordSheet, &KrecordSheet::learn, &m_window, &MainWindow::onLearn);
    connect(m_krecordSheet, &KrecordSheet::markFinished, &m_window, &MainWindow::refreshLearnInfo);
    connect(m_krecordSheet, &KrecordSheet::learnRank, &m_window, &MainWindow::onLearnRank);
    // The ids the list holds, in its order; the rest of a long rank is read
    // behind them in the background.
    KrecordSheet* sheet = m_krecordSheet;
    // The captured sheet is also the sender of this signal, so the function cannot be called once
    // the sheet is gone.
    connect(sheet, &KrecordSheet::play, &m_window,
            [this, sheet](const QString& bookId, int kbiid, int level, int count) {
                onPlayList(bookId, kbiid, level, count, sheet->rankIds(), sheet->rankIdsEnd());
            });
    connect(m_krecordSheet, &KrecordSheet::commentsRequested, &m_window, &KrecordCommentDialog::openFor);
    return m_krecordSheet;
}

DetailKrecordSheet* VokPageNavigator::detailKrecordSheet()
{
    if (m_detailKrecordSheet)
        return m_detailKrecordSheet;
    m_detailKrecordSheet = new DetailKrecordSheet(m_window.centralWidget());
    adoptSheet(m_detailKrecordSheet);
    if (m_krecordSheet)
        connect(m_detailKrecordSheet, &DetailKrecordSheet::rankChanged, m_krecordSheet.data(),
                &KrecordSheet::onRankChanged);
    // Only a book list that exists already can be connected here. If the detail page came first,
    // createBookListSheet() makes the same connection from the other side.
    if (m_bookListSheet)
        connect(m_detailKrecordSheet, &DetailKrecordSheet::rankChanged, m_bookListSheet.data(),
                &VokBookListSheet::onRankChanged);
    connect(m_detailKrecordSheet, &DetailKrecordSheet::commentsRequested, &m_window, &KrecordCommentDialog::openFor);
    connect(m_detailKrecordSheet, &DetailKrecordSheet::play, &m_window, qOverload<int>(&MainWindow::onPlay));
    return m_detailKrecordSheet;
}

BookAppSheet* VokPageNavigator::bookAppSheet()
{
    if (m_bookAppSheet)
        return m_bookAppSheet;
    m_bookAppSheet = new BookAppSheet(m_window.centralWidget());
    adoptSheet(m_bookAppSheet);
    connect(m_bookAppSheet, &BookAppSheet::learnBook, &m_window, &MainWindow::onLearnAppBook);
    connect(m_bookAppSheet, &BookAppSheet::bookNotExist, &m_window, &MainWindow::onBookNotExist);
    connect(m_bookAppSheet, &BookAppSheet::enterAppShortCut, &m_window, &MainWindow::onEnterAppShortCut);
    return m_bookAppSheet;
}

VokTrendPatternSheet* VokPageNavigator::trendSheet()
{
    if (!m_trendSheet) {
        m_trendSheet = new VokTrendPatternSheet(m_window.centralWidget());
        adoptFullSheet(m_trendSheet);
    }
    return m_trendSheet;
}

// Null until onChangeBook() has made the list.
VokBookListSheet* VokPageNavigator::mainBookListSheet() const
{
    return m_bookListSheet;
}

// Makes a new page at each call. onChangeBook() keeps the one it gets as the main list; the others
// are deleted by onSheetClosed() when they close.
VokBookListSheet* VokPageNavigator::createBookListSheet(const QString& bookId, int mode)
{
    auto* sheet = new VokBookListSheet(m_window.centralWidget(), bookId, mode);
    adoptSheet(sheet);
    connect(sheet, &VokBookListSheet::enterBook, &m_window, &MainWindow::onShowChildBook);
    connect(sheet, &VokBookListSheet::showChildBooks, &m_window, &MainWindow::onShowChildBook);
    connect(sheet, &VokBookListSheet::learn, &m_window, &MainWindow::onLearn);
    connect(sheet, &VokBookListSheet::play, &m_window, qOverload<const QString&, int, int, int>(&MainWindow::onPlay));
    connect(sheet, &VokBookListSheet::enterPack, &m_window, &MainWindow::onEnterPack);
    connect(sheet, &VokBookListSheet::rankClicked, &m_window,
            qOverload<const QString&, int, int, int>(&MainWindow::onShowKrecord));
    connect(sheet, &VokBookListSheet::showStatBar, &m_window, &MainWindow::onShowStatBar);
    // Without a book id the list can hold book apps and shortcuts, so it gets their signals and
    // the detail page's rank changes. The list of a book's children gets the reading signal
    // instead.
    if (bookId.isEmpty()) {
        connect(sheet, &VokBookListSheet::learnBook, &m_window, &MainWindow::onLearnAppBook);
        connect(sheet, &VokBookListSheet::bookNotExist, &m_window, &MainWindow::onBookNotExist);
        connect(sheet, &VokBookListSheet::enterAppShortCut, &m_window, &MainWindow::onEnterAppShortCut);
        connect(sheet, &VokBookListSheet::enterSubApp, &m_window, &MainWindow::onEnterSubApp);
        if (m_detailKrecordSheet)
            connect(m_detailKrecordSheet, &DetailKrecordSheet::rankChanged, sheet, &VokBookListSheet::onRankChanged);
    } else {
        connect(sheet, &VokBookListSheet::readBook, &m_window, &MainWindow::onReadBook);
    }
    // Still null while the main list itself is being made, since onChangeBook() assigns it after
    // this method has returned. The main list is therefore not connected to itself.
    if (m_bookListSheet)
        connect(sheet, &VokBookListSheet::favoriteChanged, m_bookListSheet.data(),
                &VokBookListSheet::onRefreshFavorite);
    return sheet;
}

void VokPageNavigator::onLearn()
{
    const QString bookId = AppPref::instance()->currentBookId();
    if (bookId.isEmpty()) {
        // Remembers why a book is being chosen: after the choice onShowChildBook() finds this set
        // and calls onLearn() again.
        m_selectBookForLearn = true;
        onChangeBook();
        return;
    }
    // While the lists are there to choose a book, its item list opens in place of the learn
    // options. onShowChildBook() turns browse mode on before it comes back here, so a book chosen
    // for learning gets past this test.
    if (!VokBookListSheet::isBrowseMode()) {
        onShowKrecord(bookId);
        return;
    }
    // Without a usable pack the download is offered, and learning has to be asked for again
    // afterwards.
    if (!checkBookPack(bookId, 0))
        return;
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // The options open over the page the user stands on, which keeps its
    // size: the learn page gets its room once a way to learn is chosen
    // (onStudyOption), not when the options are only looked at or cancelled.
    learnSheet();
    // Otherwise a book chosen later for another reason would start learning too.
    m_selectBookForLearn = false;
    // -100 selects the whole book. The final false asks for ways to learn; play() passes true for
    // ways to play.
    StudyOptionSheet::instance()->setup(book._id, book.kbiid, -100, 0, false);
}

// Shows the page but starts nothing. The session begins through the page's own connection to the
// dialog, or by the start() call of a method such as onLearnAppBook().
void VokPageNavigator::onStudyOption()
{
    m_window.makeRoom(MainWindow::LearnWidth, MainWindow::LearnHeight);
    showSheet(learnSheet());
}

void VokPageNavigator::onRemindLearn(int mode, int count, const QString& bookId, int kbiid)
{
    if (bookId.isEmpty()) {
        TovMessageBox::information(MainWindow::tr("No default book for this kbase"), QString(), true);
        return;
    }
    // Without the connections made here the choice sent in the next line would reach neither the
    // window nor the page.
    learnSheet();
    // Goes through the dialog's object, so the reminder takes the same road as a choice made by
    // hand.
    StudyOptionSheet::instance()->emitChoice(mode, count, bookId, kbiid);
}

void VokPageNavigator::onLearnAppBook(const QString& bookId, int count)
{
    if (bookId.isEmpty()) {
        TovMessageBox::information(MainWindow::tr("No new item need to study"), QString(), true);
        return;
    }
    AppPref* pref = AppPref::instance();
    // Written when the book differs, and also when it is the same but the current book still
    // counts as unset.
    if (pref->currentBookId() != bookId || pref->isCurrentBookUnset())
        pref->setCurrentBookId(bookId);
    LearnSheet* sheet = learnSheet();
    onStudyOption();
    // Runs after the page is shown. -101 is the rank that the item list calls NeverLearned, in
    // keeping with the message about new items above.
    sheet->start(0, bookId, 0, -101, count, 0);
}

void VokPageNavigator::onLearnRank(const QString& bookId, int kbiid, int rank, int count)
{
    // An empty id comes from a kbase list: there is no pack to check, and the current book stays
    // as it is.
    if (!bookId.isEmpty()) {
        if (!checkBookPack(bookId, 0))
            return;
        AppPref::instance()->setCurrentBookId(bookId);
    }
    LearnSheet* sheet = learnSheet();
    // With exactly one way to learn there is nothing to ask, and the session starts at once.
    // Otherwise the option dialog opens and its choice starts it.
    const QList<int> modes = StudyOptionSheet::modeList(bookId.isEmpty(), false, rank);
    if (modes.size() == 1) {
        onStudyOption();
        sheet->start(modes.first(), bookId, kbiid, rank, count, count);
        return;
    }
    StudyOptionSheet::instance()->setup(bookId, kbiid, rank, count, false);
}

// Gives the order in which a review across kbases takes them. Say 3, 5 and 8 are due, the current
// book is in 5 and the edition's kbase is 8: 5 moves to the front, 3 and 8 are shuffled behind it,
// then 8 is taken out and put first, which gives 8, 5, 3.
std::vector<int> VokPageNavigator::reviewKbaseOrder() const
{
    std::vector<int> kbases;
    // What the task panel counts as due is preferred. Without the panel, or with nothing due, the
    // kbases found in the user's learning figures are used.
    if (m_taskPanel)
        kbases = m_taskPanel->dueKbaseIds();
    if (kbases.empty()) {
        const QVector<int> counted = VokMemStat::instance()->kbaseIds(AppPref::instance()->currentUserId());
        kbases.assign(counted.begin(), counted.end());
    }
    // A single kbase needs no order. The list also returns as it is when empty, so the edition's
    // kbase is not added to it.
    if (kbases.size() <= 1)
        return kbases;
    QVector<int> order(kbases.begin(), kbases.end());
    const QString bookId = AppPref::instance()->currentBookId();
    const int current = bookId.isEmpty() ? 0 : VokBooks::instance()->bookById(bookId).kbiid;
    // -1 when no book is current, when its kbase is 0 or when that kbase is not in the list; the
    // whole list is then shuffled.
    const int at = current != 0 ? order.indexOf(current) : -1;
    if (at >= 0) {
        // The current book's kbase comes first; the rest in a new order.
        order.removeAt(at);
        order.prepend(current);
        // Starts at index 1, which leaves the kbase just put in front where it is.
        VokRandom::shuffle(order, 1);
    } else {
        VokRandom::shuffle(order);
    }
    // The edition's own kbase leads whenever it has one.
    const int edition = VokKalvo::instance()->kbiid();
    if (edition != 0) {
        // Removed before it is put in front, or it would stand in the list twice. It leads even if
        // it was not in the list before.
        order.removeAll(edition);
        order.prepend(edition);
    }
    return std::vector<int>(order.begin(), order.end());
}

void VokPageNavigator::onReviewKbase(int kbiid)
{
    LearnSheet* sheet = learnSheet();
    m_window.makeRoom(MainWindow::LearnWidth, MainWindow::LearnHeight);
    showSheet(sheet);
    // The simplified edition has one book: its review is that book's.
    QString bookId;
    if (AppPref::instance()->isSimplifiedApp()) {
        bookId = AppPref::instance()->currentBookId();
        // Replaces the kbase the caller asked for; the lines below go by the new one.
        kbiid = VokBooks::instance()->bookById(bookId).kbiid;
    }
    // 0 asks for a review across kbases. The controller needs their order before start() begins
    // the session.
    if (kbiid == 0)
        sheet->controller()->setKbaseIds(reviewKbaseOrder());
    // Read after the kbase may have been replaced, so the number belongs to the kbase really
    // reviewed.
    const int due = m_taskPanel ? m_taskPanel->dueCount(kbiid) : 0;
    sheet->start(1, bookId, kbiid, -100, 0, due);
}

void VokPageNavigator::onShowKrecord(const QString& bookId)
{
    // Only this short form checks the pack; the longer one opens the list without asking.
    if (!checkBookPack(bookId, 0))
        return;
    onShowKrecord(bookId, 0, -100, 0);
}

void VokPageNavigator::onShowStatBar(const QString& bookId)
{
    onShowKrecord(bookId);
}

void VokPageNavigator::onShowKrecord(const QString& bookId, int kbiid, int rank, int count)
{
    KrecordSheet* sheet = krecordSheet();
    sheet->start(bookId, kbiid, rank, count);
    showSheet(sheet);
}

void VokPageNavigator::onEnterDetailSheet(const QString& bookId, int kbiid, int rank, const QModelIndex& index)
{
    DetailKrecordSheet* sheet = detailKrecordSheet();
    sheet->showForModel(bookId, kbiid, rank, index);
    showSheet(sheet);
}

// For callers that have a book and an item id but no row of a list model to hand in.
void VokPageNavigator::onEnterDetailSheet(const QString& bookId, int krecordId)
{
    DetailKrecordSheet* sheet = detailKrecordSheet();
    sheet->showForBook(bookId, krecordId);
    showSheet(sheet);
}

void VokPageNavigator::onChangeBook()
{
    // Opened from the tool bar the list browses; from anywhere else it is
    // there to choose the current book.
    VokBookListSheet::setBrowseMode(sentByToolBar(m_window.signalSender()));
    // The main list is made at the first visit and used again afterwards, with its view restored
    // each time.
    if (!m_bookListSheet)
        m_bookListSheet = createBookListSheet(QString(), 0);
    m_bookListSheet->restoreView();
    showSheet(m_bookListSheet);
}

void VokPageNavigator::onShowChildBook(const QString& bookId)
{
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // Outside browse mode a known book without sub-books is a choice and becomes the current book.
    // A book with sub-books opens its children in both modes, because the choice is made further
    // down.
    if (!VokBookListSheet::isBrowseMode() && !book._id.isEmpty() && !VokAbstractModel::hasSubBooks(book.type)) {
        AppPref::instance()->setCurrentBookId(book._id);
        // Every list above the page the user came from closes.
        VokSheetManager* stack = VokSheetManager::instance();
        VokSheet* below = nullptr;
        // Looks from the top of the stack downwards for the first page that is neither a book list
        // nor the book apps page. With list, apps, list, exam options it stops at index 3, and
        // popTo() returns to that page.
        for (int i = 0; i < stack->count() && !below; ++i) {
            VokSheet* sheet = stack->at(i);
            if (!qobject_cast<VokBookListSheet*>(sheet) && !qobject_cast<BookAppSheet*>(sheet))
                below = sheet;
        }
        if (below) {
            stack->popTo(below);
        } else {
            // There is no other page below, so the lists are closed one by one. A page may refuse
            // to close: if the same page is still on top the loop ends, as it would otherwise run
            // forever.
            while (stack->count() > 0) {
                VokSheet* top = stack->at(0);
                top->closeSheet();
                if (stack->count() > 0 && stack->at(0) == top)
                    break;
            }
        }
        // The choice is made, so the lists go back to browsing.
        VokBookListSheet::setBrowseMode(true);
        if (m_selectBookForLearn) {
            // Cleared before the call, since onLearn() may set it again.
            m_selectBookForLearn = false;
            onLearn();
        }
        return;
    }
    // Each level of sub-books gets a page of its own, so going back returns to the parent's list.
    VokBookListSheet* children = createBookListSheet(bookId, 1);
    children->restoreView();
    showSheet(children);
}

void VokPageNavigator::onEnterAppShortCut(const QVector<QString>& ids, const QString& name)
{
    // A shortcut without books opens nothing, and ids.first() below needs at least one id.
    if (ids.isEmpty())
        return;
    // From the home page a shortcut browses; from a list or the book apps
    // page it keeps that page's mode.
    QObject* from = m_window.signalSender();
    if (!qobject_cast<VokBookListSheet*>(from) && !qobject_cast<BookAppSheet*>(from))
        VokBookListSheet::setBrowseMode(true);
    // Several books get a list of their own, which is made without a book id and filled from the
    // ids. A single book is opened directly.
    if (ids.size() > 1) {
        VokBookListSheet* list = createBookListSheet(QString(), VokBookListSheet::BareView);
        list->setBookIds(ids, name);
        showSheet(list);
        return;
    }
    const VokBook book = VokBooks::instance()->bookById(ids.first());
    // In browse mode a learnable book shows its items. Otherwise onShowChildBook() decides between
    // making it the current book and opening its sub-books.
    if (VokAbstractModel::isLearnable(book.type) && VokBookListSheet::isBrowseMode())
        onShowKrecord(ids.first());
    else
        onShowChildBook(ids.first());
}

void VokPageNavigator::onEnterSubApp(const QModelIndex& index)
{
    BookAppSheet* sheet = bookAppSheet();
    sheet->onEnterApp(index);
    showSheet(sheet);
}

void VokPageNavigator::onBookNotExist(const QString& bookId)
{
    // Without an id there is no name to put into the text.
    const QString text = bookId.isEmpty() ? MainWindow::tr("The book need download from server")
                                          : MainWindow::tr("The book %1 need download from server")
                                                .arg(VokBooks::instance()->bookById(bookId).displayName());
    TovMessageBox::information(text, QString(), true);
}

void VokPageNavigator::onReadBook(const QString& bookId)
{
    if (!m_bookTextSheet) {
        m_bookTextSheet = new BookTextSheet(m_window.centralWidget());
        adoptSheet(m_bookTextSheet);
    }
    // Over a learning session the page leads only back to it.
    m_bookTextSheet->showBook(bookId, m_window.signalSender() && m_window.signalSender() == m_learnSheet);
    showSheet(m_bookTextSheet);
}

void VokPageNavigator::onEnterPack(int packId)
{
    VokPackDetailSheet* page = packDetailSheet();
    page->setPack(packId);
    showSheet(page);
}

void VokPageNavigator::doShowTrendDialog()
{
    VokTrendPatternSheet* sheet = trendSheet();
    showSheet(sheet);
    sheet->setKbase(statKbaseId());
}

void VokPageNavigator::onMoreSoftware()
{
    onLoadUrl(QStringLiteral("software"), QCoreApplication::translate("settingSheet", "More software"));
}

void VokPageNavigator::onDoProductUpdate()
{
    m_window.on_helpCheckUpdate();
}

// Makes both estimate pages together, as the estimate page needs the option page it is started
// from. The test on m_evaluateSheet therefore stands for both.
void VokPageNavigator::ensureEvaluatePages()
{
    if (m_evaluateSheet)
        return;
    m_evaluateOptionSheet = new EvaluateOptionSheet(m_window.centralWidget());
    m_evaluateOptionSheet->setGeometry(m_window.centralWidget()->rect());
    adoptSheet(m_evaluateOptionSheet);
    m_evaluateSheet = new EvaluateSheet(m_window.centralWidget());
    m_evaluateSheet->setGeometry(m_window.centralWidget()->rect());
    adoptSheet(m_evaluateSheet);
    // The estimate page starts on the option page's signal, before it shows.
    m_evaluateSheet->setOptionSheet(m_evaluateOptionSheet);
    connect(m_evaluateOptionSheet, &EvaluateOptionSheet::evaluate, &m_window, &MainWindow::onEvaluateStart);
    connect(m_evaluateOptionSheet, &EvaluateOptionSheet::showHistory, &m_window, &MainWindow::onShowEvaluateHistory);
    connect(m_evaluateSheet, &EvaluateSheet::showHistory, &m_window, &MainWindow::onShowEvaluateHistory);
    connect(m_evaluateSheet, &VokSheet::exitNotify, &m_window, &MainWindow::onExitNofity);
}

EvaluateOptionSheet* VokPageNavigator::evaluateOptionSheet()
{
    ensureEvaluatePages();
    return m_evaluateOptionSheet;
}

EvaluateSheet* VokPageNavigator::evaluateSheet()
{
    ensureEvaluatePages();
    return m_evaluateSheet;
}

void VokPageNavigator::onEvaluate()
{
    // The kbase whose figures the home page shows; the option page turns to
    // the first kbase with estimate books when that one has none.
    const int kbiid = statKbaseId();
    m_window.makeRoom(MainWindow::LearnWidth, MainWindow::LearnHeight);
    ensureEvaluatePages();
    m_evaluateOptionSheet->showForKbase(kbiid);
    showSheet(m_evaluateOptionSheet);
}

void VokPageNavigator::onEvaluateStart()
{
    showSheet(evaluateSheet());
}

void VokPageNavigator::onShowEvaluateHistory(int kbiid)
{
    HistorySheet* sheet = historySheet();
    sheet->setTitle(MainWindow::tr("%1 estvocabs history").arg(VokKbases::instance()->kbase(kbiid).name));
    sheet->showHistory(VokEstvocabs::instance()->histories(kbiid, HistoryRows));
    showSheet(sheet);
}

PlaySheet* VokPageNavigator::playSheet()
{
    if (m_playSheet)
        return m_playSheet;
    // Before the page exists: the dialog's choice shows the page before the
    // page's own connection starts it.
    connectStudyOptions();
    m_playSheet = new PlaySheet(m_window.centralWidget());
    m_playSheet->setGeometry(m_window.centralWidget()->rect());
    adoptSheet(m_playSheet);
    connect(VokDataSyncController::instance(), &VokDataSyncController::syncLinkDataFinished, m_playSheet,
            &PlaySheet::onDataArrived);
    return m_playSheet;
}

void VokPageNavigator::onPlayOption()
{
    m_window.makeRoom(MainWindow::LearnWidth, MainWindow::LearnHeight);
    showSheet(playSheet());
}

// Plays by book, kbase and level alone: the empty id list and the ended cursor say that no list
// has been read beforehand.
void VokPageNavigator::onPlay(const QString& bookId, int kbiid, int level, int count)
{
    play(bookId, kbiid, level, count, QVector<int>(), VokListCursor::ended());
}

void VokPageNavigator::onPlayList(const QString& bookId, int kbiid, int level, int count, const QVector<int>& ids,
                                  const VokListCursor& idsEnd)
{
    // The count must not be lower than the number of ids handed in. A count of 20 with 35 ids
    // becomes 35; a count of 120 with 50 ids stays 120, as more may follow from idsEnd.
    play(bookId, kbiid, level, qMax(count, int(ids.size())), ids, idsEnd);
}

void VokPageNavigator::play(const QString& bookId, int kbiid, int level, int count, const QVector<int>& ids,
                            const VokListCursor& idsEnd)
{
    // Play speaks: a book without its pack is offered with its voice data.
    if (!bookId.isEmpty() && !checkBookPack(bookId, 1))
        return;
    m_window.makeRoom(MainWindow::LearnWidth, MainWindow::LearnHeight);
    // Fetched before the dialog may open, because making the page also makes the connections that
    // a choice in the dialog needs.
    PlaySheet* sheet = playSheet();
    const QList<int> modes = StudyOptionSheet::modeList(bookId.isEmpty(), true, level);
    // With several ways to play, or none, the dialog takes over. It is not given the ids, so a
    // choice made there goes by book, kbase, level and count.
    if (modes.size() != 1) {
        StudyOptionSheet::instance()->setup(bookId, kbiid, level, count, true);
        return;
    }
    sheet->startPlay(modes.first(), bookId, kbiid, level, count, ids, 0, idsEnd);
    showSheet(sheet);
}

// Serves the detail page, which names just a position to start from; book and kbase are not passed
// here.
void VokPageNavigator::onPlay(int index)
{
    PlaySheet* sheet = playSheet();
    showSheet(sheet);
    sheet->start(index);
}

void VokPageNavigator::onStudyPlay(int index)
{
    PlaySheet* sheet = playSheet();
    showSheet(sheet);
    // The session's loaded items, by the keys the play controller reads
    // them under: mem ids for a kbase's review, else krecord ids.
    VokLearnController* session = VokLearnController::instance();
    const QString bookId = session->bookId();
    QVector<int> ids;
    // The ids keep the session's order, so that index, a position in the session, means the same
    // item in the list handed over.
    for (int i = 0; i < session->count(); ++i) {
        const VokKrecord item = session->itemAt(i);
        ids << (bookId.isEmpty() ? item.mem.id : item.id);
    }
    // The ids alone say what is played: the count is their number, and NoLevel is passed in place
    // of a rank.
    sheet->startPlay(session->mode(), bookId, session->kbiid(), VokPlayController::NoLevel, ids.size(), ids, index);
}
