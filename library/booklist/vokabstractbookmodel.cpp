/*
 * Keeps a flat list of book records in m_rows beside m_facts, which holds what had to be asked of
 * the pack service and the catalogue for the same row, and answers the views from these two.
 * replaceRows() empties both inside a reset and appendRows() fills them together, so a row number
 * is valid in both. Pack signals first renew the facts and then change the stored packState; the
 * dataChanged that follows makes the views ask packState() again. The mark column exists only once
 * a loaded row has sub-books.
 */
#include "vokabstractbookmodel.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSize>

#include "apppref.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokbookpackservice.h"
#include "vokbooks.h"
#include "vokdatasynccontroller.h"
#include "vokskinfilecache.h"
#include "vokutils.h"

namespace {
QString typeImageName(int type)
{
    switch (type) {
    case VokAbstractModel::CollectionBook:
        return QStringLiteral("booktype_collection.png");
    case VokAbstractModel::ChapterBook:
        return QStringLiteral("booktype_has_chapter.png");
    case VokAbstractModel::ChapterOfBook:
        return QStringLiteral("booktype_chapter.png");
    case VokAbstractModel::NormalBook:
        return QStringLiteral("booktype_normal.png");
    default:
        return QStringLiteral("booktype_other.png");
    }
}

// The type pictures of the current skin, read once per file.
QImage typeImage(int type)
{
    // Keyed by the resolved file path, so a skin with its own picture gets an entry of its own. A
    // file that fails to load is kept as a null image and not tried again. The table has no lock,
    // so calls must stay on one thread.
    static QHash<QString, QImage> images;
    QString path = VokSkinFileCache::instance()->filePath(typeImageName(type));
    if (path.isEmpty())
        return QImage();
    auto it = images.constFind(path);
    if (it != images.constEnd())
        return it.value();
    // A relative skin path is resolved against the application's directory, not the working
    // directory, which may differ.
    const QString file = QFileInfo(path).isRelative() ? Vok::applicationDir() + "/" + path : path;
    return images.insert(path, QImage(file)).value();
}

// Without a current skin the level is 3, which rowHeight() answers with its default of 60.
int currentFontSizeLevel()
{
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    return skin ? skin->fontSizeLevel() : 3;
}

// A book may name its pack in pkiid, in the pkiids list or in both; one match is enough. Both pack
// updates below use this test, so they touch the same rows.
bool belongsToPack(const VokBook& book, int packId)
{
    return book.pkiid == packId || book.pkiids.contains(packId);
}
} // namespace

VokAbstractBookModel::VokAbstractBookModel()
{
    // The level is kept in a member so that data() needs no skin lookup for each size hint; the
    // two connections below renew it.
    m_fontSizeLevel = currentFontSizeLevel();
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::fontSizeChanged, this,
            [this] { m_fontSizeLevel = currentFontSizeLevel(); });
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged, this,
            [this] { m_fontSizeLevel = currentFontSizeLevel(); });
    // This covers later changes only; the first mark is set by appendRows() when rows arrive.
    connect(AppPref::instance(), &AppPref::currentBookChanged, this, &VokAbstractBookModel::onCurrentBookChanged);
    // The rows follow every download of their packs, whichever page started it.
    VokDataSyncController* sync = VokDataSyncController::instance();
    connect(sync, &VokDataSyncController::packDownloadSyncStarted, this, &VokAbstractBookModel::onSyncPackStarted);
    connect(sync, &VokDataSyncController::packDownloadSyncFinished, this, &VokAbstractBookModel::onSyncPackFinished);
    connect(sync, &VokDataSyncController::packDownloadSyncCanceled, this, &VokAbstractBookModel::onSyncPackCanceled);
    connect(sync, &VokDataSyncController::packDonwloadProgress, this, &VokAbstractBookModel::onSyncPackProgress);
    connect(VokBooks::instance(), &VokBooks::booksChanged, this, &VokAbstractBookModel::onBookChangedInCatalogue);
}

QModelIndex VokAbstractBookModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || !hasIndex(row, column, parent))
        return QModelIndex();
    // The internal id is the row: never negative, which tells the delegate
    // that the index is a book (the pack tree marks its kbase rows negative).
    return createIndex(row, column, quintptr(row));
}

QModelIndex VokAbstractBookModel::parent(const QModelIndex& /*child*/) const
{
    return QModelIndex();
}

int VokAbstractBookModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int VokAbstractBookModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The second column holds the arrows and the current-book mark. A list without sub-book rows
    // has one column, so index(row, MarkColumn) is invalid there and callers have to check it.
    return m_hasSubBookRows ? 2 : 1;
}

bool VokAbstractBookModel::hasChildren(const QModelIndex& parent) const
{
    // A flat list: only the root has rows.
    return !parent.isValid();
}

bool VokAbstractBookModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_canFetch;
}

// Higher levels give lower rows: 76 for level 1, 68 for 2, 60 for 3 and 54 for 4 and 5. Other
// values fall back to 60.
int VokAbstractBookModel::rowHeight(int fontSizeLevel)
{
    switch (fontSizeLevel) {
    case 1:
        return 76;
    case 2:
        return 68;
    case 4:
    case 5:
        return 54;
    default:
        return 60;
    }
}

QVariant VokAbstractBookModel::data(const QModelIndex& index, int role) const
{
    // Index rows are checked against the current size because a view may still hold an index from
    // before a reset.
    if (!index.isValid() || index.parent().isValid() || index.row() >= m_rows.size())
        return QVariant();
    const VokBook& book = m_rows.at(index.row());
    const int column = index.column();
    // These roles are answered for both columns, so the type and id can be read from the mark cell
    // too. The roles of the second switch belong to the name column alone.
    switch (role) {
    case BookTypeRole:
        return book.type;
    case BookIdRole:
        return book._id;
    case IconNameRole:
        return column == MarkColumn ? iconName(book) : QVariant();
    case Qt::SizeHintRole:
        // Each column leaves the dimension it does not decide at 0: the mark column gives a width
        // of 30, the name column the row height.
        if (column == MarkColumn)
            return QSize(MarkColumnWidth, 0);
        return QSize(0, rowHeight(m_fontSizeLevel));
    default:
        break;
    }
    if (column != NameColumn)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_fullNames ? book.displayName() : book.name;
    case Qt::DecorationRole:
        return typeImage(book.type);
    case BookTooltipRole:
        return m_facts.at(index.row()).toolTip;
    // This is the raw stored value, including ProgressFinished and ProgressCanceled; PackStateRole
    // gives the value translated for drawing.
    case BookProgressRole:
        return book.packState;
    case PackStateRole:
        return packState(index.row());
    default:
        return QVariant();
    }
}

QVariant VokAbstractBookModel::iconName(const VokBook& book) const
{
    // The arrow wins over the mark: a current book that has sub-books shows the arrow.
    if (hasSubBooks(book.type))
        return QStringLiteral("booklist_arrow");
    if (!book._id.isEmpty() && book._id == m_currentBookId)
        return QStringLiteral("checkbox_current_book");
    return QVariant();
}

// Decides in order: a running percent, then no installed pack, then an up-to-date pack, then an
// outdated one. With packState 40 the answer is 40 whatever the facts say. With packState -3 the
// facts decide: an invalid QVariant when firstAvailablePack is set, so that no icon is drawn, else
// PackOutdated.
QVariant VokAbstractBookModel::packState(int row) const
{
    const VokBook& book = m_rows.at(row);
    if (book.packState > 0)
        return book.packState;
    const RowFacts& facts = m_facts.at(row);
    // RowFacts starts usablePackId at -2, the same number as PackOutdated. Here that number means
    // that readFacts() found no installed pack, so the answer is PackMissing and not PackOutdated.
    if (facts.usablePackId == 0 || facts.usablePackId == PackOutdated)
        return PackMissing;
    if (facts.firstAvailablePack != 0)
        return QVariant();
    return PackOutdated;
}

VokAbstractBookModel::RowFacts VokAbstractBookModel::readFacts(const VokBook& book) const
{
    const VokBookPackService* packs = VokBookPackService::instance();
    RowFacts facts;
    facts.toolTip = VokBooks::instance()->bookToolTip(book);
    // A negative pkiid is taken as usable without asking for a database. Otherwise the book's own
    // pack comes first and the pkiids list second: with pkiid 7 not installed and pkiids {7, 9},
    // an installed 9 becomes the usable pack.
    if (book.pkiid < 0 || packs->isInstalled(book.pkiid)) {
        facts.usablePackId = book.pkiid;
    } else {
        for (int packId : book.pkiids) {
            if (packId != 0 && packs->isInstalled(packId)) {
                facts.usablePackId = packId;
                break;
            }
        }
    }
    facts.firstAvailablePack = packs->firstAvailablePack(book.pkiids);
    return facts;
}

// Returns a reference into m_rows, or to a shared empty book for an invalid or outdated index.
// Callers must not keep it across a change of the rows.
const VokBook& VokAbstractBookModel::bookAt(const QModelIndex& index) const
{
    static const VokBook empty;
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return empty;
    return m_rows.at(index.row());
}

// A linear search that returns the first match, in the name column; callers that need the mark
// cell build it from the row.
QModelIndex VokAbstractBookModel::indexOfBook(const QString& bookId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row)._id == bookId)
            return index(row, NameColumn);
    }
    return QModelIndex();
}

bool VokAbstractBookModel::isBookIndex(const QModelIndex& index) const
{
    return index.isValid();
}

void VokAbstractBookModel::setBooks(const QVector<VokBook>& books)
{
    // Cleared before the reset, so that a view reacting to it does not ask for more rows.
    m_canFetch = false;
    replaceRows(books, true);
}

// Emptying and filling are two steps: the reset ends with no rows and one column, and appendRows()
// then announces the new rows itself. An empty list therefore leaves the model reset and empty.
void VokAbstractBookModel::replaceRows(QVector<VokBook> rows, bool fullNames)
{
    beginResetModel();
    m_rows.clear();
    m_facts.clear();
    m_hasSubBookRows = false;
    m_fullNames = fullNames;
    endResetModel();
    appendRows(rows);
}

void VokAbstractBookModel::appendRows(const QVector<VokBook>& rows)
{
    if (rows.isEmpty())
        return;
    // The facts are read before any begin call, so the slow lookups run while the model is still
    // consistent for its views.
    QVector<RowFacts> facts;
    facts.reserve(rows.size());
    bool subBooks = m_hasSubBookRows;
    for (const VokBook& book : rows) {
        facts.append(readFacts(book));
        subBooks = subBooks || hasSubBooks(book.type);
    }
    // Only the first row with sub-books adds the column; later ones arrive as plain inserts. Three
    // rows and two new ones without a new column are announced as rows 3 to 4, since the last row
    // is inclusive.
    const bool columnAdded = subBooks && !m_hasSubBookRows;
    // A new column changes the shape of every row: the views start over.
    if (columnAdded)
        beginResetModel();
    else
        beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + rows.size() - 1);
    // Both lists must grow between the begin and end calls, and by the same count, because data()
    // reads m_facts with the row of m_rows.
    m_rows += rows;
    m_facts += facts;
    m_hasSubBookRows = subBooks;
    if (columnAdded)
        endResetModel();
    else
        endInsertRows();
    markCurrentBook(AppPref::instance()->currentBookId());
}

void VokAbstractBookModel::markCurrentBook(const QString& bookId)
{
    // A book that is not in this list leaves the id empty, so no row compares equal to it in
    // iconName().
    m_currentBookId = indexOfBook(bookId).isValid() ? bookId : QString();
}

void VokAbstractBookModel::onCurrentBookChanged()
{
    if (!m_currentBookId.isEmpty()) {
        const QModelIndex old = indexOfBook(m_currentBookId);
        if (old.isValid()) {
            const QModelIndex mark = index(old.row(), MarkColumn);
            // Cleared before the signal: a view that reads the cell at once must already find the
            // old mark gone.
            m_currentBookId.clear();
            if (mark.isValid())
                emit dataChanged(mark, mark);
        }
    }
    markCurrentBook(AppPref::instance()->currentBookId());
    const QModelIndex current = indexOfBook(m_currentBookId);
    if (current.isValid() && columnCount() > MarkColumn) {
        const QModelIndex mark = index(current.row(), MarkColumn);
        emit dataChanged(mark, mark);
    }
}

template <typename Step>
void VokAbstractBookModel::updatePackRows(int packId, Step step)
{
    // Voice packs travel as negative ids; they leave the book rows alone.
    if (packId <= 0)
        return;
    // The size is read again on each pass and the book reference is not used after the signal,
    // since slots may run inside the emit.
    for (int row = 0; row < m_rows.size(); ++row) {
        VokBook& book = m_rows[row];
        if (!belongsToPack(book, packId))
            continue;
        const int before = book.packState;
        step(book.packState);
        // Only a real change is announced, so repeated progress signals with the same percent
        // cause no repaint.
        if (book.packState != before) {
            const QModelIndex changed = indexOfBook(book._id);
            emit dataChanged(changed, changed);
        }
    }
}

void VokAbstractBookModel::renewFactsOfPack(int packId)
{
    if (packId <= 0)
        return;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (belongsToPack(m_rows.at(row), packId))
            m_facts[row] = readFacts(m_rows.at(row));
    }
}

// The row keeps its icon until the first progress signal brings a percent above 0.
void VokAbstractBookModel::onSyncPackStarted(int /*packId*/)
{
}

// The facts must be renewed before the progress changes, because the change emits dataChanged and
// views then read both. Once the value is ProgressFinished, which is not above 0, packState() goes
// by the new facts.
void VokAbstractBookModel::onSyncPackFinished(int packId)
{
    // The pack is on disk now: its rows show the state read afresh.
    renewFactsOfPack(packId);
    updatePackRows(packId, [](int& progress) { progress = ProgressFinished; });
}

void VokAbstractBookModel::onSyncPackCanceled(int packId)
{
    renewFactsOfPack(packId);
    updatePackRows(packId, [](int& progress) {
        // A cancel that arrives after the finish leaves the finished value alone. Otherwise the
        // percent is replaced by a negative value, so the row goes back to its download or update
        // icon.
        if (progress != ProgressFinished)
            progress = ProgressCanceled;
    });
}

void VokAbstractBookModel::onSyncPackProgress(int packId, int percent)
{
    updatePackRows(packId, [percent](int& progress) {
        // The percent only rises: after 40, a late 35 is ignored. ProgressFinished and
        // ProgressCanceled are negative, so a new download starts counting from them again.
        if (progress < percent)
            progress = percent;
    });
}

void VokAbstractBookModel::onBookChangedInCatalogue(const QString& bookId)
{
    if (m_rows.isEmpty())
        return;
    for (int row = 0; row < m_rows.size(); ++row) {
        // An empty id stands for the whole catalogue and renews every row. Only the facts are read
        // again; the records in m_rows stay as loaded.
        if (bookId.isEmpty() || m_rows.at(row)._id == bookId)
            m_facts[row] = readFacts(m_rows.at(row));
    }
    emit dataChanged(index(0, NameColumn), index(m_rows.size() - 1, NameColumn));
}
