/*
 * Default answers for list models: no book is found, and three types open sub-lists.
 */
#include "vokabstractmodel.h"

QModelIndex VokAbstractModel::indexOfBook(const QString& /*bookId*/) const
{
    return QModelIndex();
}

bool VokAbstractModel::hasSubBooks(int type)
{
    return type == ChapterBook || type == CollectionBook || type == SubBookHolder;
}
