#pragma once

#include <QPoint>
#include <QPointer>
#include <QToolBar>

class QAbstractButton;
class QActionGroup;
class QFrame;
class QGridLayout;
class QLayout;

// The learn page's answer tool bar: Show Answer, Known, Forget and Skip with
// the settings and alignment buttons, their texts in each answer mode and
// their hot-key tips, and where the bar lies on the page.
//
// The bar docks in one of two ways. Fixed, it lies horizontally below the
// card. Movable, it lies on the side of the page's centre that the current
// user stored ("%1/learnsheet_toolbar": 1 left, 2 right, 32 top, 64 bottom;
// left while nothing is stored), chosen by turning it with its alignment
// button or by dragging it onto a band along an edge of the page. Where it
// lies is kept on the page, whose skin reads it: "tool_align" is the side it
// is docked on, "toolbar_align" the side a drag offers.
class LearnToolBar : public QToolBar
{
    Q_OBJECT
public:
    // The data of the bar's actions.
    enum ActionData { Known = 0, Forget = 1, Skip = 2, ShowAnswer = 3, Play = 4, Align = 6, Settings = 7 };
    // How the page takes an answer; the Known and Forget texts follow it.
    enum AnswerMode { NormalMode = 0, MarkingMode = 1, RightWrongMode = 2, NextMode = 3 };

    explicit LearnToolBar(QWidget* parent = nullptr);

    // The answer actions in one group: its triggered(QAction*) is the page's.
    QActionGroup* answerActions() const { return m_actions; }
    QAction* actionByData(int data) const;
    QAbstractButton* buttonByData(int data) const;

    // The Known and Forget texts of an answer mode; Forget is checked in NextMode.
    void showAnswerMode(int mode);
    // Show Answer reads "Hide Answer" and is checked while the answer shows.
    void showAnswerShown(bool shown);
    // The Known and Forget tips name the plain keys or, for cards whose keys
    // need Ctrl, the Ctrl keys.
    void showHotKeysFor(bool ctrlStyle);

    // Where the bar may lie: the page that carries its alignment, the grid
    // holding the page's centre, that centre, and the layout below the card.
    void setDockSites(QWidget* page, QGridLayout* grid, QWidget* centre, QLayout* belowCard);
    // A dragged bar lands on the page below this widget (the page's title).
    void setDropTop(QWidget* title) { m_dropTop = title; }
    // The page's area whose bands take a dragged bar, in page coordinates.
    QRect dropArea() const;
    // Puts the bar below the card, or on the stored side when it is movable.
    void locate(bool movable);
    // The side stored for the current user, fallback when none is.
    int storedAlign(int fallback) const;
    // Stores the next side of the turn left, bottom, right, top.
    void turn();

    // The side of area whose band (band thick) holds pos: Qt::AlignTop,
    // AlignBottom, AlignLeft or AlignRight, tried in that order; 0 for none.
    static int dropSide(const QRect& area, const QSize& band, const QPoint& pos);
    // A drag over pos of the page's area: offers its side and shows the drop
    // frame there when the side is not the stored one; false otherwise.
    bool offerDrop(const QRect& area, const QPoint& pos);
    // The drag left: the drop frame goes unless the cursor is still on it.
    void leaveDrop();
    // Stores the side the drag offered and takes the drop frame away.
    void drop();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void addSpacer(bool expanding);
    QString alignKey() const;
    int pageAlign() const;
    QSize bandSize() const;
    void fixBelowCard();
    void dockOn(int align);
    void takeOutOfLayouts();
    void repolishAll();
    void updateForgetText();

    QActionGroup* m_actions = nullptr;
    QPointer<QWidget> m_page;
    QGridLayout* m_grid = nullptr;
    QWidget* m_centre = nullptr;
    QLayout* m_belowCard = nullptr;
    QPointer<QWidget> m_dropTop;
    // The frame that shows where a dragged bar would lie; made on first use.
    QFrame* m_dropFrame = nullptr;
    QPoint m_pressPosition;
};
