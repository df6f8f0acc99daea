#include "mainsheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "apppref.h"
#include "mainframe.h"
#include "tovmessagebox.h"
#include "tovskinitemmodel.h"
#include "vokdatasynccontroller.h"
#include "vokkrecords.h"
#include "voksessioncontroller.h"
#include "voksheetmanager.h"
#include "vokuserbanner.h"
#include "vokuserinfostat.h"

MainSheet::MainSheet(bool autoLogin, QWidget* parent, bool underLogin)
    : VokSheet(parent)
    , m_autoLogin(autoLogin)
    , m_panelsWaiting(underLogin)
{
    setTopbarVisible(false);
    setTitle(tr("Home"));

    // The panels under the banner scroll on a small screen or at a large
    // scale instead of sliding over each other. The scroll area comes first:
    // the panels are then made where they stay, and Qt neither restyles
    // them on a move into it nor lays them all out to size it.
    setCenterScrollable();
    // Under the login page the panels are made when it closes: nobody sees
    // them before, and made now they would cost the first paint their
    // widgets, their queries and their memory.
    if (m_panelsWaiting)
        setToolbarVisible(false);
    else
        addPanels();

    connect(VokKrecords::instance(), &VokKrecords::noteCountExceeded, this, &MainSheet::onNoteCountExceeded);
    connect(VokKrecords::instance(), &VokKrecords::notebookMissing, this, &MainSheet::onNotebookMissing);
    connect(VokKrecords::instance(), &VokKrecords::noteNotAdded, this, &MainSheet::onNoteNotAdded);
    VokDataSyncController* sync = VokDataSyncController::instance();
    connect(sync, &VokDataSyncController::packDonwloadOfflineInfo, this, &MainSheet::onPackDonwloadOfflineInfo);
    connect(sync, &VokDataSyncController::dataSyncError, this, &MainSheet::onDataSyncError);
    connect(sync, &VokDataSyncController::syncUserInfoFinished, this, &MainSheet::onSyncUserInfoFinished);

    m_daily = new QTimer(this);
    connect(m_daily, &QTimer::timeout, this, &MainSheet::onCheckBookList);
    m_daily->start(DailyCheckMs);
}

void MainSheet::addPanels()
{
    // Before the panels exist: made under the whole style sheet, they are
    // styled once.
    TovSkinItemModel::instance()->releaseLaterRules();
    m_frame = new MainFrame(m_autoLogin, centerParent());
    addCenterWidget(m_frame);
    // The banner spans the page above the frame.
    insertCenterWidget(m_frame->userBanner());

    connect(m_frame, &MainFrame::showBookSheet, this, &MainSheet::showBookSheet);
    connect(m_frame, &MainFrame::learnClicked, this, &MainSheet::learnClicked);
    connect(m_frame, &MainFrame::learnAppBook, this, &MainSheet::learnAppBook);
    connect(m_frame, &MainFrame::enterAppShortCut, this, &MainSheet::enterAppShortCut);
    connect(m_frame, &MainFrame::bookNotExist, this, &MainSheet::bookNotExist);
    connect(m_frame, &MainFrame::enterSubApp, this, &MainSheet::enterSubApp);
    connect(m_frame, &MainFrame::enterBook, this, &MainSheet::enterBook);
    connect(m_frame, &MainFrame::showChildBooks, this, &MainSheet::showChildBooks);
    connect(m_frame->userinfoStat(), &VokUserinfoStat::rankClicked, this, &MainSheet::rankClicked);
}

bool MainSheet::makePanels()
{
    if (m_frame)
        return false;
    addPanels();
    // Hidden until showPanels(), as they would have waited.
    m_frame->hide();
    m_frame->userBanner()->hide();
    return true;
}

void MainSheet::showPanels()
{
    if (!m_panelsWaiting)
        return;
    m_panelsWaiting = false;
    makePanels();
    // The panels were not there to hear the login that closed the page over
    // them (a visitor's, a user's, an offline one): they take it now, once
    // the window has joined them.
    if (VokSessionController::instance()->loginState() != VokSessionController::LoggedOut)
        m_frame->onLoginSucceed();
    m_frame->userBanner()->show();
    m_frame->show();
    setToolbarVisible(true);
}

void MainSheet::onNoteCountExceeded(bool removedAwaitSync)
{
    // Notes the user removed are gone from every list, yet they hold their
    // rows until the server has heard of the removal: a limit said as a
    // count alone would be over the notes the user can see.
    const QString text =
        removedAwaitSync
            ? tr("Can not add note: notes you removed count towards the notebook's limit of %1 until the next "
                 "sync. Sync to make room for new notes.")
            : QCoreApplication::translate("DictView", "Can not add note, because count exceed %1.");
    TovMessageBox::information(text.arg(VokKrecords::NotebookLimit), QString());
}

void MainSheet::onNotebookMissing()
{
    TovMessageBox::information(tr("The notebook is for accounts only. Sign in to keep words in it."), QString(), true);
}

void MainSheet::onNoteNotAdded(const QString& fullFolder)
{
    // Whichever page added (the dictionary, the learn page, the item list),
    // the user hears that nothing went into the notebook, and why when it
    // is a full disk, in the words of the other boxes that tell one.
    const QString text =
        fullFolder.isEmpty()
            ? tr("Nothing was added to the notebook: it could not be saved on this computer.")
            : tr("Nothing was added to the notebook: the disk that holds %1 is full. Please free some space, then "
                 "try again.")
                  .arg(TovMessageBox::wrappablePath(QDir::toNativeSeparators(fullFolder)));
    TovMessageBox::warning(text, QString(), true)->setObjectName(QStringLiteral("noteNotAddedMsgBox"));
}

void MainSheet::onPackDonwloadOfflineInfo()
{
    TovMessageBox::information(tr("You are in the offline login status, does not download the file."), QString());
}

void MainSheet::onDataSyncError(int /*code*/, const QString& message)
{
    TovMessageBox::information(message, QString());
}

void MainSheet::onCheckBookList()
{
    if (AppPref::instance()->currentUserId() == AppPref::visitorUserId())
        return;
    setProperty("autoSync", true);
    queueUserInfoSync();
}

void MainSheet::queueUserInfoSync()
{
    VokDataSyncController::instance()->syncUserInfo();
}

void MainSheet::queueBooksAndPacksSync()
{
    VokDataSyncController* sync = VokDataSyncController::instance();
    sync->syncBooks();
    sync->syncPacksMd5();
}

void MainSheet::onSyncUserInfoFinished()
{
    // Only the sync this page asked for goes on to the books and packs.
    if (!property("autoSync").toBool())
        return;
    setProperty("autoSync", false);
    queueBooksAndPacksSync();
}

void MainSheet::onClearData()
{
    VokSheetManager::instance()->popTo(this);
    if (m_frame)
        m_frame->initPanel();
}
