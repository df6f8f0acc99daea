#pragma once

#include <QListView>
#include <QModelIndex>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

class TovSkin;

// The icon grid of the book apps: folders open a further level of the grid,
// book sets open their books. The model is always BookAppModel::instance();
// the root index is the level shown (invalid for the top of the app tree).
// Clicks become signals that the main window acts on.
class BookAppView : public QListView
{
    Q_OBJECT
public:
    explicit BookAppView(QWidget* parent = nullptr);

    // Shows the children of item (loading them first); an invalid index
    // shows the top level.
    void enter(const QModelIndex& item);

    // True when going back from the first level shown leaves the view
    // (returnToOrigin) only at the top of the tree; false when the view was
    // opened straight into a folder, so going back from it leaves the view.
    bool openedFromTop() const { return m_openedFromTop; }
    void setOpenedFromTop(bool fromTop) { m_openedFromTop = fromTop; }

    // The cell width for n items in width pixels with cells of at least
    // baseWidth: whole columns, one pixel less when they divide the width
    // exactly, never wider than baseWidth + 38. 0 when nothing fits.
    static int cellWidthFor(int width, int n, int baseWidth);
    // The base cell of every grid: the app width plus 15 pixels for each
    // font level below 3, and 111 high. A level outside 1..5 counts as 3.
    static QSize baseGridSize(int appWidth, int fontLevel);

    QSize minimumSizeHint() const override;

signals:
    void enterAppShortCut(const QVector<QString>& bookIds, const QString& name);
    // Declared for the sheet, which forwards it; nothing emits it here.
    void learnBook(const QString& bookId, int count);
    void bookNotExist(const QString& bookId);
    void enterSubApp(const QModelIndex& index);
    void returnToOrigin();

public slots:
    void onBookAppItemClicked(const QModelIndex& index);
    void onGoback();
    void adjustGridSize();
    void onSkinAboutToChange(TovSkin* skin);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Handles a click at pos (view coordinates) on index.
    void clickAt(const QModelIndex& index, const QPoint& pos);

    bool m_openedFromTop = true;
    // Where the click that clicked() reports was released.
    QPoint m_releasePos;
};
