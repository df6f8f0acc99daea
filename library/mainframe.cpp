/*
 * Builds the home page's column of panels and keeps it current. Construction has a fixed order:
 * the frames are made first, then one large lower panel is picked from the edition's app key and
 * record, then requests are wired out as signals and data changes wired in, and last the figures
 * are filled. Later events either update a panel directly or queue a count on the reminder
 * controller, whose result comes back by signal. m_kind tells which class m_panel really has, so
 * the casts rely on the two being set together.
 */
#include "mainframe.h"

#include <QFrame>
#include <QVBoxLayout>

#include "albumview.h"
#include "apppref.h"
#include "bookappmodel.h"
#include "bookappview.h"
#include "currentbookwidget.h"
#include "pictureswallview.h"
#include "vokbooklistview.h"
#include "vokbooks.h"
#include "vokdatamigrate.h"
#include "vokdatasynccontroller.h"
#include "vokkalvo.h"
#include "vokkrecords.h"
#include "vokpref.h"
#include "vokremindercontroller.h"
#include "voksessioncontroller.h"
#include "vokuserbanner.h"
#include "vokuserinfostat.h"
#include "vokuserremind.h"
#include "vokusers.h"

namespace {

// Book types a folder book of the app record may have: the book list shows
// its children.
bool isFolderType(int type)
{
    return type == 1 || type == 2 || type == 10;
}

// Hands back two objects: the frame as the result and its layout through the last argument. The
// layout's constructor installs it on the frame, so the caller only adds widgets to it.
QFrame* layoutFrame(QWidget* parent, const char* name, const char* layoutName, QVBoxLayout** layout)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    *layout = new QVBoxLayout(frame);
    (*layout)->setObjectName(QLatin1String(layoutName));
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(0);
    return frame;
}

} // namespace

// The app key wins over the record: "vok-music" gives AlbumPanel even when its record names a
// folder book. For another key, a record with id 5, a non-empty bkid and book type 2 gives
// BookListPanel; the same record with type 3 gives BookAppsPanel.
MainFrame::PanelKind MainFrame::panelKindFor(const QString& appKey, const VokKalvoApp& record, int bookType)
{
    if (appKey == pictureEditionKey())
        return PictureWallPanel;
    if (appKey == musicEditionKey())
        return AlbumPanel;
    // An empty record (no row for this edition) has id 0.
    if (record.id != 0 && record.id != -1 && !record.bkid.isEmpty() && isFolderType(bookType))
        return BookListPanel;
    return BookAppsPanel;
}

MainFrame::MainFrame(bool autoLogin, QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    // Needs m_folderFrame from setupUi(). connectPanels() in turn uses the small panels made
    // there, so these calls cannot change places freely.
    createLowerPanel(autoLogin);
    connectPanels();
    // The figures and tasks of the user the program starts with are on
    // this computer: shown at once, not only once a sign-in has gone
    // through (which may take long, or fail).
    initFigures();
}

void MainFrame::setupUi()
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(QStringLiteral("Form"));
    resize(528, 750);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // MainSheet inserts this banner into its own page above the frame, which is why it hides and
    // shows the banner separately from the frame.
    m_banner = new VokUserBanner(this);
    m_banner->setObjectName(QStringLiteral("userBannerFrame"));
    outer->addWidget(m_banner);

    QVBoxLayout* centre = nullptr;
    QFrame* centreFrame = layoutFrame(this, "homeCenterFrame", "verticalLayout", &centre);
    m_infoStat = new VokUserinfoStat(centreFrame);
    m_infoStat->setObjectName(QStringLiteral("userInfoFrame"));
    centre->addWidget(m_infoStat);

    QVBoxLayout* tasks = nullptr;
    QFrame* taskFrame = layoutFrame(centreFrame, "taskfm", "verticalLayout_2", &tasks);
    m_remind = new VokUserRemind(taskFrame);
    m_remind->setObjectName(QStringLiteral("userReminderWidget"));
    tasks->addWidget(m_remind);
    m_currentBook = new CurrentBookWidget(taskFrame);
    m_currentBook->setObjectName(QStringLiteral("currentBookWidget"));
    tasks->addWidget(m_currentBook);
    centre->addWidget(taskFrame);

    m_folderFrame = new QFrame(centreFrame);
    m_folderFrame->setObjectName(QStringLiteral("folderFrame"));
    m_folderFrame->setFrameShape(QFrame::NoFrame);
    // With stretch 1 the lower panel's frame takes the height the figures and the tasks leave
    // over.
    centre->addWidget(m_folderFrame, 1);
    outer->addWidget(centreFrame, 1);
}

void MainFrame::createLowerPanel(bool autoLogin)
{
    auto* layout = new QVBoxLayout(m_folderFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const VokKalvoApp record = VokKalvo::instance()->record();
    // A record without a book is not looked up. Type 0 is no folder type, so such a record leads
    // to the apps panel unless the app key decides first.
    const int bookType = record.bkid.isEmpty() ? 0 : VokBooks::instance()->bookById(record.bkid).type;
    m_kind = panelKindFor(VokPref::current() ? VokPref::current()->appKey() : QString(), record, bookType);
    switch (m_kind) {
    case PictureWallPanel: {
        auto* wall = new PicturesWallView(m_folderFrame);
        connect(wall, &PicturesWallView::clicked, this, &MainFrame::enterKrecord);
        // The wall and the album set this same property, so whatever looks it up by name treats
        // the two alike.
        m_folderFrame->setProperty("pictutesWall", true);
        m_panel = wall;
        break;
    }
    case AlbumPanel: {
        auto* album = new AlbumView(m_folderFrame);
        connect(album, &AlbumView::clicked, this, &MainFrame::enterKrecord);
        m_folderFrame->setProperty("pictutesWall", true);
        m_panel = album;
        break;
    }
    case BookListPanel: {
        auto* list = new VokBookListView(QString(), m_folderFrame);
        // The id is not empty here: panelKindFor() returns BookListPanel only for a record that
        // names a book.
        list->setParentBook(record.bkid);
        connect(list, &VokBookListView::enterBook, this, &MainFrame::enterBook);
        connect(list, &VokBookListView::showChildBooks, this, &MainFrame::showChildBooks);
        m_panel = list;
        break;
    }
    case BookAppsPanel: {
        auto* apps = new BookAppView(m_folderFrame);
        connect(apps, &BookAppView::learnBook, this, &MainFrame::onLearnAppBook);
        connect(apps, &BookAppView::enterAppShortCut, this, &MainFrame::enterAppShortCut);
        connect(apps, &BookAppView::bookNotExist, this, &MainFrame::bookNotExist);
        connect(apps, &BookAppView::enterSubApp, this, &MainFrame::enterSubApp);
        m_panel = apps;
        break;
    }
    }
    layout->addWidget(m_panel);
    // A panel hidden explicitly stays hidden when its parents are shown. onLoginSucceed() is what
    // makes it visible.
    m_panel->setVisible(autoLogin);
}

void MainFrame::connectPanels()
{
    connect(m_currentBook, &CurrentBookWidget::showBookSheet, this, &MainFrame::showBookSheet);
    connect(m_currentBook, &CurrentBookWidget::learnClicked, this, &MainFrame::learnClicked);
    connect(m_currentBook, &CurrentBookWidget::showStatBar, this, &MainFrame::showStatBar);
    connect(m_currentBook, &CurrentBookWidget::showBook, this, &MainFrame::enterBook);

    AppPref* pref = AppPref::instance();
    connect(pref, &AppPref::currentUserChanged, this, &MainFrame::onUserChanged);
    connect(pref, &AppPref::currentBookChanged, this, &MainFrame::onCurrentBookChanged);
    // Both stores share one slot, so each has to pass the id of the book that changed.
    connect(VokBooks::instance(), &VokBooks::booksChanged, this, &MainFrame::onKrecordChanged);
    connect(VokKrecords::instance(), &VokKrecords::krecordChanged, this, &MainFrame::onKrecordChanged);

    // The counts are made off the GUI thread and arrive queued.
    VokReminderController* reminder = VokReminderController::instance();
    // This class asks for its first counts in initFigures(), which the constructor calls after
    // these connections, so their results find the panels listening.
    reminder->start();
    connect(reminder, &VokReminderController::taskInfoChanged, m_remind, &VokUserRemind::onTaskInfoChanged);
    connect(reminder, &VokReminderController::taskInfoUnknown, m_remind, &VokUserRemind::onTaskInfoUnknown);
    connect(reminder, &VokReminderController::learnInfoChanged, m_infoStat, &VokUserinfoStat::drawStudyTime);

    connect(VokSessionController::instance(), &VokSessionController::loginSucceed, this,
            &MainFrame::onLoginSucceed);
    // A sync or a migration may have changed the data behind the panels, so the end of either one
    // loads them again. QThread sends finished when its run ends, whatever came of the work.
    connect(VokDataSyncController::instance(), &VokDataSyncController::syncEnded, this, &MainFrame::initPanel);
    connect(VokDataMigrate::instance(), &QThread::finished, this, &MainFrame::initPanel);
}

void MainFrame::refreshPanel()
{
    // m_kind is set only in createLowerPanel(), together with m_panel, so it names the class to
    // cast to. The two book panels have nothing to do here.
    if (m_kind == PictureWallPanel)
        static_cast<PicturesWallView*>(m_panel)->refresh();
    else if (m_kind == AlbumPanel)
        static_cast<AlbumView*>(m_panel)->refresh();
}

void MainFrame::pauseAlbum()
{
    // Does nothing for the other kinds, so a caller need not ask which panel is up.
    if (m_kind == AlbumPanel)
        static_cast<AlbumView*>(m_panel)->pause();
}

void MainFrame::initFigures()
{
    m_banner->initPanel();
    m_infoStat->initPanel();
    m_remind->initPanel();
    VokReminderController::instance()->addTask(VokReminderController::TaskInfoBit
                                                | VokReminderController::LearnInfoBit);
}

// Goes further than initFigures() by reloading the app models. The constructor calls only
// initFigures(), so a newly built page does not pass through reloadAll().
void MainFrame::initPanel()
{
    initFigures();
    if (m_kind == BookAppsPanel)
        BookAppModel::reloadAll();
}

// Resets the panels but asks for no new counts. Those come with initPanel(), for example after a
// login or a sync.
void MainFrame::onUserChanged()
{
    m_remind->reset();
    m_infoStat->resetStatKbase();
}

void MainFrame::onCurrentBookChanged()
{
    m_currentBook->onCurrentBookChanged();
}

void MainFrame::onKrecordChanged(const QString& id)
{
    // An empty id names no book. Without this return it would match a current book id or notebook
    // id that is itself empty.
    if (id.isEmpty())
        return;
    if (id == AppPref::instance()->currentBookId())
        m_currentBook->onCurrentBookChanged();
    // Not an else branch: the notebook can also be the current book, and then both the book panel
    // and the task count need the update.
    if (id == VokUsers::instance()->currentNotebookId())
        VokReminderController::instance()->addTask(VokReminderController::TaskInfoBit);
}

void MainFrame::onUserLearnInfoChanged()
{
    m_currentBook->onCurrentBookChanged();
    initPanel();
    // Every book's counted items may have changed.
    VokKrecords::instance()->invalidateCounts(QString());
}

void MainFrame::onLearnBook(const QString& bookId)
{
    if (AppPref::instance()->currentBookId() != bookId)
        AppPref::instance()->setCurrentBookId(bookId);
    // The signal carries no book id, so the current book has to be set before it is sent.
    emit learnClicked();
}

void MainFrame::onLearnAppBook(const QString& bookId, int count)
{
    // Unlike onLearnBook(), this leaves the current book as it is; the id and the count travel
    // with the signal.
    emit learnAppBook(bookId, count);
}

// MainSheet::showPanels() also calls this directly, for a login that went through before the
// panels existed to hear the signal.
void MainFrame::onLoginSucceed()
{
    m_panel->setVisible(true);
    refreshPanel();
    initPanel();
}
