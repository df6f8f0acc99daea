/*
 * Keeps a name-sorted copy of the catalogue's packs and two lists of positions into that copy, one
 * for packs on disk and one for the others. The internal id of an index is the position in the
 * copy, so data() and packIid() work the same way whichever list is shown. Progress and cancel
 * signals write a percent into the copy and repaint one row, while a finished first download moves
 * a position between the lists. The positions hold only for the current copy, so reload() rebuilds
 * both lists whenever it replaces the packs.
 */
#include "vokpackmodel.h"

#include <algorithm>
#include <cstring>

#include <QCollator>
#include <QSet>
#include <QSize>
#include <QTextCodec>

#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokbookpackservice.h"
#include "vokcontent.h"
#include "vokdatasynccontroller.h"
#include "vokkbases.h"
#include "vokpacksync.h"

namespace {

// Row heights by font size level (1 largest ... 5 smallest).
constexpr int RowHeights[] = {76, 68, 60, 54, 54};
constexpr int DefaultRowHeight = 60;

// Gives 0 when no skin is set; that lies outside levels 1 to 5, so rowHeight() answers with its
// default.
int currentFontSizeLevel()
{
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    return skin ? skin->fontSizeLevel() : 0;
}

// Guards the use of the mode as an index into m_lists: AllPacks is -1 and must never reach the
// array.
bool validList(int mode)
{
    return mode == VokPackModel::Downloaded || mode == VokPackModel::ToDownload;
}

} // namespace

VokPackModel::VokPackModel(QObject* parent)
    : VokAbstractModel(parent)
{
    VokDataSyncController* sync = VokDataSyncController::instance();
    connect(sync, &VokDataSyncController::packDownloadSyncStarted, this, &VokPackModel::onSyncPackStarted);
    connect(sync, &VokDataSyncController::packDownloadSyncFinished, this, &VokPackModel::onSyncPackFinished);
    connect(sync, &VokDataSyncController::packDownloadSyncCanceled, this, &VokPackModel::onSyncPackCanceled);
    connect(sync, &VokDataSyncController::packDonwloadProgress, this, &VokPackModel::onSyncPackProgress);
    // A new book list brings the packs the server offers now.
    connect(sync, &VokDataSyncController::syncBookFinished, this, &VokPackModel::reload);
}

QTextCodec* VokPackModel::nameCodec()
{
    // Looked up once and kept, a null result included, so every sort in a run uses the same order.
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

// Both branches sort stably, so packs of equal name keep their catalogue order.
void VokPackModel::sortByName(QVector<VokPack>& packs, QTextCodec* codec)
{
    if (codec) {
        std::stable_sort(packs.begin(), packs.end(), [codec](const VokPack& a, const VokPack& b) {
            // Compared as C strings: a name ends at its first zero byte.
            return std::strcmp(codec->fromUnicode(a.name).constData(), codec->fromUnicode(b.name).constData()) < 0;
        });
        return;
    }
    QCollator collator;
    std::stable_sort(packs.begin(), packs.end(),
                     [&collator](const VokPack& a, const VokPack& b) { return collator.compare(a.name, b.name) < 0; });
}

// The levels count from 1 and the table from 0: level 2 reads entry 1 and gives 68, while 0 or 6
// gives 60.
int VokPackModel::rowHeight(int fontSizeLevel)
{
    if (fontSizeLevel < 1 || fontSizeLevel > int(sizeof(RowHeights) / sizeof(RowHeights[0])))
        return DefaultRowHeight;
    return RowHeights[fontSizeLevel - 1];
}

// The load comes before the comparison of modes: the model starts in Downloaded, so a first call
// with that mode would otherwise return with no packs read.
void VokPackModel::setMode(int mode)
{
    if (m_packs.isEmpty())
        reload();
    if (mode == m_mode)
        return;
    beginResetModel();
    m_mode = mode;
    endResetModel();
}

// Takes a fresh copy of the packs and sorts it before handing out positions. Positions are
// appended in rising order, which leaves both lists in name order without a sort of their own. All
// of it happens inside one reset because old indexes carry positions into the replaced copy.
void VokPackModel::reload()
{
    beginResetModel();
    m_packs = VokPacks::instance()->packs();
    sortByName(m_packs, nameCodec());
    m_lists[0].clear();
    m_lists[1].clear();
    QSet<int> voicePacks;
    for (const VokKbase& kbase : VokKbases::instance()->kbases()) {
        if (kbase.voice_pkiid > 0)
            voicePacks.insert(kbase.voice_pkiid);
    }
    for (int position = 0; position < m_packs.size(); ++position) {
        const int iid = m_packs.at(position).iid;
        // A voice pack of a kbase goes into neither list but stays in m_packs, so AllPacks mode
        // still shows it.
        if (voicePacks.contains(iid))
            continue;
        m_lists[hasBookData(iid) ? 0 : 1].append(position);
    }
    endResetModel();
    // Sent after the reset has ended, so a receiver that queries the model finds the new rows.
    emit countChanged(m_lists[0].size(), m_lists[1].size());
}

bool VokPackModel::hasBookData(int iid) const
{
    return VokBookPackService::instance()->isInstalled(iid);
}

int VokPackModel::packIid(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() >= quintptr(m_packs.size()))
        return -1;
    return m_packs.at(int(index.internalId())).iid;
}

// Translates a row of the shown list into a position. With list 1 holding positions 0 and 3, row 1
// gets internal id 3. The check against rowCount() also rejects a mode without a list before
// m_lists is read.
QModelIndex VokPackModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= columnCount() || row >= rowCount())
        return QModelIndex();
    const int position = m_mode == AllPacks ? row : m_lists[m_mode].at(row);
    return createIndex(row, column, quintptr(position));
}

QModelIndex VokPackModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int VokPackModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (m_mode == AllPacks)
        return m_packs.size();
    return validList(m_mode) ? m_lists[m_mode].size() : 0;
}

int VokPackModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool VokPackModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid();
}

Qt::ItemFlags VokPackModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool VokPackModel::isBookIndex(const QModelIndex&) const
{
    return false;
}

const VokBook& VokPackModel::bookAt(const QModelIndex&) const
{
    // The caller gets a reference, so the empty book has to outlive the call.
    static const VokBook none;
    return none;
}

QVariant VokPackModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.internalId() >= quintptr(m_packs.size()))
        return QVariant();
    if (role == Qt::SizeHintRole)
        return QSize(0, rowHeight(currentFontSizeLevel()));
    if (index.column() != 0)
        return QVariant();
    const VokPack& pack = m_packs.at(int(index.internalId()));
    switch (role) {
    case Qt::DisplayRole:
        return pack.name;
    case BookTooltipRole:
        return tr("Books Count: %1(include %2 sub books), size: %3")
            .arg(pack.books0_count)
            .arg(pack.books_count)
            .arg(Vok::formatFileSize(pack.dbsize));
    case PackStateRole:
        return packState(pack);
    default:
        return QVariant();
    }
}

// The order of the tests decides what the row shows: a running download hides the other states,
// and a missing pack is never tested for updates. A percent of 0 means no download, so a pack at 0
// percent still shows as missing. An invalid value means on disk and up to date.
QVariant VokPackModel::packState(const VokPack& pack) const
{
    if (pack.download_percent != 0)
        return pack.download_percent;
    if (!hasBookData(pack.iid))
        return int(PackMissing);
    if (VokPackSync::isOutdated(pack.iid, false) || VokPackSync::isOutdated(pack.iid, true))
        return int(PackOutdated);
    return QVariant();
}

int VokPackModel::rowOf(int list, int iid) const
{
    const QVector<int>& rows = m_lists[list];
    for (int row = 0; row < rows.size(); ++row) {
        if (m_packs.at(rows.at(row)).iid == iid)
            return row;
    }
    return -1;
}

// Callers pass a row of a list, which is not always the row on screen. In AllPacks mode the
// position itself is the row: with list 1 holding 0 and 3, its row 1 is shown at row 3.
QModelIndex VokPackModel::indexFor(int list, int row) const
{
    if (m_mode == AllPacks) {
        const int position = m_lists[list].at(row);
        return createIndex(position, 0, quintptr(position));
    }
    if (m_mode != list)
        return QModelIndex();
    return index(row, 0);
}

void VokPackModel::onSyncPackStarted(int)
{
}

void VokPackModel::onSyncPackProgress(int id, int percent)
{
    // Voice downloads (negative ids) show on the pack's page only.
    if (id < 1)
        return;
    // A pack being updated already has its book data and is found in list 0; a first download is
    // found in list 1.
    const int list = hasBookData(id) ? 0 : 1;
    const int row = rowOf(list, id);
    if (row < 0)
        return;
    // Stored even when the other list is shown, so the percent is there after a change of mode.
    m_packs[m_lists[list].at(row)].download_percent = percent;
    const QModelIndex changed = indexFor(list, row);
    if (changed.isValid())
        emit dataChanged(changed, changed);
}

void VokPackModel::onSyncPackCanceled(int id)
{
    // A percent of 0 ends the download state, and packState() falls back to what is on disk.
    onSyncPackProgress(id, 0);
}

// The sign of the id tells the kind of download: 12 is the book data of pack 12, -12 its voice
// data. Voice data and an update of a pack in list 0 change one row only; a first download changes
// both lists and so needs a reset.
void VokPackModel::onSyncPackFinished(int id)
{
    for (int list = 0; list < 2; ++list) {
        for (int row = 0; row < m_lists[list].size(); ++row) {
            const int position = m_lists[list].at(row);
            const int iid = m_packs.at(position).iid;
            if (iid == -id) {
                // The pack's voice data came: it no longer waits for an update.
                VokPackSync::removeQueuedPack(iid, true);
                const QModelIndex changed = indexFor(list, row);
                if (changed.isValid())
                    emit dataChanged(changed, changed);
                return;
            }
            if (iid != id)
                continue;
            m_packs[position].download_percent = 0;
            if (list == 0) {
                const QModelIndex changed = indexFor(list, row);
                if (changed.isValid())
                    emit dataChanged(changed, changed);
                return;
            }
            beginResetModel();
            // With lists {1, 4} and {0, 3}, finishing the pack at position 3 gives {1, 3, 4} and
            // {0}. The row stays valid for the removal below because only list 0 has changed so
            // far.
            m_lists[0].append(position);
            // Positions are in name order, so sorting them keeps the list so.
            std::sort(m_lists[0].begin(), m_lists[0].end());
            m_lists[1].remove(row);
            endResetModel();
            emit countChanged(m_lists[0].size(), m_lists[1].size());
            return;
        }
    }
}
