#include "vokkrecordmodel.h"

#include <algorithm>
#include <climits>

#include <QBrush>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QSize>
#include <QSqlDatabase>

#include "apppref.h"
#include "downloader.h"
#include "imagetrimmer.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokbooks.h"
#include "vokcontent.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "voklearnloader.h"
#include "vokmem.h"
#include "vokmemsave.h"
#include "vokmemstat.h"
#include "vokpackdatabases.h"
#include "vokpicturepaths.h"
#include "voksessioncontroller.h"
#include "vokusers.h"

namespace {

constexpr int DefaultFontLevel = 3;
constexpr int QtypeText = 0;
constexpr int QtypePicture = 1;
constexpr int QtypeRecite = 4;
constexpr int QtypeSentence = 6;
// The smallest level a mem row keeps when a rank is marked over it.
constexpr int LowestLevel = -1;
// VokMem::setLevel wrote nothing for this row, and nothing failed.
constexpr int NotWritten = -1;

// Row heights by question type (0, 1, 4, 6) and font level 1..5, and the
// extra line of a book name or a note time.
const int TextHeights[5] = {100, 90, 80, 76, 70};
const int PictureHeights[5] = {70, 70, 70, 70, 70};
const int ReciteHeights[5] = {30, 25, 20, 20, 20};
const int SentenceHeights[5] = {70, 60, 60, 54, 48};
const int ExtraLineHeights[5] = {24, 20, 20, 18, 10};

const int* heightsOf(int qtype)
{
    switch (qtype) {
    case QtypeText:
        return TextHeights;
    case QtypePicture:
        return PictureHeights;
    case QtypeSentence:
        return SentenceHeights;
    default:
        return ReciteHeights;
    }
}

int currentFontLevel()
{
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    return skin ? skin->fontSizeLevel() : DefaultFontLevel;
}

QString learnText(const char* text)
{
    return QCoreApplication::translate("LearnSheet", text);
}

// The key a row is listed under in the id list: its mem id in a kbase
// list, else its krecord id (the note's own id in a list of links).
int keyOfRow(const VokKrecord& row, bool byMemId, bool linked)
{
    if (byMemId)
        return row.mem.id;
    return linked && row.linkerId != 0 ? row.linkerId : row.id;
}

// Takes out of the window [first, first + count) of the id list the ids
// whose rows did not come back (a mem of an item not installed here), so
// that row i of the list stays the item of id i. Returns how many went.
int dropMissingIds(QVector<int>& ids, int first, int count, const QVector<VokKrecord>& rows, int from, bool byMemId,
                   bool linked)
{
    QSet<int> found;
    for (int i = from; i < rows.size(); ++i)
        found.insert(keyOfRow(rows.at(i), byMemId, linked));
    int dropped = 0;
    for (int i = qMin(first + count, int(ids.size())) - 1; i >= first; --i) {
        if (!found.contains(ids.at(i))) {
            ids.remove(i);
            ++dropped;
        }
    }
    return dropped;
}

// Position of every key of a window of the id list.
QHash<int, int> positions(const QVector<int>& ids, int first, int count)
{
    QHash<int, int> at;
    for (int i = first; i < first + count && i < ids.size(); ++i)
        at.insert(ids.at(i), i);
    return at;
}

// Puts rows into the order of a window of the id list.
void sortRows(QVector<VokKrecord>& rows, int from, const QVector<int>& ids, int first, int count, bool byMemId,
              bool linked)
{
    const QHash<int, int> at = positions(ids, first, count);
    const auto keyOf = [&at, byMemId, linked](const VokKrecord& row) {
        return at.value(keyOfRow(row, byMemId, linked), INT_MAX);
    };
    const auto before = [&keyOf](const VokKrecord& a, const VokKrecord& b) { return keyOf(a) < keyOf(b); };
    // Rows mostly come in list order already: nothing to move then.
    if (std::is_sorted(rows.cbegin() + from, rows.cend(), before))
        return;
    std::stable_sort(rows.begin() + from, rows.end(), before);
}

// Rows without notes1 show the kbase dictionary's text.
void fillDisplayTextsOf(QVector<VokKrecord>& rows, int from)
{
    VokKrecords::instance()->fillDictionaryNotes(rows, from);
}

} // namespace

VokKrecordModel::VokKrecordModel(QObject* parent)
    : QAbstractItemModel(parent)
{
    connect(VokKrecords::instance(), &VokKrecords::krecordChanged, this, &VokKrecordModel::onKrecordChanged);
    connect(VokMem::instance(), &VokMem::levelChanged, this, &VokKrecordModel::onLevelChanged);
    connect(VokMemSave::instance(), &VokMemSave::levelChanged, this, &VokKrecordModel::onLevelChanged);
    connect(ImageTrimmer::instance(), &ImageTrimmer::imageCropFinished, this, &VokKrecordModel::smallImageAvailable);
    connect(Downloader::instance(), &Downloader::downLoadFininshed, this, &VokKrecordModel::normalImageAvailable);
    connect(AppPref::instance(), &AppPref::currentUserChanged, this, &VokKrecordModel::reset);
}

VokKrecordModel::~VokKrecordModel() = default;

// ---- The item model ----

QModelIndex VokKrecordModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column, const_cast<VokKrecord*>(m_rows.constData() + row));
}

QModelIndex VokKrecordModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int VokKrecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int VokKrecordModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

Qt::ItemFlags VokKrecordModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant VokKrecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::SizeHintRole)
        return QSize(section == ItemColumn ? 250 : 36, 30);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NumberColumn:
        return QString();
    case ItemColumn:
        return tr("Question");
    case RankColumn:
        return tr("Answer");
    default:
        return QVariant();
    }
}

QVariant VokKrecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount || role > LayoutKindRole)
        return QVariant();
    const VokKrecord& row = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == NumberColumn)
            return index.row() + 1;
        return column == ItemColumn ? QVariant(mainText(row)) : QVariant();
    case Qt::ToolTipRole:
        return column == NumberColumn ? QVariant(index.row() + 1) : QVariant();
    case Qt::FontRole: {
        if (column != ItemColumn)
            return QVariant();
        QFont font = QGuiApplication::font();
        font.setUnderline(true);
        return font;
    }
    case Qt::TextAlignmentRole:
        return column == NumberColumn ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return column == ItemColumn ? QVariant(QBrush(Qt::blue)) : QVariant();
    case Qt::SizeHintRole:
        return QSize(0, rowHeight(row, currentFontLevel()));
    case RankRole:
        if (row.mem.id == 0)
            return QVariant();
        return VokKbases::instance()->rankOfLevel(kbaseOf(row), row.mem.level);
    case LevelRole:
        return row.mem.level;
    case PhoneticRole:
        return column == ItemColumn ? phonetic(row) : QVariant();
    case SecondTextRole:
        return row.qtype == QtypeSentence ? row.question : row.answer;
    case IdRole:
        return row._id;
    case CardTypeRole:
        return cardType(row);
    case ThumbnailRole:
        return thumbnail(row);
    case CheckedRole:
        return m_checked.contains(index.row()) ? QVariant(true) : QVariant();
    case BookLineRole:
        return bookLine(row);
    case AddTimeRole:
        return addTime(row);
    case RefIdRole:
        return row.ref_id;
    case QuestionRole:
        return row.question;
    case LayoutKindRole:
        return layoutKind(row);
    default:
        return QVariant();
    }
}

// ---- What a row shows ----

int VokKrecordModel::kbaseOf(const VokKrecord& row) const
{
    // Notebook and dictionary rows come from many kbases: the row knows its
    // own.
    return row.kbiid != 0 ? row.kbiid : m_kbiid;
}

int VokKrecordModel::cardType(const VokKrecord& row) const
{
    return VokKrecords::instance()->cardType(row);
}

bool VokKrecordModel::isTextKbase(const VokKrecord& row) const
{
    const int kind = VokKbases::instance()->kbaseKind(kbaseOf(row));
    return kind == 0 || kind == 1;
}

QString VokKrecordModel::mainText(const VokKrecord& row) const
{
    if (row.needsLinkedContent()) {
        if (VokSessionController::instance()->loginState() == VokSessionController::LocalData)
            return learnText(QT_TRANSLATE_NOOP("LearnSheet", "Need online to learn this krecord!"));
        return m_linkDataSynced ? learnText(QT_TRANSLATE_NOOP("LearnSheet", "Krecord error!"))
                                : learnText(QT_TRANSLATE_NOOP("LearnSheet", "Loading..."));
    }
    if (cardType(row) < 0)
        return learnText(QT_TRANSLATE_NOOP("LearnSheet", "Not support this question type!"));
    if (row.qtype == QtypeText && !row.question.contains(QLatin1String("[[audio")))
        return row.question;
    return row.answer;
}

QVariant VokKrecordModel::phonetic(const VokKrecord& row) const
{
    if (row.qtype != QtypeText || !isTextKbase(row))
        return QVariant();
    return row.notes1.isEmpty() ? QString() : QStringLiteral("[%1]").arg(row.notes1);
}

QVariant VokKrecordModel::bookLine(const VokKrecord& row) const
{
    if ((!m_notebook && !m_bookId.isEmpty()) || cardType(row) < 0)
        return QVariant();
    const VokBook book = VokBooks::instance()->bookById(row.bkid);
    if (book._id.isEmpty())
        return QVariant();
    if (book.authorNick.isEmpty())
        return book.displayName();
    return book.displayName() + QStringLiteral(" - ") + book.authorNick;
}

QVariant VokKrecordModel::addTime(const VokKrecord& row) const
{
    if (!m_notebook || cardType(row) < 0)
        return QVariant();
    const uint noteTime = row.noteTime();
    const QString date = QDateTime::fromSecsSinceEpoch(noteTime).toString(QStringLiteral("yyyy-MM-dd"));
    return tr("add time:%1 (%2)").arg(date, Vok::timeAgoText(noteTime, false, nullptr));
}

int VokKrecordModel::layoutKind(const VokKrecord& row) const
{
    int kind = 2;
    if (row.qtype == QtypeRecite)
        kind = 1;
    else if (row.qtype == QtypeText && isTextKbase(row))
        kind = 3;
    return m_bookId.isEmpty() ? kind + 1 : kind;
}

QString VokKrecordModel::noteKey(const VokKrecord& row)
{
    return row.link_id.isEmpty() ? row._id : row.link_id;
}

int VokKrecordModel::rowHeight(const VokKrecord& row, int fontLevel) const
{
    const int level = (fontLevel < 1 || fontLevel > 5) ? DefaultFontLevel : fontLevel;
    const bool supported = cardType(row) >= 0;
    const int qtype = supported ? row.qtype : QtypeRecite;
    int height = heightsOf(qtype)[level - 1];
    if (supported && m_notebook)
        height += 2 * ExtraLineHeights[level - 1];
    else if (supported && m_bookId.isEmpty())
        height += ExtraLineHeights[level - 1];
    return height;
}

// ---- Pictures ----

QVariant VokKrecordModel::thumbnail(const VokKrecord& row) const
{
    if (row.qtype != QtypePicture || !vokutils::isObjectId(row.bkid))
        return QVariant();
    const VokPicturePaths pictures(row.bkid, row._id);
    if (pictures.relative(1, true).isEmpty())
        return QVariant();
    const QString path = pictures.thumbnail(1);
    if (!path.isEmpty())
        return path;
    requestImage(row, 1);
    return QVariant();
}

void VokKrecordModel::requestImage(const VokKrecord& row, int number) const
{
    // Only ids that are object ids become part of a path.
    if (row.qtype != QtypePicture || !vokutils::isObjectId(row.bkid) || !vokutils::isObjectId(row._id))
        return;
    const VokPicturePaths pictures(row.bkid, row._id);
    const QString full = pictures.full(number);
    if (full.isEmpty()) {
        Downloader::instance()->downLoadImageFileForKrecord(row.bkid, row._id, number);
        return;
    }
    const QString target = pictures.thumbnailTarget(number);
    if (m_trimming.contains(target) || m_untrimmable.contains(target))
        return;
    m_trimming.insert(target);
    ImageTrimmer* trimmer = ImageTrimmer::instance();
    trimmer->addJob(full, target, row._id, -1);
    if (!trimmer->isRunning())
        trimmer->start();
}

void VokKrecordModel::normalImageAvailable(const QString& krecordId, int number, bool ok)
{
    if (!ok)
        return;
    const int row = rowOfId(krecordId);
    if (row < 0)
        return;
    // A picture fetched again may trim where the old one could not.
    m_untrimmable.remove(VokPicturePaths(m_rows.at(row).bkid, krecordId).thumbnailTarget(number));
    requestImage(m_rows.at(row), number);
}

void VokKrecordModel::smallImageAvailable(const QString&, const QString& target, const QString& key, int)
{
    if (!m_trimming.remove(target))
        return;
    if (!QFileInfo::exists(target))
        m_untrimmable.insert(target);
    const int row = rowOfId(key);
    if (row >= 0)
        emit dataChanged(index(row, ItemColumn), index(row, ItemColumn));
}

int VokKrecordModel::rowOfId(const QString& id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)._id == id)
            return i;
    }
    return -1;
}

// ---- Loading ----

void VokKrecordModel::setSource(const QString& bookId, int kbiid, int rankSelector, int totalCount)
{
    beginResetModel();
    m_notebook = !bookId.isEmpty() && bookId == VokUsers::instance()->currentNotebookId();
    if (m_notebook)
        m_hasLink = true;
    else if (!bookId.isEmpty() && bookId != m_bookId)
        m_hasLink = VokBooks::instance()->textByBookId(bookId, QStringLiteral("has_link"), 0).toInt() != 0;
    m_bookId = bookId;
    m_kbiid = kbiid;
    m_rankSelector = rankSelector;
    m_loadedCount = 0;
    m_canFetchMore = false;
    m_rows.clear();
    m_checked.clear();
    m_ids.clear();
    m_totalCount = totalCount;
    collectIds();
    endResetModel();
    refreshTotalCount();
    fetchMore(QModelIndex());
}

bool VokKrecordModel::listsByIds() const
{
    return m_bookId.isEmpty() || m_rankSelector != AllItems;
}

void VokKrecordModel::collectIds()
{
    m_ids.clear();
    m_idMems.clear();
    m_idItems.clear();
    m_idCursor = VokListCursor();
    // A whole book is read by offsets and needs no ids.
    m_idCursor.done = !listsByIds();
    forgetIdsRequest();
    if (readsIdsAway() && requestIdsPage())
        return;
    readIds(PageSize, true);
}

bool VokKrecordModel::requestIdsPage()
{
    VokLearnLoader* loader = VokLearnLoader::instance();
    connect(loader, &VokLearnLoader::rankPageRead, this, &VokKrecordModel::onRankPageRead, Qt::UniqueConnection);
    m_idsRequest = loader->requestRankPage(m_bookId, m_kbiid, m_rankSelector, m_idCursor, PageSize);
    return m_idsRequest != 0;
}

void VokKrecordModel::forgetIdsRequest()
{
    // The answer would be of a list no longer shown.
    m_idsRequest = 0;
    m_fetchWanted = false;
    m_pageItems.clear();
}

bool VokKrecordModel::readsIdsAway() const
{
    return m_notebook && m_rankSelector != AllItems;
}

void VokKrecordModel::onRankPageRead(int request, const QVector<int>& ids, const VokListCursor& cursor, bool read,
                                     const QVector<VokKrecord>& items)
{
    if (request == 0 || request != m_idsRequest)
        return;
    m_idsRequest = 0;
    if (read) {
        m_ids += ids;
        m_idCursor = cursor;
        for (const VokKrecord& item : items)
            m_pageItems.insert(keyOfRow(item, false, m_hasLink), item);
    }
    // A list that cannot be read in pages is read here, as it always was.
    readIds(m_loadedCount + PageSize, true);
    fetchWantedPage();
}

void VokKrecordModel::fetchWantedPage()
{
    if (!m_fetchWanted || m_idsRequest != 0)
        return;
    m_fetchWanted = false;
    fetchMore(QModelIndex());
}

void VokKrecordModel::readIds(int wanted, bool withItems)
{
    if (m_idsRequest != 0) {
        // The ids are asked for here and now: the loader's page, which
        // starts where these do, is not waited for; a page of rows asked
        // for meanwhile follows once the caller is done.
        m_idsRequest = 0;
        if (m_fetchWanted)
            QMetaObject::invokeMethod(this, &VokKrecordModel::fetchWantedPage, Qt::QueuedConnection);
    }
    while (!m_idCursor.done && m_ids.size() < wanted) {
        const int limit = qBound(int(PageSize), wanted - m_ids.size(), int(IdChunk));
        int read = 0;
        if (m_bookId.isEmpty()) {
            // Only the current user's mems, newest first.
            const QString uid = AppPref::instance()->currentUserId();
            QVector<VokMemRecord> mems;
            QVector<VokKrecord> items;
            if (withItems)
                read = VokKrecords::instance()->kbaseMemsPage(uid, m_kbiid, m_rankSelector, m_idCursor, limit, m_ids,
                                                              mems, items);
            else
                read = VokMem::instance()->memIdsPage(uid, m_kbiid, m_rankSelector, m_idCursor, limit, m_ids, &mems);
            for (int i = 0; i < mems.size(); ++i) {
                const int id = mems.at(i).id;
                m_idMems[id] = std::move(mems[i]);
                if (i < items.size() && !items.at(i).isEmpty())
                    m_idItems[id] = std::move(items[i]);
            }
        } else {
            read = VokKrecords::instance()->rankIdsPage(m_bookId, m_kbiid, m_rankSelector, m_idCursor, limit, m_ids);
            if (read < 0) {
                // A list that cannot be read in pages comes whole. The ids
                // read before keep their places, their rows may be on show
                // already; the rest of the rank follows them, in whatever
                // order the whole listing gives, each id once.
                QVector<int> all;
                VokKrecords::instance()->reviewCount(m_bookId, m_kbiid, all, 0, m_rankSelector, false, false);
                const QSet<int> listed(m_ids.cbegin(), m_ids.cend());
                for (int id : qAsConst(all)) {
                    if (!listed.contains(id))
                        m_ids << id;
                }
                m_idCursor.done = true;
            }
        }
        // A failed read ends the list rather than asking again forever.
        if (read == 0)
            m_idCursor.done = true;
    }
}

bool VokKrecordModel::holds(const VokKrecord& row)
{
    if (row._id.isEmpty())
        return false;
    if (listsByIds()) {
        // Among the ids read so far the rest of the list need not be read;
        // past them the list is asked for the one item, never read whole.
        const int key = keyOfRow(row, m_bookId.isEmpty(), m_hasLink);
        if (m_ids.contains(key))
            return true;
        if (m_idCursor.done)
            return false;
        if (m_bookId.isEmpty())
            return VokMem::instance()->listsMem(AppPref::instance()->currentUserId(), m_kbiid, m_rankSelector, key);
        return VokKrecords::instance()->rankHolds(m_bookId, m_kbiid, m_rankSelector, key);
    }
    if (rowOfId(row._id) >= 0)
        return true;
    // Past the rows read so far: the book itself is asked.
    return m_canFetchMore
           && VokKrecords::instance()->krecordsCount(m_bookId, false, true,
                                                     VokSqlCondition(QStringLiteral("krecords._id = ?"), {row._id}))
                  > 0;
}

const QVector<int>& VokKrecordModel::idList()
{
    readIds(INT_MAX);
    // Mems read this far ahead may change before their page is shown: the
    // page reads them again.
    m_idMems.clear();
    m_idItems.clear();
    return m_ids;
}

void VokKrecordModel::refreshTotalCount()
{
    if (m_totalCount != 0 || m_bookId.isEmpty() || m_rankSelector != AllItems)
        return;
    // The catalogue's count, or one counted before; a large book is counted
    // by the loader and its answer fills the total in.
    VokBooks* books = VokBooks::instance();
    const VokBook book = books->bookById(m_bookId);
    int count = book.itemCountValue;
    if (count == 0 && !books->keptCountedItems(book, false, count)) {
        if (book.usablePackId() >= 1) {
            VokLearnLoader* loader = VokLearnLoader::instance();
            connect(loader, &VokLearnLoader::itemCountRead, this, &VokKrecordModel::onItemCountRead,
                    Qt::UniqueConnection);
            loader->requestItemCount(m_bookId);
            return;
        }
        // The notebook and the cache are small and change: counted here.
        count = book.itemCount(false);
    }
    m_totalCount = count;
}

void VokKrecordModel::onItemCountRead(const QString& bookId, int count)
{
    if (bookId == m_bookId && m_rankSelector == AllItems && m_totalCount == 0)
        m_totalCount = m_canFetchMore ? count : m_rows.size();
}

bool VokKrecordModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_canFetchMore;
}

void VokKrecordModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    // A page whose ids the loader reads is read when they come.
    if (m_idsRequest != 0
        || (readsIdsAway() && !m_idCursor.done && m_ids.size() < m_loadedCount + PageSize && requestIdsPage())) {
        m_fetchWanted = true;
        return;
    }
    // Every page is announced as a reset: the rows of a page arrive sorted
    // into the list, not appended at its end.
    beginResetModel();
    m_linkDataSynced = false;
    const int before = m_rows.size();
    int page = 0;
    if (m_bookId.isEmpty())
        page = fetchKbasePage();
    else if (m_rankSelector == AllItems)
        page = fetchBookPage();
    else
        page = fetchRankPage();
    m_loadedCount += page;
    m_canFetchMore = listsByIds() ? m_loadedCount < m_ids.size() || !m_idCursor.done : page == PageSize;
    if (!m_canFetchMore && m_totalCount != m_rows.size())
        m_totalCount = m_rows.size();
    fillDisplayTexts(before);
    endResetModel();
}

int VokKrecordModel::fetchKbasePage()
{
    readIds(m_loadedCount + PageSize, true);
    const int count = qMin(int(PageSize), m_ids.size() - m_loadedCount);
    if (count < 1)
        return 0;
    QVariantList ids;
    for (int i = m_loadedCount; i < m_loadedCount + count; ++i)
        ids << m_ids.at(i);
    const int before = m_rows.size();
    // The page's mems came with their ids, and their items mostly too;
    // without the mems (a list changed since) both are read again.
    QVector<VokMemRecord> mems;
    QVector<VokKrecord> items;
    mems.reserve(count);
    items.reserve(count);
    for (const QVariant& id : qAsConst(ids)) {
        if (!m_idMems.contains(id.toInt()))
            break;
        mems << m_idMems.take(id.toInt());
        items << m_idItems.take(id.toInt());
    }
    if (mems.size() == ids.size()) {
        VokKrecords::instance()->krecordsOfMems(mems, m_kbiid, m_rows, std::move(items));
    } else {
        int found = 0;
        VokKrecords::instance()->getKrecordsOfReview(QString(), m_kbiid, m_rows, found,
                                                     VokSqlCondition::in(QStringLiteral("Mem.id"), ids), 0, 0);
    }
    for (const QVariant& id : qAsConst(ids)) {
        m_idMems.remove(id.toInt());
        m_idItems.remove(id.toInt());
    }
    sortByKeys(before, m_loadedCount, count, true);
    return count - dropMissing(before, count, true);
}

int VokKrecordModel::fetchBookPage()
{
    return VokKrecords::instance()->bookItems(m_bookId, m_rows, m_loadedCount, PageSize);
}

int VokKrecordModel::fetchRankPage()
{
    readIds(m_loadedCount + PageSize);
    const int count = qMin(int(PageSize), m_ids.size() - m_loadedCount);
    if (count < 1)
        return 0;
    const int before = m_rows.size();
    if (!takePageItems(count))
        VokKrecords::instance()->idInClause(m_bookId, m_ids, m_kbiid, m_rows, m_loadedCount, count, 0);
    sortByKeys(before, m_loadedCount, count, false);
    return count - dropMissing(before, count, false);
}

bool VokKrecordModel::takePageItems(int count)
{
    QVector<VokKrecord> rows;
    for (int i = m_loadedCount; i < m_loadedCount + count; ++i) {
        const auto it = m_pageItems.constFind(m_ids.at(i));
        if (it == m_pageItems.constEnd())
            break;
        rows << it.value();
    }
    // Items read once serve one page: a later read of the list reads anew.
    m_pageItems.clear();
    if (rows.size() < count)
        return false;
    m_rows += rows;
    return true;
}

int VokKrecordModel::dropMissing(int from, int count, bool byMemId)
{
    // An id whose item did not come back leaves the list: it is not asked
    // for again with the next page, and rows and ids stay in step, so that
    // a click on a row opens its own item and a removal takes its own id.
    const int dropped = dropMissingIds(m_ids, m_loadedCount, count, m_rows, from, byMemId, m_hasLink);
    m_totalCount = qMax(0, m_totalCount - dropped);
    return dropped;
}

void VokKrecordModel::sortByKeys(int from, int first, int count, bool byMemId)
{
    sortRows(m_rows, from, m_ids, first, count, byMemId, m_hasLink);
}

void VokKrecordModel::fillDisplayTexts(int from)
{
    fillDisplayTextsOf(m_rows, from);
}

VokKrecordModel::Remaining VokKrecordModel::remaining() const
{
    Remaining what;
    what.bookId = m_bookId;
    what.kbiid = m_kbiid;
    what.rankSelector = m_rankSelector;
    what.ids = m_ids;
    what.loaded = m_loadedCount;
    what.hasLink = m_hasLink;
    what.valid = m_canFetchMore && (!m_bookId.isEmpty() || m_kbiid != 0);
    return what;
}

QVector<VokKrecord> VokKrecordModel::readRemaining(const Remaining& what)
{
    QVector<VokKrecord> rows;
    if (!what.valid)
        return rows;
    VokKrecords* krecords = VokKrecords::instance();
    const int count = what.ids.size() - what.loaded;
    if (what.bookId.isEmpty()) {
        if (count < 1)
            return rows;
        QVariantList ids;
        for (int i = what.loaded; i < what.ids.size(); ++i)
            ids << what.ids.at(i);
        int found = 0;
        krecords->getKrecordsOfReview(QString(), what.kbiid, rows, found,
                                      VokSqlCondition::in(QStringLiteral("Mem.id"), ids), 0, 0);
        sortRows(rows, 0, what.ids, what.loaded, count, true, what.hasLink);
    } else if (what.rankSelector == AllItems) {
        // Page by page until a short page: the book's count may be stale.
        for (int offset = what.loaded;; offset += PageSize) {
            if (krecords->bookItems(what.bookId, rows, offset, PageSize) < PageSize)
                break;
        }
    } else if (count >= 1) {
        krecords->idInClause(what.bookId, what.ids, what.kbiid, rows, what.loaded, count, 0);
        sortRows(rows, 0, what.ids, what.loaded, count, false, what.hasLink);
    }
    fillDisplayTextsOf(rows, 0);
    return rows;
}

void VokKrecordModel::appendFetched(const QVector<VokKrecord>& rows, const QString& bookId, int loadedBefore,
                                    int loadedAfter)
{
    if (bookId != m_bookId || loadedBefore != m_loadedCount || !m_canFetchMore)
        return;
    const int from = m_rows.size();
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + rows.size() - 1);
        m_rows += rows;
        endInsertRows();
    }
    if (listsByIds())
        loadedAfter -= dropMissingIds(m_ids, loadedBefore, loadedAfter - loadedBefore, m_rows, from, m_bookId.isEmpty(),
                                      m_hasLink);
    m_loadedCount = loadedAfter;
    m_canFetchMore = false;
    m_totalCount = m_rows.size();
}

void VokKrecordModel::setKrecords(const QVector<VokKrecord>& rows)
{
    beginResetModel();
    forgetIdsRequest();
    m_bookId.clear();
    m_kbiid = 0;
    m_rows = rows;
    m_totalCount = rows.size();
    // Checks name rows of the list before: they would point at other rows,
    // or past the end.
    m_checked.clear();
    m_canFetchMore = false;
    // The ids stay as they are: there is no source left to read more from.
    m_idCursor.done = true;
    endResetModel();
}

void VokKrecordModel::clear()
{
    beginResetModel();
    forgetIdsRequest();
    m_bookId.clear();
    m_kbiid = 0;
    m_rows.clear();
    m_totalCount = 0;
    // Nothing is fetched into an empty list until the next setSource().
    m_canFetchMore = false;
    m_idCursor.done = true;
    endResetModel();
}

void VokKrecordModel::reset()
{
    forgetIdsRequest();
    m_bookId.clear();
    m_kbiid = 0;
}

void VokKrecordModel::loadLinkedContent(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return;
    VokKrecord& row = m_rows[index.row()];
    if (!row.needsLinkedContent())
        return;
    if (VokKrecords::instance()->resolveLink(row, true, true))
        emit dataChanged(index, index);
}

// ---- Changes from elsewhere ----

void VokKrecordModel::onKrecordChanged(const QString& bookId)
{
    if (bookId.isEmpty() || bookId != m_bookId || property("skipKrecordChanged").toBool())
        return;
    beginResetModel();
    m_loadedCount = 0;
    m_canFetchMore = false;
    m_rows.clear();
    m_checked.clear();
    if (listsByIds())
        collectIds();
    endResetModel();
    refreshTotalCount();
    fetchMore(QModelIndex());
    emit krecordChanged(bookId);
}

void VokKrecordModel::onLevelChanged(const QString& krid, int level)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        VokKrecord& row = m_rows[i];
        if (row.ref_id != krid)
            continue;
        row.mem.level = level;
        if (row.mem.id == 0)
            row.mem.id = -1;
        emit dataChanged(index(i, RankColumn), index(i, RankColumn));
    }
}

// ---- Checks ----

bool VokKrecordModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != LevelRole && role != CheckedRole)
        return QAbstractItemModel::setData(index, value, role);
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    const int row = index.row();
    if (role == LevelRole) {
        m_rows[row].mem.level = value.toInt();
        emit dataChanged(index, index);
        return true;
    }
    const int at = m_checked.indexOf(row);
    if (!value.toBool() && at >= 0) {
        m_checked.remove(at);
    } else if (value.toBool() && at < 0) {
        if (m_checked.size() < MaxChecked)
            m_checked.append(row);
        else
            emit checkedCountExceeded();
    }
    emit dataChanged(this->index(row, NumberColumn), this->index(row, RankColumn));
    return true;
}

void VokKrecordModel::clearChecks()
{
    m_checked.clear();
    if (m_rows.isEmpty())
        return;
    emit dataChanged(index(0, NumberColumn), index(m_rows.size() - 1, RankColumn));
}

bool VokKrecordModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row + count > m_rows.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.remove(row, count);
    // Ids past the loaded rows are not on screen: only the loaded part
    // lines up with the rows.
    if (listsByIds() && row < m_ids.size())
        m_ids.remove(row, qMin(count, m_ids.size() - row));
    // The next page starts that much earlier: by ids, the ids moved up; by
    // offset, the rows after them in the book did.
    m_loadedCount = qMax(0, m_loadedCount - count);
    dropCheckedRows(row, count);
    m_totalCount -= count;
    endRemoveRows();
    return true;
}

void VokKrecordModel::dropCheckedRows(int row, int count)
{
    std::sort(m_checked.begin(), m_checked.end());
    for (int i = m_checked.size() - 1; i >= 0; --i) {
        const int checked = m_checked.at(i);
        if (checked < row)
            break;
        if (checked >= row + count)
            m_checked[i] = checked - count;
        else
            m_checked.remove(i);
    }
}

// ---- Batches ----

bool VokKrecordModel::setRankForChecked(int rank)
{
    std::sort(m_checked.begin(), m_checked.end());
    QVector<int> rows;
    for (int row : qAsConst(m_checked)) {
        if (row < m_rows.size())
            rows << row;
    }
    if (rows.isEmpty())
        return true;

    VokKbases* kbases = VokKbases::instance();
    VokMem* mem = VokMem::instance();
    VokDatabase* database = VokDatabase::instance();
    // One notice follows the whole batch, not one per row.
    const QSignalBlocker blocker(mem);
    if (!database->transaction()) {
        qWarning() << "VokKrecordModel::setRankForChecked: no transaction";
        return false;
    }
    QVector<QPair<int, int>> changes;
    bool failed = false;
    for (int row : qAsConst(rows)) {
        const VokKrecord& krecord = m_rows.at(row);
        const int kbiid = kbaseOf(krecord);
        const int oldLevel = krecord.mem.level < LowestLevel ? 0 : krecord.mem.level;
        if (kbases->rankOfLevel(kbiid, oldLevel) == rank)
            continue;
        const int level = kbases->rankMinLevel(kbiid, rank);
        const int result = mem->setLevel(krecord, level, oldLevel);
        if (result == NotWritten)
            continue;
        if (result < 0) {
            failed = true;
            break;
        }
        changes.append({row, level});
    }
    if (failed || !database->commit()) {
        database->rollback();
        // Statistics the rolled-back rows added are not there after all.
        VokMemStat::instance()->forgetKbaseIds();
        qWarning() << "VokKrecordModel::setRankForChecked: the batch was rolled back";
        return false;
    }
    for (const auto& change : qAsConst(changes)) {
        VokKrecord& krecord = m_rows[change.first];
        krecord.mem.level = change.second;
        if (krecord.mem.id == 0)
            krecord.mem.id = -1;
    }
    if (!changes.isEmpty())
        emit dataChanged(index(rows.first(), RankColumn), index(rows.last(), RankColumn));
    return true;
}

int VokKrecordModel::setNoteForChecked(bool add)
{
    std::sort(m_checked.begin(), m_checked.end());
    while (!m_checked.isEmpty() && m_checked.last() >= m_rows.size())
        m_checked.removeLast();
    if (m_checked.isEmpty())
        return 0;

    VokKrecords* krecords = VokKrecords::instance();
    if (add) {
        // Rows that are notes already change nothing and are not counted; a
        // notebook at its limit, or none at all, is told once by the batch.
        QVector<VokKrecord> rows;
        rows.reserve(m_checked.size());
        for (int row : qAsConst(m_checked))
            rows << m_rows.at(row);
        const int added = krecords->addNotes(rows).added;
        if (added > 0)
            emit krecordChanged(m_bookId);
        return added;
    }

    int changed = 0;
    {
        // One notice follows the whole batch, not one per row.
        const QSignalBlocker blocker(krecords);
        QSqlDatabase notebook;
        const bool taken = VokPackDatabases::instance()->database(notebook, -1, 0);
        if (taken && !notebook.transaction()) {
            qWarning() << "VokKrecordModel::setNoteForChecked: no transaction";
            return 0;
        }
        for (int row : qAsConst(m_checked)) {
            if (krecords->removeNote(noteKey(m_rows.at(row))))
                ++changed;
        }
        if (taken && !notebook.commit()) {
            qWarning() << "VokKrecordModel::setNoteForChecked: commit failed";
            notebook.rollback();
            return 0;
        }
    }
    if (changed == 0)
        return 0;
    removeCheckedRows();
    emit krecordChanged(m_bookId);
    return changed;
}

void VokKrecordModel::removeCheckedRows()
{
    const QVector<int> checked = m_checked;
    int last = checked.size() - 1;
    while (last >= 0) {
        int first = last;
        while (first > 0 && checked.at(first - 1) == checked.at(first) - 1)
            --first;
        removeRows(checked.at(first), last - first + 1);
        last = first - 1;
    }
    if (m_canFetchMore)
        fetchMore(QModelIndex());
}
