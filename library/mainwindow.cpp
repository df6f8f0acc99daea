#include "mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "apppref.h"
#include "learnsettingsheet.h"
#include "settingsheetdelegate.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "settingsheet.h"
#include "tovlabel.h"
#include "vokdatabase.h"
#include "vokdatamigrate.h"
#include "vokdatasynccontroller.h"
#include "vokuserbanner.h"
#include "vokuserinfostat.h"
#include "vokuserremind.h"
#include "booktextsheet.h"
#include "currentbookwidget.h"
#include "dictsheet.h"
#include "vokpackdetailsheet.h"
#include "voksharedlg.h"
#include "dictview.h"
#include "examoptionsheet.h"
#include "examsheet.h"
#include "historysheet.h"
#include "krecordcommentdialog.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "registersheet.h"
#include "studyoptionsheet.h"
#include "tovdialog.h"
#include "tovmessagebox.h"
#include "vokbook.h"
#include "vokbooks.h"
#include "vokdict.h"
#include "vokexams.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "voklinkdatarelay.h"
#include "voklog.h"
#include "voklogsheet.h"
#include "vokremindercontroller.h"
#include "vokmediahelpers.h"
#include "vokpref.h"
#include "voksessioncontroller.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "vokstatwidget.h"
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
    m_home = new MainSheet(autoLogin, this);
    m_home->setObjectName(QStringLiteral("home"));
    setCentralWidget(m_home);
    // Pages over the home page follow its size.
    m_home->installEventFilter(this);
    createDialogFrame();
    VokDatabase::instance()->ensureCoreFile();
    connectHomePage();
    createSettingSheet();
    connect(this, &TovMainWindow::about, this,
            AppPref::instance()->isJapaneseEdition() ? &MainWindow::onProductInfo : &MainWindow::on_aboutPage);
    buildToolBar();
    firstGeometryPass();
    setWindowTitle(QStringLiteral("Kalvo"));
    restoreLayout();
    // The window's menu exists from here on.
    connectAccount();
    connectControllers();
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
    connect(frame, &MainFrame::enterKrecord, this,
            qOverload<const QString&, int>(&MainWindow::onEnterDetailSheet));
    // What is left of the day's tasks goes into a shared progress note.
    connect(VokReminderController::instance(), &VokReminderController::taskInfoChanged, this,
            [this](const QVariant& tasks) {
                m_itemsToLearn = 0;
                for (const VokMem::Task& task : tasks.value<VokTaskMap>())
                    m_itemsToLearn += task.newLeft + task.due;
            });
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
            QAction* evaluate = m_home->addToolbarAction(tr("evaluate"), QStringLiteral("evaluate"));
            // The estimate pages are built apart from this window; the
            // action works once their slot is there.
            if (metaObject()->indexOfSlot("onEvaluate()") >= 0)
                connect(evaluate, SIGNAL(triggered()), this, SLOT(onEvaluate()));
            else
                evaluate->setEnabled(false);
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

void MainWindow::connectControllers()
{
    VokDataSyncController* sync = VokDataSyncController::instance();
    connect(sync, &VokDataSyncController::syncStarted, this, &MainWindow::onSyncStarted);
    connect(sync, &VokDataSyncController::syncEnded, this, &MainWindow::onSyncEnded);
    // A log line may come from any thread.
    connect(VokLog::instance(), &VokLog::newLog, this, &MainWindow::onNewLog, Qt::QueuedConnection);
    connect(VokDataMigrate::instance(), &QThread::finished, this, &MainWindow::onLoginSucceed);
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
    sheet->show();
    sheet->raise();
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
    VokShareDlg::instance()->start(m_itemsToLearn);
}

void MainWindow::refreshCurrentBook()
{
    currentBookWidget()->onCurrentBookChanged();
}

void MainWindow::onChangeBook()
{
    // Until the book list comes: the books of the current kbase in a menu.
    CurrentBookWidget* panel = currentBookWidget();
    int kbiid = panel->book().kbiid;
    if (kbiid <= 0)
        kbiid = VokKalvo::instance()->kbiid();
    QVector<VokBook> books;
    VokBooks::instance()->bookList(books, kbiid, 1);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("chooseBookMenu"));
    const QString current = AppPref::instance()->currentBookId();
    for (const VokBook& book : qAsConst(books)) {
        QAction* action = menu.addAction(book.displayName());
        action->setData(book._id);
        action->setCheckable(true);
        action->setChecked(book._id == current && !AppPref::instance()->isCurrentBookUnset());
    }
    if (books.isEmpty())
        menu.addAction(tr("No book is installed"))->setEnabled(false);
    // The exam options ask too, while the panel is hidden under their page.
    const QPoint at = panel->isVisible() ? panel->mapToGlobal(panel->rect().bottomLeft()) : QCursor::pos();
    QAction* chosen = menu.exec(at);
    if (chosen && chosen->data().isValid())
        AppPref::instance()->setCurrentBookId(chosen->data().toString());
}

void MainWindow::onShowStatBar(const QString& bookId)
{
    // Until the item list comes: the book's ranks in a small window.
    const VokBook book = VokBooks::instance()->bookById(bookId);
    if (book._id.isEmpty())
        return;
    auto* dialog = new TovDialog(this);
    dialog->setObjectName(QStringLiteral("bookRanksDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 8, 16, 16);
    auto* title = new QLabel(book.displayName(), dialog);
    title->setObjectName(QStringLiteral("bookRanksTitle"));
    layout->addWidget(title);
    auto* chart = new VokStatWidget(dialog, false, false);
    chart->setObjectName(QStringLiteral("bookRanks"));
    // The rows open nothing here.
    chart->setAttribute(Qt::WA_TransparentForMouseEvents);
    chart->setKbaseMode(false);
    chart->onBookStatChanged(book._id);
    layout->addWidget(chart);
    dialog->setMinimumWidth(300);
    dialog->releaseAndAdjust();
}

LearnSheet* MainWindow::learnSheet()
{
    if (m_learnSheet)
        return m_learnSheet;
    m_learnSheet = new LearnSheet(centralWidget());
    m_learnSheet->hide();
    connect(m_learnSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    connect(m_learnSheet, &LearnSheet::learnFinished, this, &MainWindow::onLearnFinished);
    connect(m_learnSheet, &VokSheet::exitNotify, this, &MainWindow::onExitNofity);
    connect(m_learnSheet, &LearnSheet::readBook, this, &MainWindow::onReadBook);
    // Cards waiting for content fetched from the server show it once it came.
    connect(VokLinkDataRelay::instance(), &VokLinkDataRelay::syncLinkDataFinished, m_learnSheet,
            &LearnSheet::onSyncLinkDataFinished);
    connect(m_learnSheet, &LearnSheet::setting, this, &MainWindow::onLearnSetting);
    // A card's comments button opens the krecord's comments.
    connect(m_learnSheet, &LearnSheet::commentsRequested, this, &KrecordCommentDialog::openFor);
    // The page starts its session on the same signal, before it is shown.
    connect(StudyOptionSheet::instance(), &StudyOptionSheet::learn, this, [this] { showSheet(m_learnSheet); });
    return m_learnSheet;
}

DictSheet* MainWindow::dictSheet()
{
    if (m_dictSheet)
        return m_dictSheet;
    m_dictSheet = new DictSheet(centralWidget());
    m_dictSheet->hide();
    connect(m_dictSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    // A rank changed on a card changes the learning figures.
    connect(m_dictSheet, &DictSheet::dictFinished, this, &MainWindow::refreshCurrentBook);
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

void MainWindow::onEnterPack(int packId)
{
    VokPackDetailSheet* page = packDetailSheet();
    page->setPack(packId);
    showSheet(page);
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

void MainWindow::onRemindLearn(int mode, int count, const QString& bookId, int kbiid)
{
    if (bookId.isEmpty()) {
        TovMessageBox::information(tr("No default book for this kbase"), QString(), true);
        return;
    }
    makeRoom(LearnWidth, LearnHeight);
    learnSheet();
    StudyOptionSheet::instance()->emitChoice(mode, count, bookId, kbiid);
}

void MainWindow::onLearnFinished(int learned, const QString& bookId, int kbiid)
{
    VokLog::info(QStringLiteral("MainWindow::onLearnFinished %1 items of book %2, kbase %3.")
                     .arg(learned)
                     .arg(bookId)
                     .arg(kbiid));
    // A shared note tells how many were learned just now.
    if (!VokSessionController::isVisitor())
        VokShareDlg::instance()->setLearnedCount(learned);
    // The figures of what was learned are counted again.
    VokReminderController* reminder = VokReminderController::instance();
    int bits = 0;
    if (kbiid != 0) {
        reminder->queueKbaseId(kbiid);
        bits |= VokReminderController::KbaseRankCountsBit;
    }
    if (!bookId.isEmpty()) {
        reminder->queueBookId(bookId);
        bits |= VokReminderController::BookRankCountsBit;
    }
    if (bits)
        reminder->addTask(bits);
    refreshCurrentBook();
}

void MainWindow::onExitNofity(bool exit)
{
    // The learn page asked the user while the window was closing.
    if (exit)
        onExit();
}

void MainWindow::onReadBook(const QString& bookId)
{
    if (!m_bookTextSheet) {
        m_bookTextSheet = new BookTextSheet(centralWidget());
        m_bookTextSheet->hide();
        connect(m_bookTextSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    }
    // Over a learning session the page leads only back to it.
    m_bookTextSheet->showBook(bookId, sender() && sender() == m_learnSheet);
    showSheet(m_bookTextSheet);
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
    // The kbase of the current book stands for the one the learning
    // figures of the home page show.
    const QString bookId = AppPref::instance()->currentBookId();
    const int kbiid = bookId.isEmpty() ? 0 : VokBooks::instance()->bookById(bookId).kbiid;
    ensureExamPages();
    m_examOptionSheet->showSheet(kbiid);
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
    if (!m_historySheet) {
        m_historySheet = new HistorySheet(centralWidget());
        m_historySheet->hide();
        m_historySheet->setGeometry(centralWidget()->rect());
        connect(m_historySheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    }
    const QString name = VokBooks::instance()->bookById(bookId).displayName();
    m_historySheet->setTitle(tr("%1 exams history").arg(name));
    m_historySheet->showHistory(VokExams::instance()->histories(bookId, 10));
    showSheet(m_historySheet);
}

bool MainWindow::canCloseAllSheets()
{
    VokSheetManager* sheets = VokSheetManager::instance();
    for (int i = 0; i < sheets->count(); ++i) {
        if (!sheets->at(i)->canClose())
            return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_quitting && !canCloseAllSheets()) {
        event->ignore();
        return;
    }
    Vok::stopAllSound();
    TovMainWindow::closeEvent(event);
}

void MainWindow::quitWithoutAsking()
{
    m_quitting = true;
    QCloseEvent event;
    closeEvent(&event);
    // The base close only hides a window whose layout was never restored.
    QCoreApplication::quit();
}

void MainWindow::onOpenSettings()
{
    showSheet(m_settingSheet);
    m_settingSheet->showFirstGroup();
}

LearnSettingSheet* MainWindow::learnSettingSheet()
{
    if (!m_learnSettingSheet) {
        m_learnSettingSheet = new LearnSettingSheet(m_settingSheet->listDelegate(), centralWidget());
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

void MainWindow::onSyncStarted()
{
}

// ---- Stand-ins until the navigation pages come: Learn works as before;
// every other slot logs that its page comes with navigation.

void MainWindow::onLearn()
{
    const QString bookId = AppPref::instance()->currentBookId();
    const VokBook book = VokBooks::instance()->bookById(bookId);
    if (book._id.isEmpty()) {
        // No book to learn yet: the user chooses one first.
        onChangeBook();
        return;
    }
    // A learn page too small for a card and its answers gets room first.
    makeRoom(LearnWidth, LearnHeight);
    learnSheet();
    StudyOptionSheet::instance()->setup(book._id, book.kbiid, -100, 0, false);
}

namespace {
void comesWithNavigation(const char* slot)
{
    VokLog::info(QStringLiteral("MainWindow::%1 comes with navigation.").arg(QLatin1String(slot)));
}
} // namespace

void MainWindow::onLearnRank(const QString&, int, int, int) { comesWithNavigation("onLearnRank"); }
void MainWindow::onShowKrecord(const QString&) { comesWithNavigation("onShowKrecord"); }
void MainWindow::onShowKrecord(const QString&, int, int, int) { comesWithNavigation("onShowKrecord"); }
void MainWindow::onShowChildBook(const QString&) { comesWithNavigation("onShowChildBook"); }
void MainWindow::onSync() { comesWithNavigation("onSync"); }
void MainWindow::onDoProductUpdate() { comesWithNavigation("onDoProductUpdate"); }
void MainWindow::onBookNotExist(const QString&) { comesWithNavigation("onBookNotExist"); }
void MainWindow::onEnterSubApp(const QModelIndex&) { comesWithNavigation("onEnterSubApp"); }
void MainWindow::onEnterDetailSheet(const QString&, int, int, const QModelIndex&) { comesWithNavigation("onEnterDetailSheet"); }
void MainWindow::onEnterDetailSheet(const QString&, int) { comesWithNavigation("onEnterDetailSheet"); }
void MainWindow::onReviewKbase(int) { comesWithNavigation("onReviewKbase"); }
void MainWindow::onStudyOption() { comesWithNavigation("onStudyOption"); }
void MainWindow::onPlayOption() { comesWithNavigation("onPlayOption"); }
void MainWindow::onSyncFailed(int) { comesWithNavigation("onSyncFailed"); }
void MainWindow::onSyncEnded() { comesWithNavigation("onSyncEnded"); }
void MainWindow::onLearnAppBook(const QString&, int) { comesWithNavigation("onLearnAppBook"); }
void MainWindow::onEnterAppShortCut(const QVector<QString>&, const QString&) { comesWithNavigation("onEnterAppShortCut"); }
void MainWindow::doShowTrendDialog() { comesWithNavigation("doShowTrendDialog"); }
VokBookListSheet* MainWindow::createBookListSheet(const QString&, int)
{
    comesWithNavigation("createBookListSheet");
    return nullptr;
}
void MainWindow::onDataVersionChanged() { comesWithNavigation("onDataVersionChanged"); }
void MainWindow::onDataVersionUpdated() { comesWithNavigation("onDataVersionUpdated"); }
void MainWindow::refreshLearnInfo() { comesWithNavigation("refreshLearnInfo"); }
void MainWindow::onMsgClicked(int) { comesWithNavigation("onMsgClicked"); }
void MainWindow::onMoreSoftware() { comesWithNavigation("onMoreSoftware"); }
// Logging here would feed the log its own line again.
void MainWindow::onNewLog(const QString&) { }
