/*
 * Shows books and packs in one of three shapes set by the constructor: a root sheet with view
 * buttons, the sub-books of one book, or a bare sheet filled by setBookIds. On a root sheet a
 * click or restoreView leads to onChangeView, which builds the view's frame on first use and hands
 * it to showFrame. The layout holds the button bar, if there is one, and at most one frame after
 * it; frames swapped out are kept hidden. The sheets share g_browseMode, which is false while a
 * book is being chosen.
 */
#include "vokbooklistsheet.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "bookappview.h"
#include "vokbooklistview.h"
#include "vokbooks.h"
#include "vokpackview.h"
#include "vokkbases.h"
#include "voksheetmanager.h"
#include "vokusers.h"

namespace {
// Once false, it turns true again when the notebook is chosen in onChangeView, when Back leaves
// the last list of the run, or through setBrowseMode.
bool g_browseMode = true;

struct ViewButton
{
    const char* objectName;
    const char* title;
};

// By view number: the button and the page title of each view.
const ViewButton ViewButtons[] = {
    {"bookapps", QT_TRANSLATE_NOOP("VokBookListSheet", "Bookapp List")},
    {"allbooks", QT_TRANSLATE_NOOP("VokBookListSheet", "All Books")},
    {"usedbooks", QT_TRANSLATE_NOOP("VokBookListSheet", "Used Books")},
    {"favbooks", QT_TRANSLATE_NOOP("VokBookListSheet", "Favorite Books")},
    {"notebook", QT_TRANSLATE_NOOP("VokBookListSheet", "Notebook")},
    {"allpacks", QT_TRANSLATE_NOOP("VokBookListSheet", "Packs")},
};

const char* buttonFrameName(int view)
{
    if (view == VokBookListSheet::BookAppsView)
        return "firstBtnFrame";
    return view == VokBookListSheet::PacksView ? "lastBtnFrame" : "midBtnFrame";
}

QFrame* bareFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}
} // namespace

// m_layout must exist before buildButtons and the frames use it. A root sheet has nothing under
// its buttons until restoreView or a click picks a view, and a bare one stays empty until
// setBookIds.
VokBookListSheet::VokBookListSheet(QWidget* parent, const QString& parentBookId, int view)
    : VokSheet(parent)
    , m_view(view)
    , m_parentBookId(parentBookId)
{
    QFrame* listFrame = bareFrame(this, "bookListFrame");
    m_layout = new QVBoxLayout(listFrame);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (view != BareView) {
        if (parentBookId.isEmpty()) {
            buildButtons();
        } else {
            buildBookFrame();
            m_bookList->load(view, 0);
            setTitle(VokBooks::instance()->bookById(parentBookId).displayName());
            m_layout->addWidget(m_bookFrame);
        }
    }
    addCenterWidget(listFrame);
    setToolbarVisible(false);
}

bool VokBookListSheet::isBrowseMode()
{
    return g_browseMode;
}

void VokBookListSheet::setBrowseMode(bool browse)
{
    g_browseMode = browse;
}

// The view is remembered per user: for the user id u1 the key is u1/booklist_filter.
QString VokBookListSheet::filterKey()
{
    return QStringLiteral("%1/booklist_filter").arg(AppPref::instance()->currentUserId());
}

void VokBookListSheet::buildButtons()
{
    QFrame* bar = bareFrame(this, "booklistButtons");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    m_buttons = new QButtonGroup(this);
    // The view number is both the index into ViewButtons and the button's id in the group, so the
    // table must keep the order of the view numbers. idClicked then hands the number straight to
    // onChangeView.
    for (int view = BookAppsView; view <= PacksView; ++view) {
        QFrame* cell = bareFrame(bar, buttonFrameName(view));
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(0);
        auto* button = new QToolButton(cell);
        button->setObjectName(QLatin1String(ViewButtons[view].objectName));
        button->setToolTip(tr(ViewButtons[view].title));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        cellLayout->addWidget(button);
        barLayout->addWidget(cell);
        m_buttons->addButton(button, view);
    }
    // The buttons stay together as one group at the left.
    barLayout->addStretch();
    connect(m_buttons, &QButtonGroup::idClicked, this, &VokBookListSheet::onChangeView);
    m_layout->addWidget(bar);
}

// Signals are passed on as signals, so the owner connects to the sheet alone, whether the book
// list or the notebook list was used.
void VokBookListSheet::forwardListSignals(VokBookListView* view)
{
    connect(view, &VokBookListView::learn, this, &VokBookListSheet::learn);
    connect(view, &VokBookListView::play, this, &VokBookListSheet::play);
    connect(view, &VokBookListView::enterBook, this, &VokBookListSheet::enterBook);
    connect(view, &VokBookListView::showChildBooks, this, &VokBookListSheet::showChildBooks);
    connect(view, &VokBookListView::enterPack, this, &VokBookListSheet::enterPack);
    connect(view, &VokBookListView::favoriteChanged, this, &VokBookListSheet::favoriteChanged);
    connect(view, &VokBookListView::readBook, this, &VokBookListSheet::readBook);
    connect(view, &VokBookListView::rankClicked, this, &VokBookListSheet::rankClicked);
}

void VokBookListSheet::buildBookFrame()
{
    if (m_bookFrame)
        return;
    m_bookFrame = bareFrame(this, "bookFrame");
    auto* layout = new QHBoxLayout(m_bookFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only a root sheet filters by kbase. The others leave m_kbaseList null, and currentKbase then
    // answers 0.
    if (m_parentBookId.isEmpty() && m_view != BareView) {
        m_kbaseList = new QListWidget(m_bookFrame);
        m_kbaseList->setObjectName(QStringLiteral("bookGroupList"));
        m_kbaseList->setFocusPolicy(Qt::NoFocus);
        fillKbaseList();
        // itemClicked comes from the user's click and not from setCurrentRow, so refilling the
        // list does not reload the books.
        connect(m_kbaseList, &QListWidget::itemClicked, this, &VokBookListSheet::onKbaseChanged);
        // Kbases that a sync brought join the list.
        connect(VokKbases::instance(), &VokKbases::catalogueChanged, this, &VokBookListSheet::fillKbaseList);
        layout->addWidget(m_kbaseList);
    }
    m_bookList = new VokBookListView(m_parentBookId, m_bookFrame);
    if (!m_kbaseList)
        m_bookList->setObjectName(QStringLiteral("subBookList"));
    forwardListSignals(m_bookList);
    layout->addWidget(m_bookList, 1);
}

void VokBookListSheet::buildBookAppFrame()
{
    if (m_bookAppFrame)
        return;
    m_bookAppFrame = bareFrame(this, "bookAppFrame");
    auto* layout = new QHBoxLayout(m_bookAppFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bookApps = new BookAppView(m_bookAppFrame);
    layout->addWidget(m_bookApps);
    // The main window opens what a click on the grid asks for.
    connect(m_bookApps, &BookAppView::enterSubApp, this, &VokBookListSheet::enterSubApp);
    connect(m_bookApps, &BookAppView::enterAppShortCut, this, &VokBookListSheet::enterAppShortCut);
    connect(m_bookApps, &BookAppView::learnBook, this, &VokBookListSheet::learnBook);
    connect(m_bookApps, &BookAppView::bookNotExist, this, &VokBookListSheet::bookNotExist);
}

void VokBookListSheet::buildPackFrame()
{
    if (m_packFrame)
        return;
    m_packFrame = bareFrame(this, "packFrame");
    auto* layout = new QHBoxLayout(m_packFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_packGroupList = new QListWidget(m_packFrame);
    m_packGroupList->setObjectName(QStringLiteral("bookGroupList"));
    m_packGroupList->setFocusPolicy(Qt::NoFocus);
    auto* downloaded = new QListWidgetItem(tr("Downloaded packs"), m_packGroupList);
    // This number names the group. It is passed to VokPackView::start, and onPackCountChanged
    // knows the item by it, since the text changes.
    downloaded->setData(Qt::UserRole, 0);
    auto* undownloaded = new QListWidgetItem(tr("UnDownloaded packs"), m_packGroupList);
    undownloaded->setData(Qt::UserRole, 1);
    m_packGroupList->setCurrentRow(0);
    connect(m_packGroupList, &QListWidget::itemClicked, this, &VokBookListSheet::onPackGroupChanged);
    layout->addWidget(m_packGroupList);
    m_packView = new VokPackView(m_packFrame);
    m_packView->setObjectName(QStringLiteral("packView"));
    connect(m_packView, &VokPackView::enterPack, this, &VokBookListSheet::enterPack);
    connect(m_packView, &VokPackView::countChanged, this, &VokBookListSheet::onPackCountChanged);
    layout->addWidget(m_packView, 1);
    // Started after the connections, so that counts reported during the start reach
    // onPackCountChanged. Later visits to this view do not start it again.
    m_packView->start(m_packGroupList->currentItem()->data(Qt::UserRole).toInt());
}

void VokBookListSheet::buildNotebookView()
{
    const QString notebookId = VokUsers::instance()->currentNotebookId();
    if (!m_notebookList) {
        m_notebookList = new VokBookListView(notebookId, this);
        forwardListSignals(m_notebookList);
    } else {
        // The current user may have another notebook than when the list was made, so the id is set
        // again.
        m_notebookList->setParentBook(notebookId);
    }
}

QWidget* VokBookListSheet::shownFrame() const
{
    const int first = m_buttons ? 1 : 0;
    // With a button bar and no frame yet the count is 1, and the answer is null.
    if (m_layout->count() <= first)
        return nullptr;
    return m_layout->itemAt(m_layout->count() - 1)->widget();
}

void VokBookListSheet::showFrame(QWidget* frame)
{
    if (m_layout->indexOf(frame) < 0) {
        const int position = m_buttons ? 1 : 0;
        if (m_layout->count() > position) {
            QLayoutItem* item = m_layout->takeAt(position);
            // takeAt removes the widget from the layout but not from the screen; without hide it
            // would stay there beside the new frame.
            if (item->widget())
                item->widget()->hide();
            // Frees only the layout item. The widget still belongs to its parent and can be put
            // back later.
            delete item;
        }
        m_layout->addWidget(frame);
    }
    frame->show();
}

void VokBookListSheet::fillKbaseList()
{
    // Read before clear, which deletes the items and the choice with them.
    const int chosen = currentKbase();
    m_kbaseList->clear();
    auto* all = new QListWidgetItem(tr("All Books"), m_kbaseList);
    all->setData(Qt::UserRole, 0);
    int row = 0;
    for (const VokKbase& kbase : VokKbases::instance()->kbases()) {
        auto* item = new QListWidgetItem(kbase.name, m_kbaseList);
        item->setData(Qt::UserRole, kbase.iid);
        // The item just added is the last one: with kbases 3 and 7 after All Books, a chosen 7
        // gives row 2. A kbase that is gone leaves row 0.
        if (kbase.iid == chosen)
            row = m_kbaseList->count() - 1;
    }
    m_kbaseList->setCurrentRow(row);
}

int VokBookListSheet::currentKbase() const
{
    const QListWidgetItem* item = m_kbaseList ? m_kbaseList->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool VokBookListSheet::hasNotebook()
{
    return !VokUsers::instance()->currentNotebookId().isEmpty();
}

void VokBookListSheet::updateNotebookButton()
{
    QAbstractButton* button = m_buttons ? m_buttons->button(NotebookView) : nullptr;
    if (!button)
        return;
    // The visitor has no notebook: nothing to list, nothing to choose.
    const bool has = hasNotebook();
    button->setEnabled(has);
    // onChangeView takes the page title from this tooltip, so restoreView updates the button
    // first.
    button->setToolTip(has ? tr(ViewButtons[NotebookView].title) : tr("Notebook (for accounts only)"));
}

void VokBookListSheet::onChangeView(int view)
{
    // Without a notebook the view would list the library's root and the
    // choice would empty the current book.
    if (view == NotebookView && !hasNotebook())
        return;
    // A number from BareView up does not change m_view, so the current view is simply loaded
    // again.
    if (view < BareView) {
        m_view = view;
        AppPref::instance()->setValue(filterKey(), view);
        // While choosing, the notebook is itself the choice: it becomes the current book and the
        // sheet closes instead of listing it. Choose mode ends here even if slotBackButtonClicked
        // left it on.
        if (!g_browseMode && view == NotebookView) {
            AppPref::instance()->setCurrentBookId(VokUsers::instance()->currentNotebookId());
            slotBackButtonClicked();
            g_browseMode = true;
            return;
        }
        // restoreView comes here without a click, so the button has to be checked by code;
        // setChecked does not emit idClicked and so does not lead back here.
        if (m_buttons && m_buttons->button(view)) {
            m_buttons->button(view)->setChecked(true);
            setTitle(m_buttons->button(view)->toolTip());
        }
    }
    switch (m_view) {
    case BookAppsView:
        buildBookAppFrame();
        m_bookApps->enter(QModelIndex());
        showFrame(m_bookAppFrame);
        break;
    case AllBooksView:
    case UsedBooksView:
    case FavoriteBooksView:
        // These three views share one frame and one list, so the kbase chosen in one of them stays
        // in force in the others.
        buildBookFrame();
        m_bookList->load(m_view, currentKbase());
        showFrame(m_bookFrame);
        break;
    case NotebookView:
        buildNotebookView();
        m_notebookList->load(1, 0);
        showFrame(m_notebookList);
        break;
    case PacksView:
        buildPackFrame();
        showFrame(m_packFrame);
        break;
    default:
        break;
    }
}

void VokBookListSheet::restoreView()
{
    if (!m_parentBookId.isEmpty()) {
        if (m_bookList)
            m_bookList->load(1, 0);
        return;
    }
    updateNotebookButton();
    int view = AppPref::instance()->value(filterKey(), 0).toInt();
    if (view < BookAppsView || view > PacksView)
        view = BookAppsView;
    // In choose mode onChangeView would take the notebook as the choice and close the sheet at
    // once; without a notebook it would return with no frame shown. The fallback is saved there as
    // the user's view.
    if ((!g_browseMode || !hasNotebook()) && view == NotebookView)
        view = BookAppsView;
    m_view = view;
    onChangeView(view);
}

void VokBookListSheet::setBookIds(const QVector<QString>& ids, const QString& title)
{
    buildBookFrame();
    QVector<VokBook> books;
    for (const QString& id : ids) {
        const VokBook book = VokBooks::instance()->bookById(id);
        // Ids whose book comes back with an empty _id are dropped, and so are books with a pkiid
        // of 0 or less. The rest keep the order of ids.
        if (!book._id.isEmpty() && book.pkiid > 0)
            books.append(book);
    }
    m_bookList->setBooks(books);
    showFrame(m_bookFrame);
    setTitle(title);
}

void VokBookListSheet::refreshNotebook()
{
    updateNotebookButton();
    // A notebook list that was never opened is not made here; buildNotebookView gives it the
    // current id later.
    if (m_notebookList)
        m_notebookList->setParentBook(VokUsers::instance()->currentNotebookId());
}

void VokBookListSheet::onRefreshFavorite()
{
    // The list is only marked, not loaded, and only when it is a root list showing the favourites.
    if (m_bookList && m_bookList->parentBookId().isEmpty() && m_view == FavoriteBooksView)
        m_bookList->setProperty("favChanged", true);
}

void VokBookListSheet::onRankChanged()
{
}

void VokBookListSheet::onKbaseChanged(QListWidgetItem* item)
{
    // The kbase narrows the view that is open, so m_view goes along with it.
    if (item && m_bookList)
        m_bookList->load(m_view, item->data(Qt::UserRole).toInt());
}

void VokBookListSheet::onPackGroupChanged(QListWidgetItem* item)
{
    if (item && m_packView)
        m_packView->start(item->data(Qt::UserRole).toInt());
}

void VokBookListSheet::onPackCountChanged(int downloaded, int undownloaded)
{
    if (!m_packGroupList)
        return;
    for (int row = 0; row < m_packGroupList->count(); ++row) {
        QListWidgetItem* item = m_packGroupList->item(row);
        // With 3 downloaded and 12 not, the items read "Downloaded packs(3)" and "UnDownloaded
        // packs(12)".
        const bool first = item->data(Qt::UserRole).toInt() == 0;
        const QString title = first ? tr("Downloaded packs") : tr("UnDownloaded packs");
        item->setText(QStringLiteral("%1(%2)").arg(title).arg(first ? downloaded : undownloaded));
    }
}

void VokBookListSheet::slotBackButtonClicked()
{
    if (!g_browseMode) {
        // Leaving the last list of the choosing run ends choose mode.
        VokSheetManager* manager = VokSheetManager::instance();
        VokBookListSheet* last = nullptr;
        for (int i = 0; i < manager->count(); ++i) {
            // Only the unbroken run of book lists from index 0 counts. With lists at 0 and 1 and
            // another sheet at 2, last is sheet 1, and Back on sheet 0 keeps choose mode. If sheet
            // 0 is no book list, last stays null.
            auto* sheet = qobject_cast<VokBookListSheet*>(manager->at(i));
            if (!sheet)
                break;
            last = sheet;
        }
        if (last == this)
            g_browseMode = true;
    }
    userHide();
}
