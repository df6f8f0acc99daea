/*
 * Answers Qt's model calls from a tree of heap items, where an index carries the raw pointer of
 * its item and the invalid index stands for the root. Folders are filled on demand: a view or the
 * statistics walk calls loadChildren, which announces the new rows, while rowCount just reports
 * what is already there. A reload swaps the whole tree inside a model reset, raises the generation
 * and then hands a fresh job list to the statistics thread. Its figures return through
 * applyPercent, which compares generations before it looks for the items.
 */
#include "bookappmodel.h"

#include <QFileInfo>

#include "apppref.h"
#include "tovskinitemmodel.h"
#include "vokappmemstat.h"
#include "vokbookapps.h"
#include "vokdatasynccontroller.h"
#include "vokkalvo.h"

BookAppModel::BookAppModel()
{
    buildRoot();
    // The first level is filled without row signals, since no view can be attached while the
    // constructor runs.
    loadChildrenOf(m_root.get());
    connect(AppPref::instance(), &AppPref::currentUserChanged, this, &BookAppModel::onLoginSucceed);
    // A new book list may give the book sets other books; a new picture of
    // an app gets its "new" mark.
    VokDataSyncController* sync = VokDataSyncController::instance();
    connect(sync, &VokDataSyncController::syncBookFinished, this, &BookAppModel::onGetRelatedBooks);
    connect(sync, &VokDataSyncController::bookappImageChanged, this, &BookAppModel::onBookappImageChanged);
    connect(sync, &VokDataSyncController::bookAppsChanged, this, &BookAppModel::reload);
    // percentCounted is emitted on the statistics thread; the queued connection moves applyPercent
    // to the thread this model lives in, so the items need no lock.
    connect(VokAppMemStat::instance(), &VokAppMemStat::percentCounted, this, &BookAppModel::applyPercent,
            Qt::QueuedConnection);
}

BookAppModel::~BookAppModel()
{
    // The statistics thread holds no item, but its results name this model.
    if (VokAppMemStat::hasInstance())
        VokAppMemStat::instance()->stop();
}

void BookAppModel::reloadAll()
{
    instance()->reload();
}

QString BookAppModel::newMarkKey(const QString& id)
{
    return QStringLiteral("bookapps_new/") + id;
}

void BookAppModel::buildRoot()
{
    m_root = std::make_unique<BookAppItem>();
    // The root carries an id like a folder's, so loadChildrenOf can query the first level the same
    // way as deeper ones.
    m_root->id = VokKalvo::instance()->bookappId();
    m_root->type = BookAppItem::Root;
}

void BookAppModel::reload()
{
    // The count of the old tree is not waited for: it works on its own
    // list of book sets, never on the tree, and what it still reports
    // carries the old generation and is dropped. The new tree shows at once
    // and the count turns to it after the book set it is on; waiting here
    // held the window up after every sync for as long as a large book took.
    beginResetModel();
    m_images.clear();
    // Must grow before startIfEnabled, which passes the new number along with the job list. A
    // result tagged 4 that is still queued when this becomes 5 is then ignored.
    ++m_generation;
    // Destroys the old items and with them the pointers inside existing indexes, so it has to stay
    // between beginResetModel and endResetModel.
    buildRoot();
    loadChildrenOf(m_root.get());
    endResetModel();
    // Comes after endResetModel because collecting the jobs loads the remaining folders through
    // beginInsertRows, which must not run inside a reset.
    VokAppMemStat::startIfEnabled();
}

void BookAppModel::onLoginSucceed()
{
    // The old items go away with the percentages counted for the previous user.
    reload();
}

// Appends the children without telling the views. The caller has to cover that: the constructor
// has no views yet, reload is inside a reset and loadChildren inside a row insertion.
void BookAppModel::loadChildrenOf(BookAppItem* item)
{
    if (!item || item->loaded || !item->isFolderLike())
        return;
    const QVector<QVariantMap> rows = VokBookapps::instance()->children(item->id);
    for (const QVariantMap& row : rows) {
        auto child = std::make_unique<BookAppItem>();
        child->name = row.value(QStringLiteral("name")).toString();
        child->id = row.value(QStringLiteral("id")).toString();
        // Any non-zero type makes a folder; a missing or unreadable value converts to 0 and gives
        // a book set.
        child->type = row.value(QStringLiteral("type")).toInt() != 0 ? BookAppItem::Folder : BookAppItem::BookSet;
        child->parent = item;
        if (child->type == BookAppItem::BookSet)
            child->bookIds = VokBookapps::instance()->getRelatedBooks(child->id);
        // The list owns the child through a pointer, so the item keeps its address when the list
        // grows and indexes to it stay good.
        item->children.push_back(std::move(child));
    }
    // Set for an empty folder too, so it is not queried again before the next reload.
    item->loaded = true;
}

void BookAppModel::loadChildren(const QModelIndex& index)
{
    BookAppItem* item = index.isValid() ? itemOf(index) : m_root.get();
    if (!item || item->loaded || !item->isFolderLike())
        return;
    // Rows appear under a folder that a view may already show.
    const QVector<QVariantMap> rows = VokBookapps::instance()->children(item->id);
    // An insertion of no rows would be announced as 0 to -1, which Qt does not allow, so an empty
    // folder is just marked as loaded.
    if (rows.isEmpty()) {
        item->loaded = true;
        return;
    }
    // The list is still empty here, so three rows are announced as 0 to 2 before loadChildrenOf
    // appends them.
    beginInsertRows(index, 0, rows.size() - 1);
    loadChildrenOf(item);
    endInsertRows();
}

BookAppItem* BookAppModel::itemOf(const QModelIndex& index) const
{
    // The pointer of another model's index would be something else than a BookAppItem, so such an
    // index gives null. So does the invalid one: callers that mean the root put m_root in
    // themselves.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<BookAppItem*>(index.internalPointer());
}

QModelIndex BookAppModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    BookAppItem* item = parent.isValid() ? itemOf(parent) : m_root.get();
    if (!item || row >= static_cast<int>(item->children.size()))
        return QModelIndex();
    return createIndex(row, 0, item->children[row].get());
}

QModelIndex BookAppModel::indexOfItem(BookAppItem* item) const
{
    // The root has no parent item and gets the invalid index, as Qt expects for the top of a tree.
    if (!item || !item->parent)
        return QModelIndex();
    const auto& siblings = item->parent->children;
    for (size_t row = 0; row < siblings.size(); ++row) {
        if (siblings[row].get() == item)
            return createIndex(static_cast<int>(row), 0, item);
    }
    return QModelIndex();
}

QModelIndex BookAppModel::parent(const QModelIndex& child) const
{
    BookAppItem* item = itemOf(child);
    // First-level items report no parent, because the root is never given an index of its own.
    if (!item || !item->parent || item->parent == m_root.get())
        return QModelIndex();
    return indexOfItem(item->parent);
}

int BookAppModel::rowCount(const QModelIndex& parent) const
{
    const BookAppItem* item = parent.isValid() ? itemOf(parent) : m_root.get();
    // A folder that is not loaded yet counts 0 rows; call loadChildren before relying on this
    // number.
    return item ? static_cast<int>(item->children.size()) : 0;
}

int BookAppModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant BookAppModel::imageAt(const QString& path) const
{
    auto it = m_images.find(path);
    if (it != m_images.end())
        return it->second;
    QImage image;
    // A failed load is not kept in m_images, so a file that appears later is found at the next
    // request.
    if (path.isEmpty() || !image.load(path))
        return QVariant();
    m_images.emplace(path, image);
    return image;
}

QVariant BookAppModel::iconOf(const BookAppItem* item) const
{
    QString path =
        AppPref::findExistingFile(AppPref::instance()->appDirs(), QStringLiteral("/bookapp_%1.png").arg(item->id));
    if (path.isEmpty())
        path = TovSkinItemModel::instance()->skinProperty(QStringLiteral("app_default_icon.png"));
    return imageAt(path);
}

QVariant BookAppModel::data(const QModelIndex& index, int role) const
{
    const BookAppItem* item = itemOf(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return item->name;
    case Qt::DecorationRole:
        return iconOf(item);
    case IsFolderRole:
        return item->type == BookAppItem::Folder;
    case IconRectRole:
        return item->iconRect;
    case TextRectRole:
        return item->textRect;
    case LearnedPercentRole:
        // A negative percentage is reported as 0, so a bar is never asked for a negative length.
        return qMax(0.0, item->learnedPercent);
    case LearnedImageRole:
        return imageAt(TovSkinItemModel::instance()->skinProperty(QStringLiteral("book_learned.png")));
    case FinishedPercentRole:
        return qMax(0.0, item->finishedPercent);
    case FinishedImageRole:
        return imageAt(TovSkinItemModel::instance()->skinProperty(QStringLiteral("book_finished.png")));
    case NewMarkRole:
        // The mark is read from the settings by app id, not from the item, so it survives a reload
        // of the tree.
        return AppPref::instance()->value(newMarkKey(item->id));
    default:
        return QVariant();
    }
}

bool BookAppModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    BookAppItem* item = itemOf(index);
    if (!item)
        return QAbstractItemModel::setData(index, value, role);
    switch (role) {
    case IconRectRole:
        // These rectangles come from painting; a dataChanged here would make the views paint
        // again.
        item->iconRect = value.toRect();
        break;
    case TextRectRole:
        item->textRect = value.toRect();
        break;
    case NewMarkRole:
        AppPref::instance()->setValue(newMarkKey(item->id), value.toBool(), false);
        emit dataChanged(index, index, {NewMarkRole});
        break;
    default:
        return QAbstractItemModel::setData(index, value, role);
    }
    return false;
}

// Tests a child before its own descendants and sees loaded folders only. It loads nothing, so an
// invalid result can also mean that the app sits in an unread folder.
QModelIndex BookAppModel::findId(BookAppItem* item, const QString& id) const
{
    for (const auto& child : item->children) {
        if (child->id == id)
            return indexOfItem(child.get());
        const QModelIndex found = findId(child.get(), id);
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

QModelIndex BookAppModel::indexForId(const QString& id) const
{
    return m_root ? findId(m_root.get(), id) : QModelIndex();
}

void BookAppModel::refreshBookIds(BookAppItem* item)
{
    for (const auto& child : item->children) {
        // The ids are replaced in place, so indexes stay valid. Folders not loaded yet need
        // nothing, as they fetch the ids when they are read.
        if (child->type == BookAppItem::BookSet)
            child->bookIds = VokBookapps::instance()->getRelatedBooks(child->id);
        else
            refreshBookIds(child.get());
    }
}

void BookAppModel::onGetRelatedBooks()
{
    refreshBookIds(m_root.get());
}

void BookAppModel::onBookappImageChanged(const QString& id)
{
    QModelIndex index = indexForId(id);
    // An app in a folder nobody opened yet gets its mark too: the folders
    // are read, as the statistics walk reads them.
    if (!index.isValid()) {
        // Called for its side effect of loading all folders; the job list itself is dropped.
        statJobs();
        index = indexForId(id);
    }
    // An id that is nowhere in the tree leaves no mark in the settings.
    if (!index.isValid())
        return;
    AppPref::instance()->setValue(newMarkKey(id), true, false);
    emit dataChanged(index, index, {NewMarkRole});
}

void BookAppModel::collectJobs(BookAppItem* item, QVector<StatJob>& jobs)
{
    // Goes through loadChildren, not loadChildrenOf, because views may be attached and must hear
    // of the new rows.
    if (!item->loaded)
        loadChildren(item == m_root.get() ? QModelIndex() : indexOfItem(item));
    // The recursion loads rows into the lists of the children, not into this one, so the loop
    // stays valid.
    for (const auto& child : item->children) {
        if (child->type == BookAppItem::BookSet)
            jobs.append({child->id, child->bookIds});
        else
            collectJobs(child.get(), jobs);
    }
}

QVector<BookAppModel::StatJob> BookAppModel::statJobs()
{
    QVector<StatJob> jobs;
    // Folders not shown yet are read here, on the GUI thread, so the worker
    // only counts.
    collectJobs(m_root.get(), jobs);
    return jobs;
}

void BookAppModel::applyPercent(int generation, const QString& appId, double learned, double finished)
{
    if (generation != m_generation)
        return;
    // An app may sit in more than one folder: every copy shows the figures.
    std::vector<BookAppItem*> stack{m_root.get()};
    while (!stack.empty()) {
        BookAppItem* item = stack.back();
        stack.pop_back();
        for (const auto& child : item->children) {
            // The type is compared as well, so a folder with the same id gets no figures.
            if (child->id == appId && child->type == BookAppItem::BookSet) {
                child->learnedPercent = learned;
                child->finishedPercent = finished;
                const QModelIndex index = indexOfItem(child.get());
                emit dataChanged(index, index, {LearnedPercentRole, FinishedPercentRole});
            }
            stack.push_back(child.get());
        }
    }
}
