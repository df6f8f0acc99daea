// The learn page's tool bar as the page sees it: the answer mode and the
// shown answer on its buttons, where it lies, drops on the page's bands, and
// the page's event filter with the hot keys.

#include "learnsheet.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLabel>

#include "dictationquestion.h"
#include "learntoolbar.h"
#include "questionbase.h"
#include "voklearntimer.h"

namespace {

// The first write of toolbarMovable in the process places the tool bar.
bool g_firstMovableWrite = true;

bool isUserInput(QEvent::Type type)
{
    const int t = int(type);
    return (t >= QEvent::MouseButtonPress && t <= QEvent::KeyRelease) || type == QEvent::Wheel;
}

} // namespace

QAction* LearnSheet::actionByData(int data) const
{
    return m_toolBar->actionByData(data);
}

QAbstractButton* LearnSheet::buttonByData(int data) const
{
    return m_toolBar->buttonByData(data);
}

void LearnSheet::setAnswerMode(int mode)
{
    m_answerMode = mode;
    m_toolBar->showAnswerMode(mode);
}

void LearnSheet::setAnswerShown(bool shown)
{
    m_toolBar->showAnswerShown(shown);
}

void LearnSheet::setToolbarMovable(bool movable)
{
    m_toolbarMovable = movable;
    if (g_firstMovableWrite) {
        g_firstMovableWrite = false;
        toolbarLocating();
    }
}

void LearnSheet::toolbarLocating()
{
    m_toolBar->locate(m_toolbarMovable);
}

// ---- Dragging the tool bar ----

QRect LearnSheet::dropArea() const
{
    // The bands along the page's edges begin below the title.
    QRect area = rect();
    if (m_titleLabel)
        area.setTop(m_titleLabel->mapTo(this, QPoint(0, m_titleLabel->height())).y() + 1);
    return area;
}

void LearnSheet::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_toolBar->offerDrop(dropArea(), event->pos()))
        event->acceptProposedAction();
}

void LearnSheet::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_toolBar->offerDrop(dropArea(), event->pos()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LearnSheet::dragLeaveEvent(QDragLeaveEvent* event)
{
    VokSheet::dragLeaveEvent(event);
    m_toolBar->leaveDrop();
}

void LearnSheet::dropEvent(QDropEvent* event)
{
    VokSheet::dropEvent(event);
    m_toolBar->drop();
    toolbarLocating();
}

// ---- The page's event filter ----

bool LearnSheet::eventFilter(QObject* watched, QEvent* event)
{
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
