#pragma once

#include <map>
#include <memory>

#include <QAbstractItemModel>
#include <QImage>
#include <QVector>

#include "bookappitem.h"
#include "bookappstats.h"
#include "voksingleton.h"

// The one item model behind every book apps grid: a tree of folders and book
// sets read from the bookapps table, with icons, a "new" mark kept in the
// settings and the learning progress of each book set.
//
// The tree lives on the GUI thread only. The progress is counted by
// VokAppMemStat on a list of book sets taken from the tree; its results come
// back as queued calls tagged with the tree's generation, so a result for a
// tree that a reload replaced is dropped, and the worker never touches an
// item.
class BookAppModel : public QAbstractItemModel, public VokSingleton<BookAppModel>
{
    Q_OBJECT
    friend class VokSingleton<BookAppModel>;
public:
    enum Role {
        IsFolderRole = Qt::UserRole + 3,
        IconRectRole = Qt::UserRole + 5,
        TextRectRole = Qt::UserRole + 6,
        LearnedPercentRole = Qt::UserRole + 10,
        LearnedImageRole = Qt::UserRole + 11,
        FinishedPercentRole = Qt::UserRole + 12,
        FinishedImageRole = Qt::UserRole + 13,
        NewMarkRole = Qt::UserRole + 14,
    };

    // One book set to count: its app id and its books.
    struct StatJob
    {
        QString appId;
        QVector<QString> bookIds;
    };

    // instance(), then a reload (the model also reloads by itself when the
    // apps sync installed new apps data).
    static void reloadAll();
    // The settings key of an app's "new" mark.
    static QString newMarkKey(const QString& id);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Stores the painted rectangles (no signal) and writes the "new" mark;
    // false in every case, as the views expect.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Reads the children of a folder (once) before a view shows it.
    void loadChildren(const QModelIndex& index);
    // The first item with that id, depth first below the root.
    QModelIndex indexForId(const QString& id) const;
    BookAppItem* itemOf(const QModelIndex& index) const;

    // Every book set of the tree, depth first, loading the folders on the
    // way: what the statistics thread counts.
    QVector<StatJob> statJobs();
    // The tree's generation: it grows with each reload.
    int generation() const { return m_generation; }

public slots:
    void onLoginSucceed();
    // Refreshes the books of every book set (after a books sync).
    void onGetRelatedBooks();
    // A changed app picture: its app is marked "new", also one in a folder
    // not opened yet.
    void onBookappImageChanged(const QString& id);
    // A book set's progress, counted for tree generation: applied when that
    // tree is still the current one.
    void applyPercent(int generation, const QString& appId, double learned, double finished);

private:
    BookAppModel();
    ~BookAppModel() override;

    void reload();
    void buildRoot();
    void loadChildrenOf(BookAppItem* item);
    void refreshBookIds(BookAppItem* item);
    void collectJobs(BookAppItem* item, QVector<StatJob>& jobs);
    QModelIndex indexOfItem(BookAppItem* item) const;
    QModelIndex findId(BookAppItem* item, const QString& id) const;
    QVariant imageAt(const QString& path) const;
    QVariant iconOf(const BookAppItem* item) const;

    std::unique_ptr<BookAppItem> m_root;
    int m_generation = 0;
    // Path -> image, emptied on each reload.
    mutable std::map<QString, QImage> m_images;
};
