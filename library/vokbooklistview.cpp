/*
 * Builds a list of books as one of two layouts, chosen at construction: a bare tree when there is
 * no parent book, or a scrolling page with a header bar, a learn chart and, where the book has
 * sub-books, their tree. The tree, bar and chart pointers can therefore each be null, and code
 * that uses them tests first. Rows arrive through load() or setBooks(), and both end in refresh(),
 * which sizes the columns and selects the current book. A click passes from the viewport's event
 * filter, which notes the release point, to onItemClicked(), which tells button from row and emits
 * a request.
 */
#include "vokbooklistview.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "apppref.h"
#include "vokbookbarview.h"
#include "vokbookmodel.h"
#include "vokbooks.h"
#include "vokbooktreeview.h"
#include "vokchangebooksheetdelegate.h"
#include "vokclock.h"
#include "vokstatwidget.h"
#include "vokusers.h"

namespace {
// The last accepted click of any book list: the book and, once it was
// clicked twice, the time of that click.
QString g_lastClickedId;
qint64 g_lastClickMs = 0;
} // namespace

// The layout is fixed here by whether the id is empty; a later setParentBook() swaps the book but
// adds or removes no widgets. No rows are loaded yet: the owner has to call load() or setBooks().
VokBookListView::VokBookListView(const QString& parentBookId, QWidget* parent)
    : QFrame(parent)
    , m_parentBookId(parentBookId)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (parentBookId.isEmpty()) {
        buildTree(false);
        layout->addWidget(m_tree);
        return;
    }
    buildBookPage(parentBookId);
}

void VokBookListView::buildTree(bool fitRows)
{
    m_tree = new VokBookTreeView(fitRows, this);
    auto* delegate = new VokChangeBookSheetDelegate(m_tree);
    m_tree->setItemDelegate(delegate);
    m_tree->setRootIsDecorated(false);
    m_tree->header()->hide();
    // refresh() stretches column 0 and gives column 1 a fixed width; a stretched last section
    // would override that fixed width.
    m_tree->header()->setStretchLastSection(false);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setFocusPolicy(Qt::StrongFocus);
    m_tree->setIndentation(0);
    // Without tracking, Qt reports moves only while a button is held, and the tree's
    // mouseMoveEvent() could not pass plain hovering on to the delegate.
    m_tree->setMouseTracking(true);
    m_tree->setAutoScroll(false);
    // Every row of a list has the one height of the font size level.
    m_tree->setUniformRowHeights(true);
    // Qt runs the filter installed last first, so this one sees the release before the view
    // handles it and emits clicked.
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree, &QTreeView::clicked, this, &VokBookListView::onItemClicked);
    connect(m_tree, &QTreeView::expanded, this, &VokBookListView::onNodeExpanded);
    connect(m_tree, &QTreeView::collapsed, this, &VokBookListView::onNodeExpanded);
}

void VokBookListView::buildBookPage(const QString& bookId)
{
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // A book whose type may hold sub-books but holds none here shows no empty
    // list block, just as a plain book.
    const bool listsSubBooks = VokAbstractModel::hasSubBooks(book.type) && VokBooks::instance()->childBookCount(book) > 0;

    m_bar = new VokBookBarView(this);
    m_bar->setBook(bookId);
    connect(m_bar, &VokBookBarView::learn, this, &VokBookListView::learn);
    connect(m_bar, &VokBookBarView::play, this, &VokBookListView::onPlay);
    connect(m_bar, &VokBookBarView::read, this, &VokBookListView::onReadBook);
    connect(m_bar, &VokBookBarView::favoriteChanged, this, &VokBookListView::favoriteChanged);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The contents follow the width of the area. That matters because the horizontal scroll bar is
    // off, so nothing wider could be reached.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setStyleSheet(QStringLiteral("background-color:transparent"));
    auto* contents = new QFrame;
    contents->setObjectName(QStringLiteral("bookContents"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->setSpacing(0);
    contentsLayout->addWidget(m_bar);
    if (listsSubBooks) {
        auto* title = new QLabel(tr("Sub Book List"), contents);
        title->setObjectName(QStringLiteral("subBooksTitle"));
        contentsLayout->addWidget(title);
        buildTree(true);
        m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        contentsLayout->addWidget(m_tree);
    }
    auto* statFrame = new QFrame(contents);
    statFrame->setObjectName(QStringLiteral("statFrame"));
    auto* statLayout = new QVBoxLayout(statFrame);
    statLayout->setContentsMargins(0, 0, 0, 0);
    statLayout->setSpacing(0);
    auto* statTitle = new QLabel(tr("Learn Chart"), statFrame);
    statTitle->setObjectName(QStringLiteral("statTitle"));
    m_stat = new VokStatWidget(statFrame, false, true);
    // The chart counts the parent book's items, not its kbase's.
    m_stat->setKbaseMode(false);
    statLayout->addWidget(statTitle);
    statLayout->addWidget(m_stat, 100);
    contentsLayout->addWidget(statFrame);
    // Handed over only once its layout is filled, as QScrollArea expects. The area then owns the
    // contents, and with them the bar, the tree and the chart that the layouts have reparented.
    m_scrollArea->setWidget(contents);
    layout()->addWidget(m_scrollArea);

    connect(m_stat, &VokStatWidget::rankClicked, this, &VokBookListView::rankClicked);
    connect(m_stat, &VokStatWidget::learnedCountChanged, this, &VokBookListView::onLearnedCount);
    connect(m_bar, &VokBookBarView::syncPackFinished, m_stat, &VokStatWidget::onSyncEnded);
}

void VokBookListView::setKbaseFontSize(const QString& size)
{
    VokChangeBookSheetDelegate::setKbaseFontPixelSize(VokChangeBookSheetDelegate::pixelsOfStyleSize(size));
}

void VokBookListView::setDescFontSize(const QString& size)
{
    VokChangeBookSheetDelegate::setDescFontPixelSize(VokChangeBookSheetDelegate::pixelsOfStyleSize(size));
}

void VokBookListView::setBorderLineColor(const QColor& color)
{
    VokChangeBookSheetDelegate::setSeparatorColor(color);
}

void VokBookListView::setHoverColor(const QColor& color)
{
    VokChangeBookSheetDelegate::setSelectionColor(color);
}

int VokBookListView::leftMargin() const
{
    auto* delegate = m_tree ? qobject_cast<VokChangeBookSheetDelegate*>(m_tree->itemDelegate()) : nullptr;
    return delegate ? delegate->leftMargin() : VokChangeBookSheetDelegate::DefaultLeftMargin;
}

// Does nothing when there is no tree, as on the page of a book without sub-books; leftMargin()
// then reports the delegate's default.
void VokBookListView::setLeftMargin(int margin)
{
    auto* delegate = m_tree ? qobject_cast<VokChangeBookSheetDelegate*>(m_tree->itemDelegate()) : nullptr;
    if (delegate)
        delegate->setLeftMargin(margin);
}

// Keeps both arguments so that reloadFavorites() can repeat the same load. The model is created on
// the first call and reused afterwards, including one that setBooks() put in place.
void VokBookListView::load(int listType, int kbaseIid)
{
    m_listType = listType;
    m_kbaseIid = kbaseIid;
    if (m_tree) {
        if (!m_model) {
            // Made empty: setSource below loads the rows once.
            m_model = new VokBookModel(QString());
            m_model->setParent(this);
            m_tree->setModel(m_model);
        }
        m_model->setSource(m_parentBookId, kbaseIid, listType);
    }
    if (m_stat)
        m_stat->onBookStatChanged(m_parentBookId);
    refresh();
}

void VokBookListView::setBooks(const QVector<VokBook>& books)
{
    if (!m_tree)
        return;
    auto* model = new VokBookModel(QString());
    model->setParent(this);
    // Filled before the tree gets it, so a tree fitted to its rows works out its height from the
    // final row count.
    model->setBooks(books);
    m_tree->setModel(model);
    // The old model goes only after the tree has switched to the new one, and through the event
    // loop, so code still running on it can finish.
    if (m_model)
        m_model->deleteLater();
    m_model = model;
    refresh();
}

// Updates the bar and the chart at once, but the tree keeps its old rows until load() passes the
// new id to the model.
void VokBookListView::setParentBook(const QString& bookId)
{
    m_parentBookId = bookId;
    if (m_bar)
        m_bar->setBook(bookId);
    if (m_stat)
        m_stat->onBookStatChanged(bookId);
}

void VokBookListView::refresh()
{
    if (!m_tree || !m_model)
        return;
    QHeaderView* header = m_tree->header();
    // Header sections exist only once a model with columns is attached, so this cannot move to
    // buildTree().
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    if (m_model->columnCount() > 1) {
        header->setSectionResizeMode(1, QHeaderView::Fixed);
        header->resizeSection(1, VokAbstractBookModel::MarkColumnWidth);
    }
    // A hidden list takes the focus a little later, when it may be on screen. With this object as
    // the timer's context, the call is dropped if the list is destroyed first.
    if (isVisible())
        setFocus();
    else
        QTimer::singleShot(FocusDelayMs, this, [this] { setFocus(); });
    const QString current = AppPref::instance()->currentBookId();
    const QModelIndex row = current.isEmpty() ? QModelIndex() : m_model->indexOfBook(current);
    // When the current book is not in this list, the selection stays as it was; if no row is
    // current either, listeners are told so with an empty id.
    if (row.isValid())
        m_tree->setCurrentIndex(row);
    if (!m_tree->currentIndex().isValid())
        emit selectedBookChanged(QString(), false);
    m_tree->updateGeometry();
}

bool VokBookListView::eventFilter(QObject* watched, QEvent* event)
{
    // The clicked signal carries an index but no position, so the point is kept for the hit test
    // in onItemClicked(). The event is only observed and still goes on to the tree.
    if (m_tree && watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_releasePos = static_cast<QMouseEvent*>(event)->pos();
    return QFrame::eventFilter(watched, event);
}

bool VokBookListView::acceptClick(const QString& bookId) const
{
    if (bookId != g_lastClickedId) {
        g_lastClickedId = bookId;
        return true;
    }
    const qint64 now = VokClock::instance()->msecsSinceEpoch();
    if (now - g_lastClickMs < RepeatClickMs)
        return false;
    g_lastClickMs = now;
    return true;
}

void VokBookListView::onItemClicked(const QModelIndex& index)
{
    auto* delegate = m_tree ? qobject_cast<VokChangeBookSheetDelegate*>(m_tree->itemDelegate()) : nullptr;
    // A release inside the delegate's button area never opens the book. In column 0 it asks for
    // the pack of a book row or toggles another row; column 1 skips this test and acts as a click
    // on the row.
    if (delegate && delegate->hitRect().contains(m_releasePos) && index.column() != 1) {
        if (index.column() == 0) {
            if (m_model && m_model->isBookIndex(index))
                onDownload(index);
            else
                onExpandNode(index);
        }
        return;
    }
    if (!m_model || !m_model->isBookIndex(index))
        return;
    const QString bookId = index.data(VokAbstractModel::BookIdRole).toString();
    if (!acceptClick(bookId))
        return;
    if (VokAbstractModel::isLearnable(index.data(VokAbstractModel::BookTypeRole).toInt()))
        emit enterBook(bookId);
    else
        emit showChildBooks(bookId);
}

void VokBookListView::onDownload(const QModelIndex& index)
{
    if (!m_model || !m_model->isBookIndex(index))
        return;
    const VokBook book = VokBooks::instance()->bookById(index.data(VokAbstractModel::BookIdRole).toString());
    // Starts no download itself: it passes on the id of the book's pack for the owner to open.
    emit enterPack(book.pkiid);
}

void VokBookListView::onExpandNode(const QModelIndex& index)
{
    if (m_tree)
        m_tree->setExpanded(index, !m_tree->isExpanded(index));
}

void VokBookListView::onNodeExpanded(const QModelIndex& /*index*/)
{
    // Book rows have no children: nothing opens under them.
}

void VokBookListView::onReadBook()
{
    emit readBook(m_parentBookId);
}

void VokBookListView::onLearnedCount(int /*count*/)
{
    // The empty test keeps a missing parent id from matching the empty notebook id of a user
    // without one.
    if (m_bar && !m_parentBookId.isEmpty() && m_parentBookId == VokUsers::instance()->currentNotebookId())
        m_bar->updateInfoLine();
}

void VokBookListView::onPlay()
{
    const VokBook book = VokBooks::instance()->bookById(m_parentBookId);
    const int allRanks = -100;
    emit play(m_parentBookId, book.kbiid, allRanks, m_stat ? m_stat->count(allRanks) : 0);
}

void VokBookListView::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The flag is a dynamic property set from outside, so a hidden list puts off its reload until
    // it is shown. It is cleared first, and lists of another type then ignore the call.
    if (property("favChanged").toBool()) {
        setProperty("favChanged", false);
        reloadFavorites();
    }
}

void VokBookListView::reloadFavorites()
{
    if (m_listType != 3 || !m_tree)
        return;
    QString rememberedId;
    int rememberedRow = -1;
    const QModelIndex current = m_tree->currentIndex();
    if (current.isValid()) {
        rememberedRow = current.row();
        if (m_model && m_model->isBookIndex(current))
            rememberedId = current.data(VokAbstractModel::BookIdRole).toString();
    }
    // Reloading may move the selection to the current book through refresh(), which is why the old
    // position is read before and set again after.
    load(m_listType, m_kbaseIid);
    const int rows = m_model ? m_model->rowCount() : 0;
    QModelIndex target;
    if (rememberedId.isEmpty()) {
        // A row that is not a book is restored by position, limited to the last row: with row 4
        // remembered and 4 rows left, row 3 is chosen.
        if (rememberedRow >= 0 && rows > 0)
            target = m_model->index(qMin(rememberedRow, rows - 1), 0);
    } else {
        // A book is found again by id, since its row may have shifted. If it has left the list,
        // the first row is taken; in an empty list the target stays invalid and no row is current.
        target = m_model->indexOfBook(rememberedId);
        if (!target.isValid() && rows > 0)
            target = m_model->index(0, 0);
    }
    m_tree->setCurrentIndex(target);
}
