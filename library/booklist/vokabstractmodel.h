#pragma once

#include <QAbstractItemModel>
#include <QString>

#include "vokbook.h"

// The shared base of the book and pack item models: the roles their one
// delegate (VokChangeBookSheetDelegate) reads, and the questions a list view
// asks of a row whatever the model.
class VokAbstractModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Role numbers are fixed: the delegate, the views and the pack model
    // read them by number.
    enum Role {
        BookTooltipRole = Qt::UserRole + 1,   // 33: the row's description
        BookProgressRole = Qt::UserRole + 2,  // 34: the stored download progress
        BookTypeRole = Qt::UserRole + 3,      // 35: the book type
        PackStateRole = Qt::UserRole + 4,     // 36: percent, -1 to download, -2 to update, none when ready
        ItemKindRole = Qt::UserRole + 5,      // 37: the pack model's kind text ("kbase" rows)
        BookIdRole = Qt::UserRole + 6,        // 38: the book id
        IconNameRole = Qt::UserRole + 7,      // 39: the skin picture of column 1
    };

    // Book types with a meaning of their own in the lists.
    enum BookType {
        NormalBook = 0,
        ChapterBook = 1,    // a book with chapters
        CollectionBook = 2,
        ChapterOfBook = 3,
        SubBookHolder = 10, // a book with sub-books of its own
    };

    // Download progress values that are not a percent.
    enum Progress {
        ProgressFinished = -3,
        ProgressCanceled = -4,
    };

    // Pack states that are not a percent.
    enum PackState {
        PackMissing = -1,  // the book's pack must be downloaded
        PackOutdated = -2, // the installed pack waits for an update
    };

    using QAbstractItemModel::QAbstractItemModel;

    virtual QModelIndex indexOfBook(const QString& bookId) const;
    virtual bool isBookIndex(const QModelIndex& index) const = 0;
    virtual const VokBook& bookAt(const QModelIndex& index) const = 0;

    // Types that list sub-books: they show an arrow and open a list.
    static bool hasSubBooks(int type);
    // Types that can be learned and played.
    static bool isLearnable(int type) { return type != ChapterBook && type != CollectionBook; }
};
