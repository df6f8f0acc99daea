#include "learninputfilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "dictationquestion.h"
#include "voklearntimer.h"

namespace {

bool isUserInput(QEvent::Type type)
{
    const int t = int(type);
    return (t >= QEvent::MouseButtonPress && t <= QEvent::KeyRelease) || type == QEvent::Wheel;
}

} // namespace

LearnInputFilter::LearnInputFilter(QWidget* page, QWidget* title, VokLearnTimer* timer,
                                   std::function<bool()> cardInView)
    : QObject(page)
    , m_page(page)
    , m_title(title)
    , m_timer(timer)
    , m_cardInView(std::move(cardInView))
{ }

LearnInputFilter::Outcome LearnInputFilter::filter(QObject* watched, QEvent* event, bool titleOpens, QuestionBase* card)
{
    const QEvent::Type type = event->type();
    if (isUserInput(type) && m_cardInView())
        m_timer->touch();
    if (watched == m_title && type == QEvent::MouseButtonPress && titleOpens)
        notePress(event);
    if (type != QEvent::KeyPress || !m_page->isVisible() || !m_page->isEnabled() || !isFirstStop(watched))
        return PassToBase;

    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        emit showAnswerPressed();
        return Taken;
    }
    auto* dictation = qobject_cast<DictationQuestion*>(card);
    if (!dictation)
        return PassToBase;
    key->ignore();
    dictation->keyInput(key);
    return key->isAccepted() ? Taken : NotTaken;
}

void LearnInputFilter::notePress(QEvent* event)
{
    // The title is filtered for itself and, during a session, through the
    // application: one press opens the book once.
    const ulong time = static_cast<QMouseEvent*>(event)->timestamp();
    if (event != m_lastTitlePress || time != m_lastTitlePressTime) {
        m_lastTitlePress = event;
        m_lastTitlePressTime = time;
        emit titlePressed();
    }
}

bool LearnInputFilter::isFirstStop(QObject* watched)
{
    // A key press passes the application's filter at its window, at the
    // focus widget and, while nobody takes it, at each parent of that: it is
    // handled once, at the widget it is meant for.
    if (QWidget* focus = QApplication::focusWidget())
        return watched == focus;
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
}
