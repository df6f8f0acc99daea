// The main window's account side: the login, registration and password
// pages, the web pages, help, product information, the agreement and the
// about dialog, the answers of the account controller it follows, the
// manual sync, and the closing road that first uploads what the user
// learned and never drops it without asking.
#include "mainwindowaccount.h"

#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "aboutdialog.h"
#include "apppref.h"
#include "askforrecoverpasswordsheet.h"
#include "changepasswordsheet.h"
#include "evaluatesheet.h"
#include "examsheet.h"
#include "htmlviewsheet.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "productinfosheet.h"
#include "recoverpasswordsheet.h"
#include "registersheet.h"
#include "syncmessagebox.h"
#include "tovmessagebox.h"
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
#include "vokhelpsheet.h"
#include "vokkrecords.h"
#include "voklicensesheet.h"
#include "voklog.h"
#include "vokmediahelpers.h"
#include "vokmem.h"
#include "vokmemsave.h"
#include "vokmigrateprogress.h"
#include "vokpacks.h"
#include "vokpagenavigator.h"
#include "vokremindercontroller.h"
#include "voksession.h"
#include "voksessioncontroller.h"
#include "voksharedlg.h"
#include "voksheetmanager.h"
#include "vokuserprefs.h"
#include "vokuserremind.h"
#include "vokusers.h"

namespace {

QString syncingText()
{
    return MainWindow::tr("Syncing user info, please wait...");
}

QString syncFailedText()
{
    return MainWindow::tr("sync failed ,please check network and try again.");
}

// The first line of the box of a failed sync.
QString syncFailedText(int code)
{
    switch (code) {
    case VokDataSyncBase::HttpFailure:
    case VokDataSyncBase::NoAnswer:
        return syncFailedText();
    case VokDataSyncBase::StoreFull:
        return MainWindow::tr("Sync failed: the disk is full. Please free some space and sync again.");
    case VokDataSyncBase::WriteFailure:
        return MainWindow::tr("Sync failed: what the server sent could not be saved on this computer.");
    default:
        return MainWindow::tr("sync failed ,please relogin and try again.");
    }
}

VokDataSyncController* syncer()
{
    return VokDataSyncController::instance();
}

// The sync box's one timer that takes "Sync finished." away again; it is the
// box's, so it ends with it.
QTimer* syncDoneTimer(SyncMessageBox* box)
{
    auto* timer = box->findChild<QTimer*>(QStringLiteral("syncDoneTimer"), Qt::FindDirectChildrenOnly);
    if (timer)
        return timer;
    timer = new QTimer(box);
    timer->setObjectName(QStringLiteral("syncDoneTimer"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, box, [box] { box->postMessage(QString()); });
    return timer;
}

// A box that goes by itself; its timer is the box's, so it ends with it.
TovMessageBox* showSelfClosingBox(const QString& text, const QString& name)
{
    TovMessageBox* box = TovMessageBox::information(text, QString(), true);
    box->setObjectName(name);
    auto* timer = new QTimer(box);
    timer->setObjectName(QStringLiteral("selfCloseTimer"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, box, &QWidget::close);
    timer->start(MainWindow::SelfClosingBoxMs);
    return box;
}

// What a sync job brings over, as the user knows it.
QString syncPartName(int type)
{
    switch (type) {
    case VokDataSyncController::UserInfo:
    case VokDataSyncController::ExtendedUserInfo: return MainWindow::tr("User information");
    case VokDataSyncController::BaseData: return MainWindow::tr("Base data");
    case VokDataSyncController::Mems: return MainWindow::tr("Learning data");
    case VokDataSyncController::Books: return MainWindow::tr("Book list");
    case VokDataSyncController::Apps: return MainWindow::tr("Book apps");
    case VokDataSyncController::Packs: return MainWindow::tr("Packs");
    case VokDataSyncController::PacksMd5: return MainWindow::tr("Pack list");
    case VokDataSyncController::LinkData: return MainWindow::tr("Linked items");
    default: return MainWindow::tr("Sync");
    }
}

// Which part of a sync failed and why, in one line: the request's own
// reason (no data for so long, a time-out, the server's status) when the
// request failed; an answer that could not be used has none.
QString syncFailureDetail(int type, int code)
{
    QString reason;
    const bool requestFailed = code == VokDataSyncBase::NoAnswer || code == VokDataSyncBase::HttpFailure;
    if (auto* job = qobject_cast<VokDataSync*>(syncer()->job(type)); job && requestFailed)
        reason = job->session()->failureReason();
    if (reason.isEmpty()) {
        if (code == VokDataSyncBase::NoAnswer)
            reason = MainWindow::tr("no answer from the server");
        else if (code == VokDataSyncBase::HttpFailure)
            reason = MainWindow::tr("the server answered with an error");
        else if (code == VokDataSyncBase::StoreFull)
            reason = MainWindow::tr("the disk is full");
        else if (code == VokDataSyncBase::WriteFailure)
            reason = MainWindow::tr("it could not be written");
        else
            reason = MainWindow::tr("the server's answer could not be used");
    }
    // One text, so that each edition puts its own colon and full stop.
    return MainWindow::tr("%1: %2.", "which part of a sync failed: why").arg(syncPartName(type), reason);
}

// The log's line for a finished session: what was learned.
QString learnedLine(int learned, const QString& bookId, int kbiid)
{
    // The home page's review takes the due items of every kbase, neither one
    // book nor one kbase: what it refreshes (the home page's figures, every
    // book's counts) does not depend on them.
    if (bookId.isEmpty() && kbiid == 0)
        return QStringLiteral("MainWindow::onLearnFinished %1 items of the review of every kbase's due items.")
            .arg(learned);
    if (bookId.isEmpty())
        return QStringLiteral("MainWindow::onLearnFinished %1 items of kbase %2.").arg(learned).arg(kbiid);
    return QStringLiteral("MainWindow::onLearnFinished %1 items of book %2, kbase %3.")
        .arg(learned)
        .arg(bookId)
        .arg(kbiid);
}

} // namespace

MainWindowAccount::MainWindowAccount(MainWindow& window)
    : QObject(&window)
    , m_window(window)
{ }

void MainWindowAccount::connectAccount()
{
    VokSessionController* account = VokSessionController::instance();
    connect(account, &VokSessionController::loginFailed, &m_window, &MainWindow::onLoginFailed);
    connect(account, &VokSessionController::loginSucceed, &m_window, &MainWindow::onLoginSucceed, Qt::QueuedConnection);
    connect(account, &VokSessionController::dataVersionChanged, &m_window, &MainWindow::onDataVersionChanged);
    connect(account, &VokSessionController::dataVersionUpdated, &m_window, &MainWindow::onDataVersionUpdated);
    connectSync();
}

void MainWindowAccount::onLogin()
{
    if (AppPref::instance()->isOnlineMode()
        && !stopSyncingAsked(MainWindow::tr("It's syncing with server, Are you sure to logout?")))
        return;
    VokLog::info(QStringLiteral("MainWindow::onLogin showing the login page."));
    LoginSheet* sheet = m_window.loginSheet();
    if (!m_window.outerWidget()->isVisible())
        m_window.showWindow(true);
    m_window.m_pages->showAccountSheet(sheet);
    sheet->reset(QString(), false);
}

void MainWindowAccount::onLogout()
{
    if (!stopSyncingAsked(MainWindow::tr("It's syncing with server, Are you sure to logout?")))
        return;
    m_window.m_flow->logout();
    LoginSheet* sheet = m_window.loginSheet();
    sheet->reset(QString(), false);
    if (!m_window.outerWidget()->isVisible())
        m_window.showWindow(true);
    m_window.m_pages->showAccountSheet(sheet);
    m_window.m_flow->rememberLogout();
}

void MainWindowAccount::onLoginFailed(const QString& message)
{
    if (m_window.m_pages->m_loginSheet && m_window.m_pages->m_loginSheet->isVisible())
        return;
    onLogin();
    // A full disk is not mended by signing in again: its message says what is.
    const bool storeFull = VokSessionController::instance()->errorKind() == VokSessionController::LocalStoreFull;
    m_window.loginSheet()->tellLoginFailed(storeFull ? message : message + MainWindow::tr("please login again."),
                                           storeFull);
}

void MainWindowAccount::onLoginSucceed()
{
    // The close waits for its own sync; a login on the way changes nothing.
    if (m_window.m_flow->isSyncingBeforeClose())
        return;
    const bool fromMigration = m_window.signalSender() == VokDataMigrate::instance();
    if (m_window.m_pages->m_loginSheet)
        m_window.m_pages->m_loginSheet->onLoginSucceed();
    if (m_window.m_pages->m_registerSheet)
        m_window.m_pages->m_registerSheet->clearInputs();
    const QString uid = AppPref::instance()->currentUserId();
    const QString oldFile = VokDatabase::instance()->oldDatabaseFile(uid, 1);
    if (!fromMigration && !oldFile.isEmpty() && QFile::exists(oldFile)) {
        // The data of the previous version comes over first; the copy calls
        // this again when it has finished.
        if (!m_migrateProgress)
            m_migrateProgress = new VokMigrateProgress(VokDataMigrate::instance(), &m_window);
        m_migrateProgress->startMigrate();
        return;
    }
    if (m_window.m_flow->afterLogin())
        onSync();
}

void MainWindowAccount::connectSync()
{
    VokDataSyncController* controller = syncer();
    connect(controller, &VokDataSyncController::syncStarted, &m_window, &MainWindow::onSyncStarted);
    connect(controller, &VokDataSyncController::syncEnded, &m_window, &MainWindow::onSyncEnded);
    connect(controller, &VokDataSyncController::syncFailed, &m_window, &MainWindow::onSyncFailed);
    connect(controller, &VokDataSyncController::syncMemsFinished, m_window.m_flow, &VokAccountFlow::onMemsSynced);
    connect(VokLog::instance(), &VokLog::newLog, &m_window, &MainWindow::onNewLog, Qt::QueuedConnection);
    connect(VokDataMigrate::instance(), &VokDataMigrate::migrateFinished, &m_window, &MainWindow::onLoginSucceed,
            Qt::QueuedConnection);
    connectFlow();
    VokMemSave* writer = VokMemSave::instance();
    connect(writer, &VokMemSave::saveFailed, this, &MainWindowAccount::reportAnswersNotSaved);
    // What a damaged file's kept copy held came into the new file.
    connect(writer, &VokMemSave::keptCopyTaken, this, [this] { refreshLearnInfo(); });
    connect(VokDatabase::instance(), &VokDatabase::fileRenewed, this, &MainWindowAccount::onFileRenewed);
    // The writer goes before the window: a drained() still queued then
    // must not reach it.
    connect(writer, &VokMemSave::drained, this, [this, guard = QPointer<VokMemSave>(writer)] {
        if (!guard || !guard->isIdle())
            return;
        // Everything is written: a later failure is told again, and the box
        // saying answers were not saved goes, also when they got in without
        // its OK (with a later page, or into a file renewed after damage).
        m_unsavedPagesTold = -1;
        if (m_answersNotSavedBox) {
            disconnect(m_answersNotSavedBox, nullptr, this, nullptr);
            m_answersNotSavedBox->close();
        }
    });
}

void MainWindowAccount::connectFlow()
{
    connect(m_window.m_flow, &VokAccountFlow::syncEnded, this, &MainWindowAccount::showSyncEnded);
    connect(m_window.m_flow, &VokAccountFlow::manualSyncFailed, this, &MainWindowAccount::reportManualSyncFailure);
    connect(m_window.m_flow, &VokAccountFlow::backgroundSyncFailed, this, &MainWindowAccount::reportSyncFailure);
    connect(m_window.m_flow, &VokAccountFlow::backgroundWriteFailed, this, &MainWindowAccount::reportManualSyncFailure);
    connect(m_window.m_flow, &VokAccountFlow::closeSyncFailed, this, [this] {
        hideSyncBeforeCloseBox();
        showSyncBeforeCloseFailedBox();
    });
    connect(m_window.m_flow, &VokAccountFlow::closeNow, this, [this] {
        hideSyncBeforeCloseBox();
        closeProgram();
    });
    connect(m_window.m_flow, &VokAccountFlow::guestImportOffered, this, &MainWindowAccount::offerGuestImport);
}

bool MainWindowAccount::stopSyncingAsked(const QString& question)
{
    if (!m_window.m_flow->isSyncing())
        return true;
    auto* box = new TovMessageBox(TovMessageBox::Question, question, QString(),
                                  QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    box->setObjectName(QStringLiteral("stopSyncingMsgBox"));
    const int answer = box->execResult();
    box->deleteLater();
    if (answer != QDialogButtonBox::Yes)
        return false;
    m_window.m_flow->stopSyncingForAccount();
    return true;
}

bool MainWindowAccount::isSyncingBeforeClose() const
{
    return m_window.m_flow->isSyncingBeforeClose();
}

SyncMessageBox* MainWindowAccount::syncMessageBox() const
{
    return m_syncMsgBox;
}

void MainWindowAccount::onSync()
{
    int wait = 0;
    const VokAccountFlow::ManualSync asked = m_window.m_flow->manualSyncAsked(wait);
    // The guest's data stays on this computer: pressing Sync tells why.
    if (asked == VokAccountFlow::ManualSync::NeedsAccount) {
        showSelfClosingBox(MainWindow::tr("Sync keeps your learning on the server and needs an account.\n"
                                          "Please sign in or register first."),
                           QStringLiteral("syncNeedsAccountMsgBox"));
        return;
    }
    if (asked == VokAccountFlow::ManualSync::TooSoon) {
        QString text;
        const bool japanese = AppPref::instance()->isJapaneseEdition();
        if (!japanese)
            text = MainWindow::tr("Please does not sync.") + "\n\n";
        text += MainWindow::tr("Please try %1 seconds later.").arg(wait);
        if (!japanese)
            text += "\n";
        // The refusal goes by itself.
        showSelfClosingBox(text, QStringLiteral("syncIntervalMsgBox"));
        return;
    }
    // The box is up before anything is queued: showing it lets events run,
    // and the end or failure of this sync must find it.
    if (!m_syncMsgBox) {
        m_syncMsgBox = new SyncMessageBox;
        m_syncMsgBox->setObjectName(QStringLiteral("syncMsgBox"));
        connect(m_syncMsgBox, &TovMessageBox::clicked, &m_window, &MainWindow::onMsgClicked);
    }
    m_syncMsgBox->postMessage(syncingText());
    m_syncMsgBox->releaseAndAdjust();
    m_window.m_flow->startManualSync(qobject_cast<QAction*>(m_window.signalSender()) != nullptr);
}

void MainWindowAccount::onSyncStarted()
{
}

void MainWindowAccount::setSyncButtonDirty(bool dirty)
{
    m_syncDirty = dirty;
    auto* button = m_window.centralWidget()->findChild<QToolButton*>(QStringLiteral("sync"));
    if (!button)
        return;
    button->setProperty("dirty", dirty);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void MainWindowAccount::markSyncButton()
{
    if (m_syncDirty)
        setSyncButtonDirty(true);
}

void MainWindowAccount::refreshLearnInfo()
{
    // The home page's figures, tasks and current book all read the answers;
    // panels not made yet read them when they are, but the books' counted
    // items go stale all the same.
    if (MainFrame* home = m_window.m_home->mainFrame())
        home->onUserLearnInfoChanged();
    else
        VokKrecords::instance()->invalidateCounts(QString());
    // Fresh answers may go up at once, whatever the last sync was.
    if (m_window.m_flow->answersChanged())
        setSyncButtonDirty(true);
}

void MainWindowAccount::onFileRenewed(const QString& name)
{
    // The figures on screen were read from the damaged file.
    if (name.isEmpty())
        refreshLearnInfo();
    // The new file is filled from the server, as the box about the damage
    // promises: for a signed-in account at once, not at some later sync. The
    // guest's data has no server.
    if (VokSessionController::isVisitor()
        || VokSessionController::instance()->loginState() != VokSessionController::LoggedIn)
        return;
    VokDataSyncController* controller = syncer();
    controller->syncUserInfo();
    controller->syncBaseData();
    controller->syncMems();
    if (name == QLatin1String("books"))
        controller->syncBooks();
}

void MainWindowAccount::onSyncEnded()
{
    m_window.m_flow->onSyncEnded();
}

void MainWindowAccount::showSyncEnded(bool manual, bool finished)
{
    // The mark says that answers wait to go up: a sync that did not take
    // them leaves it.
    if (m_window.m_flow->answersWentUp())
        setSyncButtonDirty(false);
    // A sync the user asked for may end before its box is up (the login it
    // waited for fell back at once): the box is told all the same.
    if (m_syncMsgBox && (manual || m_syncMsgBox->isVisible())) {
        if (finished) {
            // The user asked for it: the box says it is done, then goes.
            m_syncMsgBox->postMessage(MainWindow::tr("Sync finished."));
            syncDoneTimer(m_syncMsgBox)->start(MainWindow::SyncDoneShownMs);
        } else {
            m_syncMsgBox->postMessage(QString());
        }
    }
}

void MainWindowAccount::hideSyncBeforeCloseBox()
{
    if (m_syncBeforeCloseBox) {
        m_syncBeforeCloseBox->hide();
        m_syncBeforeCloseBox->deleteLater();
    }
}

void MainWindowAccount::onSyncFailed(int code)
{
    m_window.m_flow->onSyncFailed(code);
}

void MainWindowAccount::reportSyncFailure(bool network)
{
    // A failure is told once, and only for a sync the user asked for: the
    // background jobs fail again and again while the network is down.
    if (m_syncFailedBox || !m_syncMsgBox || !m_syncMsgBox->isVisible())
        return;
    const QString text = network ? syncFailedText() : MainWindow::tr("sync failed ,please relogin and try again.");
    m_syncFailedBox = TovMessageBox::warning(text, QString(), true);
    m_syncFailedBox->setObjectName(QStringLiteral("syncFailedMsgBox"));
    // Gone once answered, so the next failed sync is told again.
    connect(m_syncFailedBox, &TovMessageBox::clicked, m_syncFailedBox, &QObject::deleteLater);
}

void MainWindowAccount::reportManualSyncFailure(int type, int code)
{
    // The sync box goes; the failure box says what failed and why, whether
    // or not the account now works on the local data.
    if (m_syncMsgBox)
        m_syncMsgBox->postMessage(QString());
    if (m_syncFailedBox)
        return;
    m_syncFailedBox = TovMessageBox::warning(syncFailedText(code) + QLatin1Char('\n') + syncFailureDetail(type, code),
                                             QString(), true);
    m_syncFailedBox->setObjectName(QStringLiteral("syncFailedMsgBox"));
    // Gone once answered, so the next failed sync is told again.
    connect(m_syncFailedBox, &TovMessageBox::clicked, m_syncFailedBox, &QObject::deleteLater);
}

void MainWindowAccount::reportAnswersNotSaved(int pendingPages, bool storeFull)
{
    // Told once per batch of answers that did not get in: a retry that
    // fails again, or each answer of a page that cannot be kept, adds no
    // box; more pages that pile up are told again.
    m_unsavedStoreFull = storeFull;
    if (m_answersNotSavedBox || pendingPages <= m_unsavedPagesTold)
        return;
    m_unsavedPagesTold = pendingPages;
    const QString text =
        storeFull ? MainWindow::tr("The answers you just gave could not be saved: the disk is full. They are kept "
                                   "while the program runs: free some space, then press OK to save them.")
                  : MainWindow::tr("The answers you just gave could not be saved on this computer. They are kept "
                                   "while the program runs: press OK to try again.");
    m_answersNotSavedBox = TovMessageBox::warning(text, QString(), true);
    m_answersNotSavedBox->setObjectName(QStringLiteral("answersNotSavedMsgBox"));
    // The learn finished dialog comes up at the same page's end: the box
    // stays over it, or the user would never see it.
    m_answersNotSavedBox->setKeptOnTop(true);
    connect(m_answersNotSavedBox, &TovMessageBox::clicked, this, [] { VokMemSave::instance()->retry(); });
}

bool MainWindowAccount::unsavedAnswersMayGo()
{
    VokMemSave* writer = VokMemSave::instance();
    if (writer->pendingPages() == 0)
        return true;
    // One more attempt first: room may have been made since the last.
    writer->retry();
    while (writer->isBusy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        writer->waitUntilNotBusy(10);
    }
    if (writer->pendingPages() == 0)
        return true;
    // Why, as the writer found on its own connection at its last attempt.
    QCoreApplication::sendPostedEvents(this);
    const QString question =
        m_unsavedStoreFull
            ? MainWindow::tr("Some answers could not be saved: the disk is full. If the program closes now, they "
                             "are lost. Close anyway?")
            : MainWindow::tr("Some answers could not be saved on this computer. If the program closes now, they "
                             "are lost. Close anyway?");
    auto* box = new TovMessageBox(TovMessageBox::Question, question, QString(),
                                  QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No, true);
    box->setObjectName(QStringLiteral("answersLostOnCloseMsgBox"));
    const int answer = box->execResult();
    box->deleteLater();
    return answer == QDialogButtonBox::Yes;
}

void MainWindowAccount::onNewLog(const QString& line)
{
    QWidget* box = m_syncMsgBox ? static_cast<QWidget*>(m_syncMsgBox) : m_syncBeforeCloseBox.data();
    // Most lines come while no sync box is open: measuring them would load
    // the glyphs of texts nobody sees.
    if (!box)
        return;
    QFont font = QApplication::font();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("TovTextLabel")))
        font = label->font();
    const QString shown = QFontMetrics(font).elidedText(line, Qt::ElideRight, VokMigrateProgress::TextWidth);
    if (m_syncMsgBox)
        m_syncMsgBox->postMessage(shown);
    if (m_syncBeforeCloseBox)
        m_syncBeforeCloseBox->setInformativeText(shown);
}

void MainWindowAccount::onLearnFinished(int learned, const QString& bookId, int kbiid)
{
    VokLog::info(learnedLine(learned, bookId, kbiid));
    // The share note tells what was just learned whoever shares it; the
    // proposal itself is for accounts.
    VokShareDlg::instance()->setLearnedCount(learned);
    // The share dialog asks after the next count of the task panel, at most
    // once a day (once a week when the user said so).
    if (!VokSessionController::isVisitor() && m_window.m_pages->m_taskPanel
        && !AppPref::instance()->isJapaneseEdition())
        VokShareDlg::instance()->proposeAfterLearning(learned);
    refreshLearnInfo();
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
    // The picture wall and the album show what was just learned.
    if (MainFrame* home = m_window.m_home->mainFrame())
        home->refreshPanel();
}

void MainWindowAccount::offerGuestImport()
{
    if (m_window.findChild<TovMessageBox*>(QStringLiteral("importMsgBox")))
        return;
    auto* box = new TovMessageBox(TovMessageBox::Question, MainWindow::tr("import user data from visitor?"), QString(),
                                  QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    box->setObjectName(QStringLiteral("importMsgBox"));
    connect(box, &TovMessageBox::clicked, &m_window, &MainWindow::onMsgClicked);
    box->releaseAndAdjust();
}

void MainWindowAccount::importGuestData()
{
    if (!m_window.m_flow->importGuestData()) {
        TovMessageBox::warning(MainWindow::tr("The visitor's data could not be imported."), QString(), true);
        return;
    }
    refreshLearnInfo();
    if (m_window.m_pages->m_taskPanel)
        m_window.m_pages->m_taskPanel->initPanel();
    if (m_window.m_pages->m_bookListSheet)
        m_window.m_pages->m_bookListSheet->refreshNotebook();
}

void MainWindowAccount::onMsgClicked(int button)
{
    auto* box = qobject_cast<TovMessageBox*>(m_window.signalSender());
    if (!box)
        return;
    box->hide();
    const QString name = box->objectName();
    if (name == QLatin1String("syncMsgBox")) {
        // The sync box is kept for the next sync.
        if (button == QDialogButtonBox::Close)
            m_window.m_flow->stopManualSync();
        return;
    }
    box->deleteLater();
    if (name == QLatin1String("syncBeforeCloseMsgBox")) {
        if (button == QDialogButtonBox::Close) {
            m_window.m_flow->giveUpCloseSync();
            closeProgram();
        }
    } else if (name == QLatin1String("syncBeforeCloseFailedMsgBox")) {
        if (button == QDialogButtonBox::Yes || button == QDialogButtonBox::Ok) {
            if (m_window.m_flow->retryCloseSync())
                showSyncBeforeCloseBox();
            else
                closeProgram();
        } else if (button == QDialogButtonBox::Close || button == QDialogButtonBox::No) {
            closeProgram();
        }
    } else if (name == QLatin1String("importMsgBox")) {
        if (button == QDialogButtonBox::Yes)
            importGuestData();
    } else if (name == QLatin1String("downloadPackDialog")) {
        if (button == QDialogButtonBox::Yes)
            m_window.m_pages->downloadPackAsked(box);
    }
}

void MainWindowAccount::showSyncBeforeCloseBox()
{
    m_syncBeforeCloseBox = new TovMessageBox(TovMessageBox::Alert, syncingText(), QString(),
                                             QDialogButtonBox::Close);
    m_syncBeforeCloseBox->setObjectName(QStringLiteral("syncBeforeCloseMsgBox"));
    connect(m_syncBeforeCloseBox, &TovMessageBox::clicked, &m_window, &MainWindow::onMsgClicked);
    m_syncBeforeCloseBox->releaseAndAdjust();
}

void MainWindowAccount::showSyncBeforeCloseFailedBox()
{
    // Yes tries again, No leaves; the rows stay for the next start.
    auto* box = new TovMessageBox(TovMessageBox::Question, syncFailedText(), QString(),
                                  QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    box->setObjectName(QStringLiteral("syncBeforeCloseFailedMsgBox"));
    connect(box, &TovMessageBox::clicked, &m_window, &MainWindow::onMsgClicked);
    box->releaseAndAdjust();
}

bool MainWindowAccount::canCloseAllSheets()
{
    VokSheetManager* sheets = VokSheetManager::instance();
    for (int i = 0; i < sheets->count(); ++i) {
        VokSheet* sheet = sheets->at(i);
        if (sheet->canClose())
            continue;
        // A learning, exam or estimate session asks the user and answers
        // later through exitNotify; every further close waits for that answer.
        m_closing = sheet == m_window.m_pages->m_learnSheet || sheet == m_window.m_pages->m_examSheet
                    || sheet == m_window.m_pages->m_evaluateSheet;
        return false;
    }
    return true;
}

void MainWindowAccount::closeEvent(QCloseEvent* event)
{
    if (m_quitting) {
        // Nobody is there to answer: the answers are saved on the way out
        // and go up at the next start.
        Vok::stopAllSound();
        m_window.TovMainWindow::closeEvent(event);
        return;
    }
    if (m_closing || m_window.m_flow->isSyncingBeforeClose()) {
        event->ignore();
        return;
    }
    const bool syncing = m_window.m_flow->isSyncing();
    if (!canCloseAllSheets()) {
        event->ignore();
        return;
    }
    // Answers the writer could not save are lost with the program: not
    // without asking.
    if (!unsavedAnswersMayGo()) {
        event->ignore();
        return;
    }
    if (syncing) {
        auto* box = new TovMessageBox(TovMessageBox::Question,
                                      MainWindow::tr("It's syncing with server, Are you sure to exit?"), QString(),
                                      QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
        box->setObjectName(QStringLiteral("exitWhileSyncingMsgBox"));
        const int answer = box->execResult();
        box->deleteLater();
        if (answer != QDialogButtonBox::Yes) {
            event->ignore();
            return;
        }
    } else {
        Vok::stopAllSound();
        if (!m_window.m_flow->closeAsked()) {
            showSyncBeforeCloseBox();
            event->ignore();
            return;
        }
    }
    finishClose(event);
}

void MainWindowAccount::closeProgram()
{
    QCloseEvent event;
    finishClose(&event);
}

void MainWindowAccount::finishClose(QCloseEvent* event)
{
    m_window.m_flow->finishClose();
    event->accept();
    m_window.TovMainWindow::closeEvent(event);
}

void MainWindowAccount::quitWithoutAsking()
{
    m_quitting = true;
    QCloseEvent event;
    closeEvent(&event);
    // The base close only hides a window whose layout was never restored.
    QCoreApplication::quit();
}

void MainWindowAccount::onExitNofity(bool exit)
{
    m_closing = false;
    if (!exit)
        return;
    // The page handed its last answers to the writer as it closed: they
    // reach the disk before anything else happens, however long that takes,
    // and the window keeps painting meanwhile.
    VokMemSave* writer = VokMemSave::instance();
    while (writer->isBusy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        writer->waitUntilNotBusy(10);
    }
    // Then the close goes on as the user asked it: what is not on the server
    // yet goes up first.
    m_window.onExit();
}

void MainWindowAccount::onDataVersionChanged()
{
    // The user cannot go on with this version: the box only leads to the
    // update check.
    TovMessageBox box(TovMessageBox::Info, MainWindow::tr("Database version is old. Please update!"),
                      MainWindow::tr("Update Tip"), QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    box.setObjectName(QStringLiteral("dataVersionChangedMsgBox"));
    box.setButtonsEnabled(false);
    box.buttonBox()->button(QDialogButtonBox::Ok)->setText(MainWindow::tr("Check Update"));
    // Without a close button only the program's end answers otherwise, and
    // then no check is started.
    if (box.execResult() == QDialogButtonBox::Ok)
        m_window.onDoProductUpdate();
}

void MainWindowAccount::onDataVersionUpdated()
{
    TovMessageBox box(TovMessageBox::Info, MainWindow::tr("Database updated."), MainWindow::tr("Data Update"),
                      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    box.setObjectName(QStringLiteral("dataVersionUpdatedMsgBox"));
    box.execResult();
    m_window.loginSheet();
}
