/*
 * Fills the book rows from the catalogue, either a whole kbase list or a parent's sub-books page
 * by page. setSource() starts over, and fetchMore() continues at m_offset.
 */
#include "vokbookmodel.h"

#include "vokbooks.h"

VokBookModel::VokBookModel(const QString& parentBookId)
    : m_parentBookId(parentBookId)
{
    replaceRows({}, false);
    if (!parentBookId.isEmpty())
        setSource(parentBookId, 0, AllBooks);
}

void VokBookModel::setSource(const QString& parentBookId, int kbaseIid, int listType)
{
    m_parentBookId = parentBookId;
    m_kbaseIid = kbaseIid;
    m_listType = listType;
    m_offset = 0;
    m_canFetch = false;
    replaceRows({}, false);
    fetchPage();
}

void VokBookModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    fetchPage();
}

void VokBookModel::fetchPage()
{
    QVector<VokBook> rows;
    int delivered = 0;
    if (m_parentBookId.isEmpty()) {
        VokBooks::instance()->bookList(rows, m_kbaseIid, m_listType);
        delivered = rows.size();
        m_canFetch = false;
    } else {
        delivered = VokBooks::instance()->childBookList(rows, m_parentBookId, m_offset, PageSize);
        // A full page may have a successor: 2300 sub-books come as 1000, 1000 and 300, while
        // exactly 2000 need a third, empty fetch to end.
        m_canFetch = delivered == PageSize;
    }
    // Moved on before appendRows(), whose signals may make a view fetch again.
    m_offset += delivered;
    appendRows(rows);
}

void VokBookModel::onBookChanged(const QString& bookId)
{
    if (bookId != m_parentBookId)
        return;
    setSource(m_parentBookId, m_kbaseIid, m_listType);
}
