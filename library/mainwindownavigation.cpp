// The main window's navigation: how each page is made on first use, what it
// is connected to, and the slots that open it from the home page, the tool
// bar and the other pages. A book is opened only once its pack is on disk.
#include "mainwindow.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QModelIndex>
#include <QPushButton>

#include "apppref.h"
#include "bookappsheet.h"
#include "booktextsheet.h"
#include "currentbookwidget.h"
#include "detailkrecordsheet.h"
#include "krecordcommentdialog.h"
#include "krecordsheet.h"
#include "learnsheet.h"
#include "studyoptionsheet.h"
#include "tovmessagebox.h"
#include "vokabstractmodel.h"
#include "vokbook.h"
#include "vokbooklistsheet.h"
#include "vokbooks.h"
#include "vokdatasynccontroller.h"
#include "vokkalvo.h"
#include "voklearncontroller.h"
#include "voklog.h"
#include "vokmemstat.h"
#include "vokpackdetailsheet.h"
#include "vokrandom.h"
#include "voksharedlg.h"
#include "voksheetmanager.h"
#include "voktrendpatternsheet.h"
#include "vokuserinfostat.h"
#include "vokuserremind.h"

namespace {

// True when the sender is any QAction, a menu entry as much as a tool bar button. A slot called
// directly has no sender; qobject_cast turns that null into null, so such a call counts as coming
// from elsewhere.
bool sentByToolBar(QObject* sender)
{
    return qobject_cast<QAction*>(sender) != nullptr;
}

} // namespace

// Either panel may be null. The slots that read the panels later test for that: statKbaseId()
// falls back to the current book, reviewKbaseOrder() to the counted kbases, and onReviewKbase() to
// a due count of 0.
void MainWindow::setHomePanels(VokUserRemind* taskPanel, VokUserinfoStat* infoPanel)
{
    m_taskPanel = taskPanel;
    m_infoPanel = infoPanel;
    if (taskPanel) {
        connect(taskPanel, &VokUserRemind::reviewKbase, this, &MainWindow::onReviewKbase, Qt::UniqueConnection);
        connect(taskPanel, &VokUserRemind::remindLearn, this, &MainWindow::onRemindLearn, Qt::UniqueConnection);
        // A proposal to share, armed after learning, opens with the panel's
        // next count; the dialog is made only by a session that arms it.
        connect(taskPanel, &VokUserRemind::taskInfoRefreshed, this, [](int toLearn) {
            if (VokShareDlg::hasInstance())
                VokShareDlg::instance()->onTaskInfoRefreshed(toLearn);
        });
    }
    if (infoPanel)
        connect(infoPanel, &VokUserinfoStat::showTrendDialog, this, &MainWindow::doShowTrendDialog,
                Qt::UniqueConnection);
}

// The info panel's own choice wins. Without a panel the current book's kbase stands in, and 0
// means there is no book to take one from.
int MainWindow::statKbaseId() const
{
    if (m_infoPanel)
        return m_infoPanel->statKbaseId();
    const QString bookId = AppPref::instance()->currentBookId();
    return bookId.isEmpty() ? 0 : VokBooks::instance()->bookById(bookId).kbiid;
}

// The size is the central widget's at the moment of the call, so the page already fills the window
// before it is first shown.
void MainWindow::adoptFullSheet(VokSheet* sheet)
{
    adoptSheet(sheet);
    sheet->setGeometry(centralWidget()->rect());
}

// ---- Pack check ----

bool MainWindow::checkBookPack(const QString& bookId, int checkVoice)
{
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // Only 0 and -2 lead to the download question. A result of -1, like any positive id, lets the
    // caller go on at once.
    const int installed = book.usablePackId();
    if (installed != 0 && installed != -2)
        return true;
    auto* box = new TovMessageBox(TovMessageBox::Question, tr("Pack is not downloaded, Are you sure to download?"),
                                  QString(), QDialogButtonBox::Cancel);
    box->setObjectName(QStringLiteral("downloadPackDialog"));
    // A button of the yes role answers as Yes.
    QPushButton* download = box->buttonBox()->addButton(tr("Download Pack"), QDialogButtonBox::YesRole);
    download->setObjectName(QStringLiteral("dialog_yes"));
    // The box answers later, in onMsgClicked, when this call has long returned. The properties
    // carry what that slot needs to know about the request, and packId is the book's own pack, not
    // the value tested above.
    box->setProperty("packId", book.pkiid);
    box->setProperty("checkVoice", checkVoice);
    connect(box, &TovMessageBox::clicked, this, &MainWindow::onMsgClicked);
    box->releaseAndAdjust();
    // False only means that the question is now open. The caller has to give up its action here,
    // as nothing in this method takes it up again after a download.
    return false;
}

// ---- Pages made on first use ----

LearnSheet* MainWindow::learnSheet()
{
    if (m_learnSheet)
        return m_learnSheet;
    // The window's connection comes first, so the page is shown before the
    // session it starts on the same signal.
    connectStudyOptions();
    // Qt runs the slots of one signal in the order they were connected, so moving this above
    // connectStudyOptions() would let the page's own slot run before onStudyOption() has shown it.
    m_learnSheet = new LearnSheet(centralWidget());
    adoptFullSheet(m_learnSheet);
    connect(m_learnSheet, &LearnSheet::learnFinished, this, &MainWindow::onLearnFinished);
    connect(m_learnSheet, &LearnSheet::help, this, &MainWindow::onHelp);
    connect(m_learnSheet, &VokSheet::exitNotify, this, &MainWindow::onExitNofity);
    connect(m_learnSheet, &LearnSheet::readBook, this, &MainWindow::onReadBook);
    connect(m_learnSheet, &LearnSheet::setting, this, &MainWindow::onLearnSetting);
    // Cards waiting for content fetched from the server show it once it came.
    connect(VokDataSyncController::instance(), &VokDataSyncController::syncLinkDataFinished, m_learnSheet,
            &LearnSheet::onSyncLinkDataFinished);
    // openFor is not a member of the window; the window is passed as the context object, so the
    // connection ends when the window is destroyed.
    connect(m_learnSheet, &LearnSheet::commentsRequested, this, &KrecordCommentDialog::openFor);
    connect(m_learnSheet, &LearnSheet::play, this, &MainWindow::onStudyPlay);
    return m_learnSheet;
}

// The option sheet is a shared instance, so the flag keeps the window connected to it once. A
// second connection would run onStudyOption() or onPlayOption() twice for one choice.
void MainWindow::connectStudyOptions()
{
    if (m_studyOptionsConnected)
        return;
    m_studyOptionsConnected = true;
    connect(StudyOptionSheet::instance(), &StudyOptionSheet::learn, this, &MainWindow::onStudyOption);
    connect(StudyOptionSheet::instance(), &StudyOptionSheet::play, this, &MainWindow::onPlayOption);
}

KrecordSheet* MainWindow::krecordSheet()
{
    if (m_krecordSheet)
        return m_krecordSheet;
    m_krecordSheet = new KrecordSheet(centralWidget());
    adoptFullSheet(m_krecordSheet);
    // onEnterDetailSheet has two forms. This one takes the model index, which lets the detail page
    // work on the list the item was opened from; the other takes only a book and a record id.
    connect(m_krecordSheet, &KrecordSheet::enterKrecordItem, this,
            qOverload<const QString&, int, int, const QModelIndex&>(&MainWindow::onEnterDetailSheet));
    connect(m_krecordSheet, &KrecordSheet::learn, this, &MainWindow::onLearn);
    connect(m_krecordSheet, &KrecordSheet::markFinished, this, &MainWindow::refreshLearnInfo);
    connect(m_krecordSheet, &KrecordSheet::learnRank, this, &MainWindow::onLearnRank);
    connect(m_krecordSheet, &KrecordSheet::play, this,
            qOverload<const QString&, int, int, int>(&MainWindow::onPlay));
    connect(m_krecordSheet, &KrecordSheet::commentsRequested, this, &KrecordCommentDialog::openFor);
    return m_krecordSheet;
}

DetailKrecordSheet* MainWindow::detailKrecordSheet()
{
    if (m_detailKrecordSheet)
        return m_detailKrecordSheet;
    m_detailKrecordSheet = new DetailKrecordSheet(centralWidget());
    adoptSheet(m_detailKrecordSheet);
    if (m_krecordSheet)
        connect(m_detailKrecordSheet, &DetailKrecordSheet::rankChanged, m_krecordSheet.data(),
                &KrecordSheet::onRankChanged);
    // The book list may be made before or after this page. If it exists already it is connected
    // here; if it comes later, createBookListSheet() makes the same connection, so a change of
    // rank reaches the list in either order and only once.
    if (m_bookListSheet)
        connect(m_detailKrecordSheet, &DetailKrecordSheet::rankChanged, m_bookListSheet.data(),
                &VokBookListSheet::onRankChanged);
    connect(m_detailKrecordSheet, &DetailKrecordSheet::commentsRequested, this, &KrecordCommentDialog::openFor);
    connect(m_detailKrecordSheet, &DetailKrecordSheet::play, this, qOverload<int>(&MainWindow::onPlay));
    return m_detailKrecordSheet;
}

BookAppSheet* MainWindow::bookAppSheet()
{
    if (m_bookAppSheet)
        return m_bookAppSheet;
    m_bookAppSheet = new BookAppSheet(centralWidget());
    adoptSheet(m_bookAppSheet);
    connect(m_bookAppSheet, &BookAppSheet::learnBook, this, &MainWindow::onLearnAppBook);
    connect(m_bookAppSheet, &BookAppSheet::bookNotExist, this, &MainWindow::onBookNotExist);
    connect(m_bookAppSheet, &BookAppSheet::enterAppShortCut, this, &MainWindow::onEnterAppShortCut);
    return m_bookAppSheet;
}

VokTrendPatternSheet* MainWindow::trendSheet()
{
    if (!m_trendSheet) {
        m_trendSheet = new VokTrendPatternSheet(centralWidget());
        adoptFullSheet(m_trendSheet);
    }
    return m_trendSheet;
}

// Null until onChangeBook() has opened the list for the first time; this getter does not make it.
VokBookListSheet* MainWindow::mainBookListSheet() const
{
    return m_bookListSheet;
}

// Unlike the page getters above, this makes a new page on each call and remembers none.
// onChangeBook() keeps the one it gets as the main list, while child lists and shortcut lists are
// just shown.
VokBookListSheet* MainWindow::createBookListSheet(const QString& bookId, int mode)
{
    auto* sheet = new VokBookListSheet(centralWidget(), bookId, mode);
    adoptSheet(sheet);
    connect(sheet, &VokBookListSheet::enterBook, this, &MainWindow::onShowChildBook);
    connect(sheet, &VokBookListSheet::showChildBooks, this, &MainWindow::onShowChildBook);
    connect(sheet, &VokBookListSheet::learn, this, &MainWindow::onLearn);
    connect(sheet, &VokBookListSheet::play, this, qOverload<const QString&, int, int, int>(&MainWindow::onPlay));
    connect(sheet, &VokBookListSheet::enterPack, this, &MainWindow::onEnterPack);
    connect(sheet, &VokBookListSheet::rankClicked, this,
            qOverload<const QString&, int, int, int>(&MainWindow::onShowKrecord));
    connect(sheet, &VokBookListSheet::showStatBar, this, &MainWindow::onShowStatBar);
    // An empty id stands for a list that is not bound to one book: the main list or a shortcut's
    // list. Only these offer the app entries; a list made for a book offers reading instead.
    if (bookId.isEmpty()) {
        connect(sheet, &VokBookListSheet::learnBook, this, &MainWindow::onLearnAppBook);
        connect(sheet, &VokBookListSheet::bookNotExist, this, &MainWindow::onBookNotExist);
        connect(sheet, &VokBookListSheet::enterAppShortCut, this, &MainWindow::onEnterAppShortCut);
        connect(sheet, &VokBookListSheet::enterSubApp, this, &MainWindow::onEnterSubApp);
        if (m_detailKrecordSheet)
            connect(m_detailKrecordSheet, &DetailKrecordSheet::rankChanged, sheet, &VokBookListSheet::onRankChanged);
    } else {
        connect(sheet, &VokBookListSheet::readBook, this, &MainWindow::onReadBook);
    }
    // While the main list itself is being made the member is still null, so it is not connected to
    // itself. Lists made later tell it about changed favorites.
    if (m_bookListSheet)
        connect(sheet, &VokBookListSheet::favoriteChanged, m_bookListSheet.data(),
                &VokBookListSheet::onRefreshFavorite);
    return sheet;
}

// ---- Learning ----

void MainWindow::onLearn()
{
    const QString bookId = AppPref::instance()->currentBookId();
    if (bookId.isEmpty()) {
        // Remembers that the user wanted to learn. When a book is then chosen, onShowChildBook()
        // clears the flag and calls this slot again, which now finds a current book and does not
        // come back to this branch.
        m_selectBookForLearn = true;
        onChangeBook();
        return;
    }
    // While the lists are in choosing mode the book's items are shown instead of the study
    // options. onShowChildBook() therefore switches back to browsing before it calls this slot.
    if (!VokBookListSheet::isBrowseMode()) {
        onShowKrecord(bookId);
        return;
    }
    if (!checkBookPack(bookId, 0))
        return;
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // A learn page too small for a card and its answers gets room first.
    makeRoom(LearnWidth, LearnHeight);
    // The result is not needed, but the call is: it makes the page and its connections before the
    // option sheet can report a choice. The page is brought up later, by onStudyOption().
    learnSheet();
    m_selectBookForLearn = false;
    StudyOptionSheet::instance()->setup(book._id, book.kbiid, -100, 0, false);
}

// Shows the learn page but starts no session. It answers the option sheet's signal and is also
// called directly by slots that skip the options and call start() themselves right after.
void MainWindow::onStudyOption()
{
    makeRoom(LearnWidth, LearnHeight);
    showSheet(learnSheet());
}

void MainWindow::onRemindLearn(int mode, int count, const QString& bookId, int kbiid)
{
    if (bookId.isEmpty()) {
        TovMessageBox::information(tr("No default book for this kbase"), QString(), true);
        return;
    }
    // Has to come before emitChoice(): a signal sent while nothing is connected is lost, and the
    // reminder would open no page.
    learnSheet();
    StudyOptionSheet::instance()->emitChoice(mode, count, bookId, kbiid);
}

void MainWindow::onLearnAppBook(const QString& bookId, int count)
{
    if (bookId.isEmpty()) {
        TovMessageBox::information(tr("No new item need to study"), QString(), true);
        return;
    }
    AppPref* pref = AppPref::instance();
    // The preference is written only if it would change, or if the current book is reported as
    // unset even though the ids match.
    if (pref->currentBookId() != bookId || pref->isCurrentBookUnset())
        pref->setCurrentBookId(bookId);
    LearnSheet* sheet = learnSheet();
    onStudyOption();
    sheet->start(0, bookId, 0, -101, count, 0);
}

// An empty bookId means learning from the kbase kbiid as a whole. Then no pack is checked and the
// current book stays as it was.
void MainWindow::onLearnRank(const QString& bookId, int kbiid, int rank, int count)
{
    if (!bookId.isEmpty()) {
        if (!checkBookPack(bookId, 0))
            return;
        AppPref::instance()->setCurrentBookId(bookId);
    }
    LearnSheet* sheet = learnSheet();
    const QList<int> modes = StudyOptionSheet::modeList(bookId.isEmpty(), false, rank);
    // With a single possible mode there is nothing to ask, so the session starts at once in that
    // mode. Otherwise the option sheet asks, and the learnSheet() call above has already connected
    // it.
    if (modes.size() == 1) {
        onStudyOption();
        sheet->start(modes.first(), bookId, kbiid, rank, count, count);
        return;
    }
    StudyOptionSheet::instance()->setup(bookId, kbiid, rank, count, false);
}

// Order in which a review of all kbases goes through them. Say 3, 5 and 8 are due, the current
// book is in 5 and the edition's kbase is 8: 5 moves to the front, 3 and 8 are shuffled behind it,
// then 8 is taken out and put first, giving 8, 5, 3.
std::vector<int> MainWindow::reviewKbaseOrder() const
{
    std::vector<int> kbases;
    if (m_taskPanel)
        kbases = m_taskPanel->dueKbaseIds();
    // Without a panel, or with nothing due, the kbases counted for the current user are taken
    // instead.
    if (kbases.empty()) {
        const QVector<int> counted = VokMemStat::instance()->kbaseIds(AppPref::instance()->currentUserId());
        kbases.assign(counted.begin(), counted.end());
    }
    // Nothing to order. This also returns before the edition's kbase is put in front, so an empty
    // list stays empty.
    if (kbases.size() <= 1)
        return kbases;
    QVector<int> order(kbases.begin(), kbases.end());
    const QString bookId = AppPref::instance()->currentBookId();
    const int current = bookId.isEmpty() ? 0 : VokBooks::instance()->bookById(bookId).kbiid;
    // -1 covers both no current kbase and one that is not in the list; in either case the whole
    // list is shuffled.
    const int at = current != 0 ? order.indexOf(current) : -1;
    if (at >= 0) {
        // The current book's kbase comes first; the rest in a new order.
        order.removeAt(at);
        order.prepend(current);
        VokRandom::shuffle(order, 1);
    } else {
        VokRandom::shuffle(order);
    }
    // The edition's own kbase leads whenever it has one.
    const int edition = VokKalvo::instance()->kbiid();
    if (edition != 0) {
        // Removing first keeps the id from appearing twice. If it was not in the list, it is added
        // all the same.
        order.removeAll(edition);
        order.prepend(edition);
    }
    return std::vector<int>(order.begin(), order.end());
}

// A kbiid of 0 asks for a review across kbases. In the simplified edition the argument is replaced
// by the current book's kbase before that is tested.
void MainWindow::onReviewKbase(int kbiid)
{
    LearnSheet* sheet = learnSheet();
    makeRoom(LearnWidth, LearnHeight);
    showSheet(sheet);
    // The simplified edition has one book: its review is that book's.
    QString bookId;
    if (AppPref::instance()->isSimplifiedApp()) {
        bookId = AppPref::instance()->currentBookId();
        kbiid = VokBooks::instance()->bookById(bookId).kbiid;
    }
    // The controller must have its kbases before start() below begins the session.
    if (kbiid == 0)
        sheet->controller()->setKbaseIds(reviewKbaseOrder());
    const int due = m_taskPanel ? m_taskPanel->dueCount(kbiid) : 0;
    sheet->start(1, bookId, kbiid, -100, 0, due);
}

// ---- Books and items ----

void MainWindow::onShowKrecord(const QString& bookId)
{
    // The pack is checked in this short form only; the four-argument form opens the page without
    // asking.
    if (!checkBookPack(bookId, 0))
        return;
    onShowKrecord(bookId, 0, -100, 0);
}

void MainWindow::onShowStatBar(const QString& bookId)
{
    onShowKrecord(bookId);
}

void MainWindow::onShowKrecord(const QString& bookId, int kbiid, int rank, int count)
{
    KrecordSheet* sheet = krecordSheet();
    // The page is kept and used again, so it is filled for the new book before it is shown;
    // otherwise the previous content would appear first.
    sheet->start(bookId, kbiid, rank, count);
    showSheet(sheet);
}

void MainWindow::onEnterDetailSheet(const QString& bookId, int kbiid, int rank, const QModelIndex& index)
{
    DetailKrecordSheet* sheet = detailKrecordSheet();
    sheet->showForModel(bookId, kbiid, rank, index);
    showSheet(sheet);
}

void MainWindow::onEnterDetailSheet(const QString& bookId, int krecordId)
{
    DetailKrecordSheet* sheet = detailKrecordSheet();
    sheet->showForBook(bookId, krecordId);
    showSheet(sheet);
}

void MainWindow::onChangeBook()
{
    // Opened from the tool bar the list browses; from anywhere else it is
    // there to choose the current book.
    VokBookListSheet::setBrowseMode(sentByToolBar(sender()));
    if (!m_bookListSheet)
        m_bookListSheet = createBookListSheet(QString(), 0);
    // Done at each opening, not just after the list is made, since the same page is reused.
    m_bookListSheet->restoreView();
    showSheet(m_bookListSheet);
}

void MainWindow::onShowChildBook(const QString& bookId)
{
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // Picking a book takes all three: the list is there to choose, the id is known, and the book
    // has no books below it. In browse mode, or for a book with sub-books, a child list opens
    // further down.
    if (!VokBookListSheet::isBrowseMode() && !book._id.isEmpty() && !VokAbstractModel::hasSubBooks(book.type)) {
        AppPref::instance()->setCurrentBookId(book._id);
        // Every list above the page the user came from closes.
        VokSheetManager* stack = VokSheetManager::instance();
        VokSheet* below = nullptr;
        // Index 0 is the top of the stack. With a child list on the main list on the learn page,
        // the search passes both lists and stops at the learn page, which then comes back to the
        // front.
        for (int i = 0; i < stack->count() && !below; ++i) {
            VokSheet* sheet = stack->at(i);
            if (!qobject_cast<VokBookListSheet*>(sheet) && !qobject_cast<BookAppSheet*>(sheet))
                below = sheet;
        }
        if (below) {
            stack->popTo(below);
        } else {
            // Only lists and book app pages are open, so all are closed from the top. A page that
            // is still on top after closeSheet() has not left the stack; the loop ends there, as
            // it would otherwise never finish.
            while (stack->count() > 0) {
                VokSheet* top = stack->at(0);
                top->closeSheet();
                if (stack->count() > 0 && stack->at(0) == top)
                    break;
            }
        }
        // Must precede onLearn() below, which in choosing mode would show the book's items instead
        // of starting to learn.
        VokBookListSheet::setBrowseMode(true);
        if (m_selectBookForLearn) {
            m_selectBookForLearn = false;
            onLearn();
        }
        return;
    }
    VokBookListSheet* children = createBookListSheet(bookId, 1);
    children->restoreView();
    showSheet(children);
}

void MainWindow::onEnterAppShortCut(const QVector<QString>& ids, const QString& name)
{
    if (ids.isEmpty())
        return;
    // From the home page a shortcut browses; from a list or the book apps
    // page it keeps that page's mode.
    QObject* from = sender();
    if (!qobject_cast<VokBookListSheet*>(from) && !qobject_cast<BookAppSheet*>(from))
        VokBookListSheet::setBrowseMode(true);
    // Several ids get a list of their own, made with an empty book id and filled by setBookIds().
    // A single id skips the list and opens directly.
    if (ids.size() > 1) {
        VokBookListSheet* list = createBookListSheet(QString(), VokBookListSheet::BareView);
        list->setBookIds(ids, name);
        showSheet(list);
        return;
    }
    const VokBook book = VokBooks::instance()->bookById(ids.first());
    // When browsing, a learnable book goes straight to its items, which includes the pack check.
    // In choosing mode it goes to onShowChildBook(), which can make it the current book.
    if (VokAbstractModel::isLearnable(book.type) && VokBookListSheet::isBrowseMode())
        onShowKrecord(ids.first());
    else
        onShowChildBook(ids.first());
}

void MainWindow::onEnterSubApp(const QModelIndex& index)
{
    BookAppSheet* sheet = bookAppSheet();
    sheet->onEnterApp(index);
    showSheet(sheet);
}

void MainWindow::onBookNotExist(const QString& bookId)
{
    const QString text = bookId.isEmpty()
                             ? tr("The book need download from server")
                             : tr("The book %1 need download from server")
                                   .arg(VokBooks::instance()->bookById(bookId).displayName());
    TovMessageBox::information(text, QString(), true);
}

// The sender is tested for null before it is compared. A direct call made while no learn page
// exists would otherwise compare null with null and be taken for one from a learning session.
void MainWindow::onReadBook(const QString& bookId)
{
    if (!m_bookTextSheet) {
        m_bookTextSheet = new BookTextSheet(centralWidget());
        adoptSheet(m_bookTextSheet);
    }
    // Over a learning session the page leads only back to it.
    m_bookTextSheet->showBook(bookId, sender() && sender() == m_learnSheet);
    showSheet(m_bookTextSheet);
}

void MainWindow::onEnterPack(int packId)
{
    VokPackDetailSheet* page = packDetailSheet();
    page->setPack(packId);
    showSheet(page);
}

// ---- Other pages ----

void MainWindow::doShowTrendDialog()
{
    VokTrendPatternSheet* sheet = trendSheet();
    showSheet(sheet);
    // Read anew at each opening, so the reused page follows the kbase now selected in the info
    // panel.
    sheet->setKbase(statKbaseId());
}

void MainWindow::onMoreSoftware()
{
    // The title is looked up in the settingSheet translation context; tr() would search the
    // window's own and not find that entry.
    onLoadUrl(QStringLiteral("software"), QCoreApplication::translate("settingSheet", "More software"));
}

void MainWindow::onDoProductUpdate()
{
    on_helpCheckUpdate();
}
