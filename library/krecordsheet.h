#pragma once

#include <QModelIndex>
#include <QVector>

#include "vokkrecord.h"
#include "voklistcursor.h"
#include "voksheet.h"

class VokKrecordView;

// The item list page: the items of a book, of a book or a kbase at one rank,
// or of the notebook (VokKrecordView), under the page's top bar with the
// book's name. Its owner opens it with start() and hears from it which item
// to show in detail, which rank to learn or play, and, when the page is
// left after ranks were changed on it, that the learning figures are stale.
class KrecordSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit KrecordSheet(QWidget* parent = nullptr);

    VokKrecordView* view() const { return m_view; }
    // The ids of the listed rank read so far (empty before the first list),
    // without reading more: auto-play starts from them and reads the rest
    // (past rankIdsEnd(), unless that is done) in the background.
    QVector<int> rankIds() const;
    VokListCursor rankIdsEnd() const;

signals:
    void enterKrecordItem(const QString& bookId, int kbiid, int rank, const QModelIndex& index);
    void learn();
    void markFinished();
    void learnRank(const QString& bookId, int kbiid, int rank, int count);
    void play(const QString& bookId, int kbiid, int rank, int count);
    // "comments" of an item's rank menu: the main window opens the dialog.
    void commentsRequested(const VokKrecord& krecord);

public slots:
    void start(const QString& bookId, int kbiid, int rank, int total);
    void onRankChanged();
    // Leaving the page.
    void closeSheet() override;

private:
    VokKrecordView* m_view = nullptr;
};
