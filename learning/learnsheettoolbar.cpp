// The learn page's tool bar: answer buttons and their texts by answer mode,
// hot keys, the page's event filter, and the movable tool bar that docks on
// any side of the page.

#include "learnsheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "dictationquestion.h"
#include "questionbase.h"
#include "voklearntimer.h"
#include "vokpref.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

// Where the left button went down on the tool bar, for a drag.
QPoint g_pressPosition;
// The first write of toolbarMovable in the process places the tool bar.
bool g_firstMovableWrite = true;

constexpr int AlignLeft = Qt::AlignLeft;
constexpr int AlignRight = Qt::AlignRight;
constexpr int AlignTop = Qt::AlignTop;
constexpr int AlignBottom = Qt::AlignBottom;

bool isJapaneseEdition()
{
    const VokPref* pref = Vok::settings();
    return pref && pref->isJapaneseEdition();
}

bool isUserInput(QEvent::Type type)
{
    const int t = int(type);
    return (t >= QEvent::MouseButtonPress && t <= QEvent::KeyRelease) || type == QEvent::Wheel;
}

} // namespace

QAction* LearnSheet::actionByData(int data) const
{
    const QList<QAction*> actions = m_actions->actions();
    for (QAction* action : actions) {
        if (action->data().isValid() && action->data().toInt() == data)
            return action;
    }
    return nullptr;
}

QAbstractButton* LearnSheet::buttonByData(int data) const
{
    QAction* action = actionByData(data);
    return action ? qobject_cast<QAbstractButton*>(toolBar->widgetForAction(action)) : nullptr;
}

void LearnSheet::setAnswerMode(int mode)
{
    m_answerMode = mode;
    QAction* known = actionByData(Known);
    QAction* forget = actionByData(Forget);
    if (!known || !forget)
        return;
    forget->setCheckable(true);
    switch (mode) {
    case NextMode:
        known->setText(tr("Known"));
        forget->setText(tr("Next"));
        break;
    case RightWrongMode:
        known->setText(tr("Right"));
        forget->setText(tr("Wrong"));
        break;
    default:
        known->setText(tr("Known"));
        updateForgetText();
        break;
    }
    forget->setChecked(mode == NextMode);
}

void LearnSheet::updateForgetText()
{
    QAction* forget = actionByData(Forget);
    if (!forget)
        return;
    QAbstractButton* button = buttonByData(Forget);
    if (!isJapaneseEdition()) {
        forget->setText(tr("Forget"));
        return;
    }
    const int align = property("tool_align").toInt();
    const bool wide = align == AlignTop || align == AlignBottom;
    if (button) {
        button->setProperty("text_type", wide ? QStringLiteral("wide") : QStringLiteral("two_line"));
        Vok::repolish(button);
    }
    forget->setText(wide ? tr("Forget") : tr("Forget2"));
}

void LearnSheet::setAnswerShown(bool shown)
{
    QAction* show = actionByData(ShowAnswer);
    if (!show)
        return;
    show->setCheckable(true);
    show->setChecked(shown);
    show->setText(shown ? tr("Hide Answer") : tr("Show Answer"));
}

void LearnSheet::setToolbarMovable(bool movable)
{
    m_toolbarMovable = movable;
    if (g_firstMovableWrite) {
        g_firstMovableWrite = false;
        toolbarLocating();
    }
}

QString LearnSheet::alignKey() const
{
    return QStringLiteral("%1/learnsheet_toolbar").arg(AppPref::instance()->currentUserId());
}

int LearnSheet::storedAlign(int fallback) const
{
    return AppPref::instance()->value(alignKey(), fallback).toInt();
}

void LearnSheet::toolbarLocating()
{
    if (QAction* align = actionByData(Align))
        align->setVisible(m_toolbarMovable);
    if (!m_toolbarMovable) {
        toolBar->setOrientation(Qt::Horizontal);
        if (m_questionFrame->layout()->indexOf(toolBar) < 0) {
            if (QLayout* owner = toolBar->parentWidget() ? toolBar->parentWidget()->layout() : nullptr)
                owner->removeWidget(toolBar);
            centerGrid->removeWidget(toolBar);
            m_questionFrame->layout()->addWidget(toolBar);
        }
        return;
    }
    placeToolBar(storedAlign(AlignLeft));
    if (QAction* align = actionByData(Align))
        align->setToolTip(tr("Toolbar align tip"));
}

void LearnSheet::placeToolBar(int align)
{
    if (QLayout* owner = toolBar->parentWidget() ? toolBar->parentWidget()->layout() : nullptr)
        owner->removeWidget(toolBar);
    m_questionFrame->layout()->removeWidget(toolBar);
    centerGrid->removeWidget(toolBar);
    centerGrid->removeWidget(centerFrame);
    switch (align) {
    case AlignLeft:
        toolBar->setOrientation(Qt::Vertical);
        centerGrid->addWidget(toolBar, 0, 0, 1, 1);
        centerGrid->addWidget(centerFrame, 0, 1, 1, 1);
        break;
    case AlignRight:
        toolBar->setOrientation(Qt::Vertical);
        centerGrid->addWidget(centerFrame, 0, 0, 1, 1);
        centerGrid->addWidget(toolBar, 0, 1, 1, 1);
        break;
    case AlignTop:
        toolBar->setOrientation(Qt::Horizontal);
        centerGrid->addWidget(toolBar, 0, 0, 1, 1);
        centerGrid->addWidget(centerFrame, 1, 0, 1, 1);
        break;
    default:
        toolBar->setOrientation(Qt::Horizontal);
        centerGrid->addWidget(centerFrame, 0, 0, 1, 1);
        centerGrid->addWidget(toolBar, 1, 0, 1, 1);
        break;
    }
    toolBar->show();
    setProperty("tool_align", align);
    repolishToolBar();
    if (isJapaneseEdition())
        updateForgetText();
}

void LearnSheet::repolishToolBar()
{
    Vok::repolish(toolBar);
    Vok::repolish(centerFrame);
    const QList<QFrame*> spacers = toolBar->findChildren<QFrame*>(QStringLiteral("toolbarSpacer"));
    for (QFrame* spacer : spacers)
        Vok::repolish(spacer);
    const QList<QToolButton*> buttons = toolBar->findChildren<QToolButton*>();
    for (QToolButton* button : buttons)
        Vok::repolish(button);
}

// ---- Dragging the tool bar ----

int LearnSheet::dropSide(const QPoint& pos)
{
    QAbstractButton* show = buttonByData(ShowAnswer);
    const QSize band = show ? show->size() : QSize(30, 30);
    QRect area = rect();
    if (m_titleLabel)
        area.setTop(m_titleLabel->mapTo(this, QPoint(0, m_titleLabel->height())).y() + 1);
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

bool LearnSheet::acceptDrop(const QPoint& pos)
{
    const int side = dropSide(pos);
    if (side == 0 || side == storedAlign(AlignBottom)) {
        if (m_dragFrame)
            m_dragFrame->hide();
        return false;
    }
    if (!m_dragFrame) {
        m_dragFrame = new QFrame(this);
        m_dragFrame->setObjectName(QStringLiteral("toolbarDragFrame"));
    }
    QAbstractButton* show = buttonByData(ShowAnswer);
    const QSize band = show ? show->size() : QSize(30, 30);
    QRect area = rect();
    if (m_titleLabel)
        area.setTop(m_titleLabel->mapTo(this, QPoint(0, m_titleLabel->height())).y() + 1);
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
    m_dragFrame->setGeometry(place);
    m_dragFrame->raise();
    m_dragFrame->show();
    setProperty("toolbar_align", side);
    return true;
}

void LearnSheet::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptDrop(event->pos()))
        event->acceptProposedAction();
}

void LearnSheet::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptDrop(event->pos()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LearnSheet::dragLeaveEvent(QDragLeaveEvent* event)
{
    VokSheet::dragLeaveEvent(event);
    if (m_dragFrame && m_dragFrame->isVisible()
        && !m_dragFrame->rect().contains(m_dragFrame->mapFromGlobal(QCursor::pos())))
        m_dragFrame->hide();
}

void LearnSheet::dropEvent(QDropEvent* event)
{
    VokSheet::dropEvent(event);
    AppPref::instance()->setValue(alignKey(), property("toolbar_align").toInt());
    if (m_dragFrame)
        m_dragFrame->hide();
    toolbarLocating();
}

void LearnSheet::handleToolBarDrag(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton)
            g_pressPosition = press->pos();
        return;
    }
    if (event->type() != QEvent::MouseMove)
        return;
    auto* move = static_cast<QMouseEvent*>(event);
    if (!(move->buttons() & Qt::LeftButton)
        || (move->pos() - g_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("toolbar"), QByteArray());
    drag->setMimeData(data);
    drag->setDragCursor(QCursor(Qt::PointingHandCursor).pixmap(), Qt::MoveAction);
    drag->exec(Qt::MoveAction);
}

// ---- The page's event filter ----

bool LearnSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == toolBar)
        handleToolBarDrag(event);
    const QEvent::Type type = event->type();
    if (isVisible() && isUserInput(type))
        m_learnTimer->touch();
    if (watched == m_titleLabel && type == QEvent::MouseButtonPress && !m_textBookId.isEmpty()) {
        // The title is filtered for itself and, during a session, through the
        // application: one press opens the book once.
        const ulong time = static_cast<QMouseEvent*>(event)->timestamp();
        if (event != m_lastTitlePress || time != m_lastTitlePressTime) {
            m_lastTitlePress = event;
            m_lastTitlePressTime = time;
            emit readBook(m_textBookId);
        }
    }
    if (type != QEvent::KeyPress || !isVisible() || !isEnabled() || !isFirstStop(watched))
        return VokSheet::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        onLearnButtonClicked(actionByData(ShowAnswer));
        return true;
    }
    auto* dictation = qobject_cast<DictationQuestion*>(m_currentCard);
    if (!dictation)
        return VokSheet::eventFilter(watched, event);
    key->ignore();
    dictation->keyInput(key);
    return key->isAccepted();
}

bool LearnSheet::isFirstStop(QObject* watched)
{
    // A key press passes the application's filter at its window, at the
    // focus widget and, while nobody takes it, at each parent of that: it is
    // handled once, at the widget it is meant for.
    if (QWidget* focus = QApplication::focusWidget())
        return watched == focus;
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
}
