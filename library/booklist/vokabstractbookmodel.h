#pragma once

#include <QString>
#include <QVector>

#include "vokabstractmodel.h"
#include "vokbook.h"

// The rows of a list of books and what a list shows of them beside the
// record: the mark on the user's current book, an icon per book type and
// the state of the pack that delivers each book, kept up to date from the
// pack download signals.
//
// data() and the delegate's paint() run for every visible row while the
// list scrolls, so they read only memory: the description, the installed
// state of each row's packs and the up-to-date pack of each row are read
// when the rows are loaded, and renewed when a pack finishes or is
// cancelled and when the catalogue reports a changed book. The shown
// download progress lives only in these rows and never goes back.
class VokAbstractBookModel : public VokAbstractModel
{
    Q_OBJECT
public:
    enum Column { NameColumn = 0, MarkColumn = 1 };
    static constexpr int MarkColumnWidth = 30;

    VokAbstractBookModel();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;

    QModelIndex indexOfBook(const QString& bookId) const override;
    bool isBookIndex(const QModelIndex& index) const override;
    const VokBook& bookAt(const QModelIndex& index) const override;

    // Shows the given books as they are; nothing more is fetched.
    void setBooks(const QVector<VokBook>& books);

    QString currentBookId() const { return m_currentBookId; }
    bool showsFullNames() const { return m_fullNames; }
    // The row height of the skin's font size level.
    static int rowHeight(int fontSizeLevel);

public slots:
    void onCurrentBookChanged();
    void onSyncPackStarted(int packId);
    void onSyncPackFinished(int packId);
    void onSyncPackCanceled(int packId);
    void onSyncPackProgress(int packId, int percent);

protected:
    // Replaces the rows inside a model reset and reads what they show.
    void replaceRows(QVector<VokBook> rows, bool fullNames);
    void appendRows(const QVector<VokBook>& rows);

    bool m_canFetch = false;

private:
    // What a row shows that the record does not hold, read with the rows.
    struct RowFacts
    {
        QString toolTip;
        int usablePackId = -2;
        int firstAvailablePack = 0;
    };

    RowFacts readFacts(const VokBook& book) const;
    QVariant packState(int row) const;
    QVariant iconName(const VokBook& book) const;
    // Visits the rows of a pack (by pkiid or pkiids) and emits dataChanged
    // for those whose progress the step changed.
    template <typename Step>
    void updatePackRows(int packId, Step step);
    void renewFactsOfPack(int packId);
    void onBookChangedInCatalogue(const QString& bookId);
    void markCurrentBook(const QString& bookId);

    QVector<VokBook> m_rows;
    QVector<RowFacts> m_facts;
    QString m_currentBookId;
    bool m_fullNames = true;
    int m_fontSizeLevel = 3;
    bool m_hasSubBookRows = false;
};
