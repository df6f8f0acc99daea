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
#include "vokpref.h"
#include "vokremindercontroller.h"
#include "voksessioncontroller.h"
#include "voksharedlg.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "vokstatwidget.h"
#include "vokuserbanner.h"
#include "vokuserinfostat.h"
#include "vokuserremind.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

QVariant setting(const QString& key)
{
    const VokPref* pref = Vok::settings();
    return pref ? pref->value(key) : QVariant();
}

} // namespace

MainWindow::MainWindow(bool autoLogin, QWidget* parent)
    : TovMainWindow(parent)
    , m_autoLogin(autoLogin)
{
    m_flow = new VokAccountFlow(this);
    // The home page reads the reference tables (knowledge bases, group and
    // grade names) while it is built, before anyone has signed in.
    VokDatabase::instance()->ensureCoreFile();
    m_home = new MainSheet(autoLogin, this);
    m_home->setObjectName(QStringLiteral("home"));
    setCentralWidget(m_home);
    // Pages over the home page follow its size.
    m_home->installEventFilter(this);
    createDialogFrame();
    connectHomePage();
    connect(this, &TovMainWindow::about, this,
            AppPref::instance()->isJapaneseEdition() ? &MainWindow::onProductInfo : &MainWindow::on_aboutPage);
    buildToolBar();
    firstGeometryPass();
    setWindowTitle(QStringLiteral("Kalvo"));
    restoreLayout();
    // The window's menu exists from here on.
    connectAccount();
    setTitleBarMode(1);
    // After the framework's own restore, so the geometry this window saved
    // last has the final word.
    restoreWindowGeometry();
    setProperty("syncBeforeClose", false);
    setProperty("syncBeforeCloseFailedMsgBox", false);
    Vok::renameVoiceFiles();
    VokDataMigrate::instance()->updateDatabase();
}

MainWindow::~MainWindow()
{
    saveWindowGeometry();
    // No count of the reminder thread outlives the window that asked for it.
    if (VokReminderController::hasInstance())
        VokReminderController::instance()->cancelAndWait();
}

QSize MainWindow::minimumSizeHint() const
{
    return QSize(550, 605);
}

CurrentBookWidget* MainWindow::currentBookWidget() const
{
    return m_home->mainFrame()->currentBookWidget();
}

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
    connect(m_home, &MainSheet::rankClicked, this,
            qOverload<const QString&, int, int, int>(&MainWindow::onShowKrecord));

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
    connect(frame, &MainFrame::enterKrecord, this,
            qOverload<const QString&, int>(&MainWindow::onEnterDetailSheet));
}

void MainWindow::createSettingSheet()
{
    m_settingSheet = new SettingSheet(centralWidget());
    m_settingSheet->hide();
    connect(m_settingSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    connect(m_settingSheet, &SettingSheet::viewLicense, this, &MainWindow::onViewLicense);
    connect(m_settingSheet, &SettingSheet::doProductUpdate, this, &MainWindow::onDoProductUpdate);
    connect(m_settingSheet, &SettingSheet::loadHtmlFile, this, &MainWindow::onLoadHtmlFile);
    connect(m_settingSheet, &SettingSheet::changePassword, this, &MainWindow::onChangePassword);
    connect(m_settingSheet, &SettingSheet::feedback, this, &MainWindow::onLoadUrl);
    connect(m_settingSheet, &SettingSheet::about, this, &MainWindow::on_aboutPage);
    connect(m_settingSheet, &SettingSheet::learnHelp, this, &MainWindow::onHelp);
    connect(m_settingSheet, &SettingSheet::productInfo, this, &MainWindow::onProductInfo);
}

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
    if (setting(QStringLiteral("show_log")).toBool()) {
        m_logSheet = new VokLogSheet(centralWidget());
        m_logSheet->hide();
        connect(m_logSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
        // Another user's login starts the page's view afresh.
        connect(VokSessionController::instance(), &VokSessionController::loginSucceed, m_logSheet.data(),
                &VokLogSheet::onLoginSucceed);
        connect(m_home->addToolbarAction(tr("Log"), QStringLiteral("log")), &QAction::triggered, this,
                &MainWindow::onLog);
        m_home->addToolbarSpacer(false);
    }
    connect(m_home->addToolbarAction(tr("Sync"), QStringLiteral("sync")), &QAction::triggered, this,
            &MainWindow::onSync);
    m_home->addToolbarSpacer(false);
    connect(m_home->addToolbarAction(tr("settings"), QStringLiteral("settings")), &QAction::triggered, this,
            &MainWindow::onOpenSettings);
    if (!simplified)
        m_home->addToolbarSpacer(true);
}

void MainWindow::firstGeometryPass()
{
    const QRect geometry = setting(QStringLiteral("mw_geometry")).toRect();
    if (geometry.isValid())
        outerWidget()->setGeometry(geometry);
    const QVariant state = setting(QStringLiteral("mw_state"));
    bool isNumber = false;
    const int windowState = state.toInt(&isNumber);
    if (state.isValid() && isNumber)
        outerWidget()->setWindowState(Qt::WindowStates(windowState));
}

void MainWindow::restoreWindowGeometry()
{
    const QVariant geometry = setting(QStringLiteral("mw_geometry"));
    const QVariant state = setting(QStringLiteral("mw_state"));
    if (!geometry.isValid() || !state.isValid())
        return;
    outerWidget()->restoreGeometry(geometry.toByteArray());
    restoreState(state.toByteArray());
}

void MainWindow::saveWindowGeometry()
{
    VokPref* pref = Vok::settings();
    QWidget* outer = outerWidget();
    if (!pref || !outer)
        return;
    // A maximised or minimised window keeps the normal geometry saved before.
    if (outer->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    pref->setValue(QStringLiteral("mw_geometry"), outer->saveGeometry());
    pref->setValue(QStringLiteral("mw_state"), saveState());
}

void MainWindow::showSheet(VokSheet* sheet)
{
    if (!sheet || !centralWidget())
        return;
    // The album's sound belongs to the home page.
    if (sheet != m_home)
        m_home->mainFrame()->pauseAlbum();
    sheet->setGeometry(0, 0, centralWidget()->width(), centralWidget()->height());
    // On top before it shows: a dialog the page opens as it shows lies
    // over the page, not under it.
    sheet->raise();
    sheet->show();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Every page, shown or kept hidden for reuse, covers the page area, so a
    // page comes back at the right size even when the window changed while
    // it was not on the page stack.
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        const QList<VokSheet*> sheets = centralWidget()->findChildren<VokSheet*>(QString(), Qt::FindDirectChildrenOnly);
        for (VokSheet* sheet : sheets)
            sheet->setGeometry(centralWidget()->rect());
    }
    return TovMainWindow::eventFilter(watched, event);
}

void MainWindow::onSheetClosed(VokSheet* sheet)
{
    // A book's children and a shortcut's books are made anew each time.
    if (qobject_cast<VokBookListSheet*>(sheet) && sheet != m_bookListSheet)
        sheet->deleteLater();
    // The login page waits disabled while the registration page is open.
    if (sheet && sheet == m_registerSheet && m_loginSheet)
        m_loginSheet->setEnabled(true);
    emit signalSheetClosed(sheet);
}

void MainWindow::onLog()
{
    showSheet(m_logSheet);
}

void MainWindow::onMessageReceived(const QString& message)
{
    // Another start of the program handed its command line over: the user
    // wants to see the running one.
    VokLog::info(QStringLiteral("MainWindow::onMessageReceived %1").arg(message));
    QWidget* outer = outerWidget();
    outer->show();
    outer->setWindowState(outer->windowState() & ~Qt::WindowMinimized);
    Vok::bringToTop(outer);
}

void MainWindow::onShare()
{
    // The items the task panel shows as waiting, so the note says what the
    // user sees on the home page.
    VokShareDlg::instance()->start(m_taskPanel ? m_taskPanel->taskCount() : 0);
}

DictSheet* MainWindow::dictSheet()
{
    if (m_dictSheet)
        return m_dictSheet;
    m_dictSheet = new DictSheet(centralWidget());
    m_dictSheet->hide();
    connect(m_dictSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    // A rank changed on a card changes the learning figures.
    connect(m_dictSheet, &DictSheet::dictFinished, this, &MainWindow::refreshLearnInfo);
    connect(m_dictSheet->view(), &DictView::commentsRequested, this, &KrecordCommentDialog::openFor);
    return m_dictSheet;
}

VokPackDetailSheet* MainWindow::packDetailSheet()
{
    if (!m_packDetailSheet) {
        m_packDetailSheet = new VokPackDetailSheet(centralWidget());
        adoptSheet(m_packDetailSheet);
    }
    return m_packDetailSheet;
}

void MainWindow::makeRoom(int width, int height)
{
    QWidget* outer = outerWidget();
    if (outer->width() < width || outer->height() < height) {
        outer->resize(qMax(outer->width(), width), qMax(outer->height(), height));
        centerWidget(outer);
    }
}

void MainWindow::onOpenDict()
{
    // The result list and a card side by side need the room of a card page.
    makeRoom(LearnWidth, DictHeight);
    // The dictionary's look-ups read its index, made once off the GUI thread.
    VokDict::instance()->createIndexesInBackground();
    DictSheet* sheet = dictSheet();
    sheet->resetView();
    showSheet(sheet);
    // The page opens ready for typing.
    sheet->view()->setFocus();
}

void MainWindow::ensureExamPages()
{
    if (m_examSheet)
        return;
    m_examOptionSheet = new ExamOptionSheet(centralWidget());
    m_examOptionSheet->hide();
    m_examOptionSheet->setGeometry(centralWidget()->rect());
    connect(m_examOptionSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    connect(m_examOptionSheet, &ExamOptionSheet::showBookSheet, this, &MainWindow::onChangeBook,
            Qt::QueuedConnection);
    connect(m_examOptionSheet, &ExamOptionSheet::startExam, this, &MainWindow::onStartExam);
    connect(m_examOptionSheet, &ExamOptionSheet::showHistory, this, &MainWindow::onShowExamHistory);

    m_examSheet = new ExamSheet(centralWidget());
    m_examSheet->hide();
    m_examSheet->setGeometry(centralWidget()->rect());
    connect(m_examSheet, &ExamSheet::getKrecordsSucceed, this, &MainWindow::onShowExam);
    connect(m_examSheet, &ExamSheet::showHistory, this, &MainWindow::onShowExamHistory);
    connect(m_examSheet, &ExamSheet::commentsRequested, this, &KrecordCommentDialog::openFor);
    connect(m_examSheet, &VokSheet::exitNotify, this, &MainWindow::onExitNofity);
    connect(m_examSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
}

ExamOptionSheet* MainWindow::examOptionSheet()
{
    ensureExamPages();
    return m_examOptionSheet;
}

ExamSheet* MainWindow::examSheet()
{
    ensureExamPages();
    return m_examSheet;
}

void MainWindow::onExam()
{
    ensureExamPages();
    m_examOptionSheet->showSheet(statKbaseId());
    showSheet(m_examOptionSheet);
}

void MainWindow::onStartExam(const QString& bookId, int kbiid, int range, int count, int questionType)
{
    const VokBook book = VokBooks::instance()->bookById(bookId);
    const int pack = book.usablePackId();
    if (pack == 0 || pack == -2) {
        TovMessageBox::information(tr("The book %1 need download from server").arg(book.displayName()), QString(),
                                   true);
        return;
    }
    if (book.itemCount(true) == 0) {
        TovMessageBox::information(tr("No item in this book."), QString(), true);
        return;
    }
    examSheet()->start(bookId, kbiid, range, count, questionType);
}

void MainWindow::onShowExam(bool found)
{
    if (found) {
        makeRoom(LearnWidth, LearnHeight);
        m_examOptionSheet->closeSheet();
        showSheet(m_examSheet);
        return;
    }
    if (m_examOptionSheet->property("showInfo").toBool())
        return;
    m_examOptionSheet->setProperty("showInfo", true);
    QString text;
    switch (m_examOptionSheet->range()) {
    case 0:
        text = tr("You have not completed entries in this books.");
        break;
    case 1:
        text = tr("You do not have to learn the course entry.");
        break;
    default:
        text = tr("No item in this book.");
        break;
    }
    TovMessageBox* box = TovMessageBox::information(text, QString(), true);
    box->setObjectName(QStringLiteral("finishStudy"));
    connect(box, &TovMessageBox::clicked, m_examOptionSheet, &ExamOptionSheet::onMsgClicked);
}

void MainWindow::onShowExamHistory(const QString& bookId)
{
    const QString name = VokBooks::instance()->bookById(bookId).displayName();
    HistorySheet* sheet = historySheet();
    sheet->setTitle(tr("%1 exams history").arg(name));
    sheet->showHistory(VokExams::instance()->histories(bookId, 10));
    showSheet(sheet);
}

HistorySheet* MainWindow::historySheet()
{
    if (!m_historySheet) {
        m_historySheet = new HistorySheet(centralWidget());
        m_historySheet->hide();
        m_historySheet->setGeometry(centralWidget()->rect());
        connect(m_historySheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    }
    return m_historySheet;
}

SettingSheet* MainWindow::settingSheet()
{
    if (!m_settingSheet)
        createSettingSheet();
    return m_settingSheet;
}

void MainWindow::onOpenSettings()
{
    showSheet(settingSheet());
    m_settingSheet->showFirstGroup();
}

LearnSettingSheet* MainWindow::learnSettingSheet()
{
    if (!m_learnSettingSheet) {
        m_learnSettingSheet = new LearnSettingSheet(settingSheet()->listDelegate(), centralWidget());
        adoptSheet(m_learnSettingSheet);
        connect(m_learnSettingSheet, &LearnSettingSheet::settingChanged, this, &MainWindow::refreshLearnInfo);
    }
    return m_learnSettingSheet;
}

void MainWindow::onLearnSetting()
{
    LearnSettingSheet* sheet = learnSettingSheet();
    sheet->refresh();
    showSheet(sheet);
}

void MainWindow::onDataVersionChanged()
{
    // The user cannot go on with this version: the box only leads to the
    // update check.
    TovMessageBox box(TovMessageBox::Info, tr("Database version is old. Please update!"), tr("Update Tip"),
                      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    box.setObjectName(QStringLiteral("dataVersionChangedMsgBox"));
    box.setButtonsEnabled(false);
    box.buttonBox()->button(QDialogButtonBox::Ok)->setText(tr("Check Update"));
    box.execResult();
    onDoProductUpdate();
}

void MainWindow::onDataVersionUpdated()
{
    TovMessageBox box(TovMessageBox::Info, tr("Database updated."), tr("Data Update"), QDialogButtonBox::Ok,
                      QDialogButtonBox::Ok);
    box.setObjectName(QStringLiteral("dataVersionUpdatedMsgBox"));
    box.execResult();
    loginSheet();
}
