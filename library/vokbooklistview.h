#pragma once

#include <QColor>
#include <QFrame>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QVector>

#include "vokbook.h"

class QScrollArea;
class VokBookBarView;
class VokBookModel;
class VokBookTreeView;
class VokStatWidget;

// One list of books: the books of a kbase, the notebook, a given list, or a
// collection's page (its sub-books under the book's header bar, and its
// learn chart). It turns clicks into requests (open a book or a collection,
// open a pack, learn, play, read) that its owner forwards; it opens no page
// itself.
//
// The style properties write values that every book and pack list of the
// process shares, so the skin sets them once.
class VokBookListView : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString kbaseFontSize READ kbaseFontSize WRITE setKbaseFontSize)
    Q_PROPERTY(QString descFontSize READ descFontSize WRITE setDescFontSize)
    Q_PROPERTY(QColor borderLineColor READ borderLineColor WRITE setBorderLineColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
    Q_PROPERTY(int leftMargin READ leftMargin WRITE setLeftMargin)
public:
    // A second click on the same book within this time is a double click,
    // not a second request.
    static constexpr int RepeatClickMs = 500;
    static constexpr int FocusDelayMs = 10;

    explicit VokBookListView(const QString& parentBookId = QString(), QWidget* parent = nullptr);

    void load(int listType, int kbaseIid);
    void setBooks(const QVector<VokBook>& books);
    void setParentBook(const QString& bookId);

    QString parentBookId() const { return m_parentBookId; }
    int listType() const { return m_listType; }
    int kbaseIid() const { return m_kbaseIid; }
    VokBookModel* model() const { return m_model; }
    VokBookTreeView* tree() const { return m_tree; }
    VokBookBarView* bar() const { return m_bar; }
    VokStatWidget* statWidget() const { return m_stat; }

    QString kbaseFontSize() const { return QString(); }
    void setKbaseFontSize(const QString& size);
    QString descFontSize() const { return QString(); }
    void setDescFontSize(const QString& size);
    QColor borderLineColor() const { return Qt::black; }
    void setBorderLineColor(const QColor& color);
    QColor hoverColor() const { return Qt::black; }
    void setHoverColor(const QColor& color);
    int leftMargin() const;
    void setLeftMargin(int margin);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void enterBook(const QString& bookId);
    void showChildBooks(const QString& bookId);
    void selectedBookChanged(const QString& bookId, bool learnable);
    void enterPack(int packId);
    void learn();
    void play(const QString& bookId, int kbiid, int rank, int count);
    void showStatBar(const QString& bookId);
    void favoriteChanged();
    void readBook(const QString& bookId);
    void rankClicked(const QString& bookId, int kbiid, int rank, int count);

public slots:
    void onItemClicked(const QModelIndex& index);
    void onDownload(const QModelIndex& index);
    void onExpandNode(const QModelIndex& index);
    void onNodeExpanded(const QModelIndex& index);
    void onReadBook();
    void onLearnedCount(int count);
    void onPlay();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTree(bool fitRows);
    void buildBookPage(const QString& bookId);
    void refresh();
    void reloadFavorites();
    bool acceptClick(const QString& bookId) const;

    QString m_parentBookId;
    int m_listType = 0;
    int m_kbaseIid = -1;
    VokBookModel* m_model = nullptr;
    VokBookTreeView* m_tree = nullptr;
    VokBookBarView* m_bar = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    VokStatWidget* m_stat = nullptr;
    // Where the last click on the list was released, in viewport pixels.
    QPoint m_releasePos;
};
