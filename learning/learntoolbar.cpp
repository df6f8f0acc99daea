/*
 * Builds the answer buttons from a table and finds them again by the number in their data, which
 * is how the text, check and tip methods reach them. For docking, setDockSites has to come first;
 * locate then reads the current user's side from AppPref and moves the bar and the page's centre
 * within the grid. turn and drop only store a side, so the bar stays put until locate is called
 * again. During a drag the offered side waits in the page's "toolbar_align" property, written by
 * offerDrop and read by drop.
 */
#include "learntoolbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QFrame>
#include <QGridLayout>
#include <QMap>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

#include "apppref.h"
#include "vokpref.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

// The bar's texts belong to the learn page: they are translated in its context.

namespace {

// Plain ints, because the sides pass through the settings, the page's properties and a QMap as
// int.
constexpr int AlignLeft = Qt::AlignLeft;
constexpr int AlignRight = Qt::AlignRight;
constexpr int AlignTop = Qt::AlignTop;
constexpr int AlignBottom = Qt::AlignBottom;

bool isJapaneseEdition()
{
    const VokPref* pref = Vok::settings();
    return pref && pref->isJapaneseEdition();
}

} // namespace

LearnToolBar::LearnToolBar(QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("toolbar"));
    setMouseTracking(true);
    m_actions = new QActionGroup(this);
    // A QActionGroup is exclusive by default, and checking Forget would then uncheck Show Answer.
    // The group here only gathers the triggered signals.
    m_actions->setExclusive(false);
    struct Entry
    {
        QString text;
        const char* objectName;
        QString toolTip;
        int data;
        bool checkable;
    };
    // The order of the entries is the order on the bar.
    const Entry entries[] = {
        {QCoreApplication::translate("LearnSheet", "Show Answer"), "showAnswer",
         QCoreApplication::translate("LearnSheet", "hotKey: space"), ShowAnswer, true},
        {QCoreApplication::translate("LearnSheet", "Known"), "known",
         QCoreApplication::translate("LearnSheet", "hotKey: N;Z"), Known, false},
        {QCoreApplication::translate("LearnSheet", "Forget"), "forget",
         QCoreApplication::translate("LearnSheet", "hotKey: M;X"), Forget, true},
        {QCoreApplication::translate("LearnSheet", "Skip"), "skip", QCoreApplication::translate("LearnSheet", "hotKey: ."),
         Skip, false},
        {QCoreApplication::translate("MainWindow", "settings"), "learnSetting", QString(), Settings, false},
        {QCoreApplication::translate("LearnSheet", "Toolbar align"), "toolbarAlign",
         QCoreApplication::translate("LearnSheet", "Toolbar align tip"), Align, false},
    };
    for (const Entry& entry : entries) {
        QAction* action = Vok::addToolBarAction(this, entry.text, QLatin1String(entry.objectName), entry.toolTip,
                                                entry.data, entry.checkable, false);
        action->setCheckable(entry.checkable);
        m_actions->addAction(action);
        // A fixed spacer follows each button but the last. After Forget an expanding one stands
        // between two fixed ones, which pushes Skip, the settings and the alignment button to the
        // far end of the bar.
        switch (entry.data) {
        case ShowAnswer:
        case Known:
        case Skip:
        case Settings:
            addSpacer(false);
            break;
        case Forget:
            addSpacer(false);
            addSpacer(true);
            addSpacer(false);
            break;
        default:
            break;
        }
    }
}

void LearnToolBar::addSpacer(bool expanding)
{
    // The expanding spacer is a bare widget, while the fixed one is a frame with an object name,
    // by which the skin can style it and repolishAll finds it again.
    if (expanding) {
        auto* spacer = new QWidget(this);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        addWidget(spacer);
        return;
    }
    QFrame* spacer = Vok::namedFrame(this, "toolbarSpacer");
    spacer->setFrameShape(QFrame::NoFrame);
    addWidget(spacer);
}

QAction* LearnToolBar::actionByData(int data) const
{
    const QList<QAction*> actions = m_actions->actions();
    for (QAction* action : actions) {
        // An action without data would read as 0 through toInt, which is Known, so the validity is
        // tested first.
        if (action->data().isValid() && action->data().toInt() == data)
            return action;
    }
    return nullptr;
}

QAbstractButton* LearnToolBar::buttonByData(int data) const
{
    QAction* action = actionByData(data);
    // The button is the widget the tool bar made for the action. An unknown number gives null, and
    // so does an action whose widget is no button.
    return action ? qobject_cast<QAbstractButton*>(widgetForAction(action)) : nullptr;
}

// ---- Texts ----

void LearnToolBar::showAnswerMode(int mode)
{
    QAction* known = actionByData(Known);
    QAction* forget = actionByData(Forget);
    if (!known || !forget)
        return;
    // Must precede setChecked below, as a check has its effect on a checkable action.
    forget->setCheckable(true);
    switch (mode) {
    case NextMode:
        known->setText(QCoreApplication::translate("LearnSheet", "Known"));
        forget->setText(QCoreApplication::translate("LearnSheet", "Next"));
        break;
    case RightWrongMode:
        known->setText(QCoreApplication::translate("LearnSheet", "Right"));
        forget->setText(QCoreApplication::translate("LearnSheet", "Wrong"));
        break;
    // NormalMode, MarkingMode and unknown modes share these texts. Forget goes through
    // updateForgetText because its wording can depend on the side the bar lies on.
    default:
        known->setText(QCoreApplication::translate("LearnSheet", "Known"));
        updateForgetText();
        break;
    }
    // Also clears the check that a click or an earlier NextMode left behind. setChecked emits
    // toggled but not triggered, so the page does not take this for an answer.
    forget->setChecked(mode == NextMode);
}

void LearnToolBar::updateForgetText()
{
    QAction* forget = actionByData(Forget);
    if (!forget)
        return;
    QAbstractButton* button = buttonByData(Forget);
    if (!isJapaneseEdition()) {
        forget->setText(QCoreApplication::translate("LearnSheet", "Forget"));
        return;
    }
    // In the Japanese edition the text follows the docked side: 32 (top) and 64 (bottom) give the
    // wide text, while 1 (left) gives the "two_line" style with the text "Forget2".
    const int align = pageAlign();
    const bool wide = align == AlignTop || align == AlignBottom;
    if (button) {
        button->setProperty("text_type", wide ? QStringLiteral("wide") : QStringLiteral("two_line"));
        // A style sheet does not look at a changed property by itself, so the button is polished
        // again after the property is set.
        Vok::repolish(button);
    }
    forget->setText(wide ? QCoreApplication::translate("LearnSheet", "Forget")
                         : QCoreApplication::translate("LearnSheet", "Forget2"));
}

void LearnToolBar::showAnswerShown(bool shown)
{
    QAction* show = actionByData(ShowAnswer);
    if (!show)
        return;
    show->setCheckable(true);
    show->setChecked(shown);
    show->setText(shown ? QCoreApplication::translate("LearnSheet", "Hide Answer")
                        : QCoreApplication::translate("LearnSheet", "Show Answer"));
}

void LearnToolBar::showHotKeysFor(bool ctrlStyle)
{
    QAction* known = actionByData(Known);
    QAction* forget = actionByData(Forget);
    if (!known || !forget)
        return;
    known->setToolTip(ctrlStyle ? QCoreApplication::translate("LearnSheet", "hotKey: Ctrl+N;Ctrl+Z")
                                : QCoreApplication::translate("LearnSheet", "hotKey: N;Z"));
    forget->setToolTip(ctrlStyle ? QCoreApplication::translate("LearnSheet", "hotKey: Ctrl+M;Ctrl+X")
                                 : QCoreApplication::translate("LearnSheet", "hotKey: M;X"));
}

// ---- Docking ----

void LearnToolBar::setDockSites(QWidget* page, QGridLayout* grid, QWidget* centre, QLayout* belowCard)
{
    // Once the grid is set, the docking code uses the centre and the layout below the card without
    // a null test, so these have to be given together with it. A page that is destroyed later is
    // noticed through its QPointer.
    m_page = page;
    m_grid = grid;
    m_centre = centre;
    m_belowCard = belowCard;
}

int LearnToolBar::pageAlign() const
{
    // 0 means that there is no page or that the bar has not been docked on a side yet.
    return m_page ? m_page->property("tool_align").toInt() : 0;
}

QString LearnToolBar::alignKey() const
{
    // Built anew on each call, so after a change of user the next locate reads that user's side.
    return QStringLiteral("%1/learnsheet_toolbar").arg(AppPref::instance()->currentUserId());
}

int LearnToolBar::storedAlign(int fallback) const
{
    return AppPref::instance()->value(alignKey(), fallback).toInt();
}

void LearnToolBar::turn()
{
    static const QMap<int, int> nextSide{{AlignLeft, AlignBottom},
                                         {AlignBottom, AlignRight},
                                         {AlignRight, AlignTop},
                                         {AlignTop, AlignLeft}};
    const int align = storedAlign(AlignLeft);
    // A stored 64 (bottom) becomes 2 (right). With nothing stored the turn starts from the left
    // and stores the bottom. A value that is no known side is written back unchanged.
    AppPref::instance()->setValue(alignKey(), nextSide.value(align, align));
}

void LearnToolBar::locate(bool movable)
{
    if (QAction* align = actionByData(Align))
        align->setVisible(movable);
    // The alignment button is shown or hidden even before the dock sites are known; placing the
    // bar needs the grid.
    if (!m_grid)
        return;
    if (!movable) {
        // The stored side is neither read nor changed here, so a bar that becomes movable again
        // returns to it.
        fixBelowCard();
        return;
    }
    dockOn(storedAlign(AlignLeft));
    if (QAction* align = actionByData(Align))
        align->setToolTip(QCoreApplication::translate("LearnSheet", "Toolbar align tip"));
}

void LearnToolBar::fixBelowCard()
{
    setOrientation(Qt::Horizontal);
    // The bar already lies below the card, and a repeated call must not move it behind widgets
    // added after it.
    if (m_belowCard->indexOf(this) >= 0)
        return;
    // removeWidget does nothing in a layout that does not hold the widget, so each possible place
    // is tried without recording where the bar lies.
    if (QLayout* owner = parentWidget() ? parentWidget()->layout() : nullptr)
        owner->removeWidget(this);
    m_grid->removeWidget(this);
    m_belowCard->addWidget(this);
}

void LearnToolBar::takeOutOfLayouts()
{
    if (QLayout* owner = parentWidget() ? parentWidget()->layout() : nullptr)
        owner->removeWidget(this);
    m_belowCard->removeWidget(this);
    m_grid->removeWidget(this);
    // The centre is taken out too, because its cell changes with the side. This only drops the
    // layout items; the widgets live on until dockOn adds them again.
    m_grid->removeWidget(m_centre);
}

void LearnToolBar::dockOn(int align)
{
    takeOutOfLayouts();
    // The bar and the centre share two cells of the grid. On the left the bar takes row 0, column
    // 0 and the centre row 0, column 1; on the top the centre moves to row 1, column 0 instead.
    // The bottom is the default, so an unknown stored value docks there.
    switch (align) {
    case AlignLeft:
        setOrientation(Qt::Vertical);
        m_grid->addWidget(this, 0, 0, 1, 1);
        m_grid->addWidget(m_centre, 0, 1, 1, 1);
        break;
    case AlignRight:
        setOrientation(Qt::Vertical);
        m_grid->addWidget(m_centre, 0, 0, 1, 1);
        m_grid->addWidget(this, 0, 1, 1, 1);
        break;
    case AlignTop:
        setOrientation(Qt::Horizontal);
        m_grid->addWidget(this, 0, 0, 1, 1);
        m_grid->addWidget(m_centre, 1, 0, 1, 1);
        break;
    default:
        setOrientation(Qt::Horizontal);
        m_grid->addWidget(m_centre, 0, 0, 1, 1);
        m_grid->addWidget(this, 1, 0, 1, 1);
        break;
    }
    show();
    // Has to be written before the two steps below: the skin's rules are matched while polishing,
    // and updateForgetText reads the side back through pageAlign.
    if (m_page)
        m_page->setProperty("tool_align", align);
    repolishAll();
    if (isJapaneseEdition())
        updateForgetText();
}

void LearnToolBar::repolishAll()
{
    // The skin styles the bar and the centre by the page's "tool_align".
    Vok::repolish(this);
    Vok::repolish(m_centre);
    const QList<QFrame*> spacers = findChildren<QFrame*>(QStringLiteral("toolbarSpacer"));
    for (QFrame* spacer : spacers)
        Vok::repolish(spacer);
    const QList<QToolButton*> buttons = findChildren<QToolButton*>();
    for (QToolButton* button : buttons)
        Vok::repolish(button);
}

// ---- Dragging the bar onto the page ----

int LearnToolBar::dropSide(const QRect& area, const QSize& band, const QPoint& pos)
{
    // The top and bottom are tried first, so they win the corners. In an area of 800 by 600 at the
    // origin with a band of 100 by 40, (50, 30) is the top although it also lies in the left band.
    // (750, 300) is the right, since 850 reaches past 799, and (400, 300) is no side. A point
    // above the area, such as one on the title, counts as the top.
    if (pos.y() <= area.top() + band.height())
        return AlignTop;
    if (pos.y() + band.height() >= area.bottom())
        return AlignBottom;
    if (pos.x() <= area.left() + band.width())
        return AlignLeft;
    if (pos.x() + band.width() >= area.right())
        return AlignRight;
    return 0;
}

QSize LearnToolBar::bandSize() const
{
    // The bands are as thick as the Show Answer button.
    QAbstractButton* show = buttonByData(ShowAnswer);
    // The size serves both ways: its height is the thickness of the top and bottom bands, its
    // width that of the left and right ones.
    return show ? show->size() : QSize(30, 30);
}

QRect LearnToolBar::dropArea() const
{
    if (!m_page)
        return QRect();
    // The bands along the page's edges begin below the title.
    QRect area = m_page->rect();
    // Only the top edge moves, the bottom stays. A title at y 0 with a height of 40 gives an area
    // that begins at 41.
    if (m_dropTop)
        area.setTop(m_dropTop->mapTo(m_page, QPoint(0, m_dropTop->height())).y() + 1);
    return area;
}

bool LearnToolBar::offerDrop(const QRect& area, const QPoint& pos)
{
    const QSize band = bandSize();
    const int side = dropSide(area, band, pos);
    // Nothing stored reads as the bottom here, so a first drop there is refused.
    if (side == 0 || side == storedAlign(AlignBottom) || !m_page) {
        // The frame may still be showing from the side the drag passed over before.
        if (m_dropFrame)
            m_dropFrame->hide();
        return false;
    }
    if (!m_dropFrame)
        m_dropFrame = Vok::namedFrame(m_page, "toolbarDragFrame");
    QRect place;
    switch (side) {
    case AlignTop:
        place = QRect(area.left(), area.top(), area.width(), band.height());
        break;
    case AlignBottom:
        place = QRect(area.left(), area.bottom() - band.height(), area.width(), band.height());
        break;
    case AlignLeft:
        place = QRect(area.left(), area.top(), band.width(), area.height());
        break;
    default:
        place = QRect(area.right() - band.width(), area.top(), band.width(), area.height());
        break;
    }
    m_dropFrame->setGeometry(place);
    // The frame has to lie above the page's other children, or the centre could cover it.
    m_dropFrame->raise();
    m_dropFrame->show();
    // drop has no position of its own and stores what the last accepted offer wrote here.
    m_page->setProperty("toolbar_align", side);
    return true;
}

void LearnToolBar::leaveDrop()
{
    // The cursor's screen position is mapped into the frame's own coordinates, where rect() begins
    // at (0, 0).
    if (m_dropFrame && m_dropFrame->isVisible()
        && !m_dropFrame->rect().contains(m_dropFrame->mapFromGlobal(QCursor::pos())))
        m_dropFrame->hide();
}

void LearnToolBar::drop()
{
    if (m_page)
        AppPref::instance()->setValue(alignKey(), m_page->property("toolbar_align").toInt());
    if (m_dropFrame)
        m_dropFrame->hide();
}

void LearnToolBar::mousePressEvent(QMouseEvent* event)
{
    // Remembered as the start from which mouseMoveEvent measures how far the drag has gone.
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->pos();
    QToolBar::mousePressEvent(event);
}

void LearnToolBar::mouseMoveEvent(QMouseEvent* event)
{
    QToolBar::mouseMoveEvent(event);
    // With mouse tracking on, moves also arrive with no button held. The distance is the sum of
    // both axes: from (10, 10) to (16, 15) it is 11, which starts a drag at Qt's default distance
    // of 10.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->pos() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // The page takes the drop; the data only says what is dragged.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The format name alone identifies the drag, so the payload is empty. The drag takes ownership
    // of the data in setMimeData.
    data->setData(QStringLiteral("toolbar"), QByteArray());
    drag->setMimeData(data);
    drag->setDragCursor(QCursor(Qt::PointingHandCursor).pixmap(), Qt::MoveAction);
    // Blocks until the drag ends; the page's drag and drop handlers run meanwhile.
    drag->exec(Qt::MoveAction);
}
