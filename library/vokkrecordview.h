#pragma once

#include <QColor>
#include <QFrame>
#include <QModelIndex>
#include <QPointer>

#include "vokkrecord.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class VokChangeKbaseMenu;
class VokKrecordModel;
class VokStatWidget;
class VokTableView;

// The content of the item list page: the items of a book, of a book or kbase
// at one rank, or of the notebook, beside the rank chart that chooses the
// rank; above them the kbase bar (kbase lists only) and the buttons to
// learn or play the chosen rank and to mark the checked items in a batch.
//
// A click on a row opens it in the detail page; on its check box it checks
// the row, on its speaker it speaks the item, on its rank icon it opens the
// rank menu of the item's kbase. The view never opens a page itself: it
// emits what the page's owner connects.
class VokKrecordView : public QFrame
{
    Q_OBJECT
    // Colours of the list, for the skin's style sheet; shared by every list
    // delegate of the program.
    Q_PROPERTY(QColor borderLineColor READ borderLineColor WRITE setBorderLineColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
public:
    // The most rows a batch can mark.
    static constexpr int MaxChecked = 99;
    // Sections 0 and 2 of the table.
    static constexpr int NarrowColumnWidth = 46;
    static constexpr int StartDelayMs = 20;

    explicit VokKrecordView(QWidget* parent = nullptr);

    QColor borderLineColor() const;
    void setBorderLineColor(const QColor& color);
    QColor textColor() const;
    void setTextColor(const QColor& color);
    QColor hoverColor() const;
    void setHoverColor(const QColor& color);

    VokTableView* table() const { return m_table; }
    VokKrecordModel* model() const { return m_model; }
    VokStatWidget* statWidget() const { return m_stat; }
    VokChangeKbaseMenu* kbaseMenu() const { return m_kbaseMenu; }
    QPushButton* learnButton() const { return m_learnButton; }
    QPushButton* playButton() const { return m_playButton; }
    QPushButton* batchButton() const { return m_batchButton; }
    QFrame* kbaseBar() const { return m_kbaseFrame; }
    QString bookId() const { return m_bookId; }
    int kbaseId() const { return m_kbiid; }
    // The rank menu of the batch button (the kbase's shared rank menu).
    QMenu* batchMenu() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void enterKrecordItem(const QString& bookId, int kbiid, int rank, const QModelIndex& index);
    void learn();
    void favoriteChanged();
    void learnRank(const QString& bookId, int kbiid, int rank, int count);
    void play(const QString& bookId, int kbiid, int rank, int count);
    // A row's comments action: the window that shows the list hands it on
    // to the account subsystem's comment (error report) dialog.
    void commentsRequested(const VokKrecord& krecord);

public slots:
    void start(const QString& bookId, int kbiid, int rank, int total);
    void onRankChanged();
    void onStart();
    void onItemClicked(const QModelIndex& index);
    void onOpenKrecord(const QModelIndex& index);
    void onMenuTriggered(QAction* action);
    void onSyncLinkDataFinished();
    void updateLinkData();
    void onCurrentRankChanged(int rank, int count);
    void onKbaseChanged(int kbiid);
    void onLearnedCount(int count);
    void onShowMaskAsMenu();
    void onBatchMarkAsTriggered(QAction* action);
    // A choice of the kbase's shared rank menu: for the row or the batch,
    // whichever of this view showed it last.
    void onRankMenuTriggered(QAction* action);
    void onKrecordChanged(const QString& bookId);
    void onLearn();
    void onPlay();
    void onCheckedCountExceeded();

private:
    void buildBars();
    void buildChart();
    void createModel();
    void refreshStat();
    void updateBatchText();
    void updateLearnText();
    bool isNotebook() const;
    void scrollToTopWhenFilled();
    void useBatchMenu(int kbiid);
    void popUpRankMenu(const QModelIndex& index);
    void changeRank(const QModelIndex& index, int rank);
    void removeFromNotebook(const QModelIndex& index);

    VokTableView* m_table = nullptr;
    VokKrecordModel* m_model = nullptr;
    QString m_bookId;
    int m_kbiid = 0;
    VokStatWidget* m_stat = nullptr;
    QPushButton* m_learnButton = nullptr;
    QPushButton* m_playButton = nullptr;
    QPushButton* m_batchButton = nullptr;
    VokChangeKbaseMenu* m_kbaseMenu = nullptr;
    QFrame* m_kbaseFrame = nullptr;
    int m_total = 0;
    // The batch button's menu, watched for its show event.
    QPointer<QMenu> m_batchMenu;
    // Set while a row's rank menu pops up: the kbase's one menu then serves
    // that row, not the batch.
    bool m_rowMenuShowing = false;
    // Which of this view's uses showed the shared menu last.
    enum class MenuUse { Row, Batch };
    MenuUse m_menuUse = MenuUse::Row;
};
