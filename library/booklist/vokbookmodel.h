#pragma once

#include "vokabstractbookmodel.h"

// The books of a kbase (all, used or favourite books) or the sub-books of a
// collection, read from the catalogue; sub-books come in pages of 1000.
class VokBookModel : public VokAbstractBookModel
{
    Q_OBJECT
public:
    static constexpr int PageSize = 1000;
    // The list types of a kbase, the numbers of the book list page's views.
    enum ListType { AllBooks = 1, UsedBooks = 2, FavoriteBooks = 3 };

    explicit VokBookModel(const QString& parentBookId = QString());

    void setSource(const QString& parentBookId, int kbaseIid, int listType);
    void fetchMore(const QModelIndex& parent) override;

    QString parentBookId() const { return m_parentBookId; }
    int kbaseIid() const { return m_kbaseIid; }
    int listType() const { return m_listType; }

public slots:
    void onBookChanged(const QString& bookId);

private:
    void fetchPage();

    QString m_parentBookId;
    int m_kbaseIid = -1;
    int m_listType = AllBooks;
    int m_offset = 0;
};
