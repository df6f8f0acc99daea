#pragma once

#include <functional>

#include <QObject>

class QEvent;
class QWidget;
class QuestionBase;
class VokLearnTimer;

// What the learn page does with the events it filters (its title, its
// question frame, its tool bar and, during a session, the whole
// application's): user input keeps the learn timer running while the card is
// what the user sees (no page or question over it), a press on
// the title asks for the book's text once, Space shows or hides the answer,
// and other keys go to a dictation card's input.
//
// A key press passes the application's filter at several widgets on its way;
// it is taken only at the first one, so that one press is one answer.
class LearnInputFilter : public QObject
{
    Q_OBJECT
public:
    // What the page's filter returns: the base filter's answer, or the
    // event is taken, or it goes on unfiltered.
    enum Outcome { PassToBase, Taken, NotTaken };

    // cardInView: whether the user sees the card now; input that reaches
    // anything else (a dialog or a page over the card) is no learning.
    LearnInputFilter(QWidget* page, QWidget* title, VokLearnTimer* timer, std::function<bool()> cardInView);

    // titleOpens: a press on the title opens a book text; card: the card
    // shown, whose dictation input takes the keys.
    Outcome filter(QObject* watched, QEvent* event, bool titleOpens, QuestionBase* card);

signals:
    void titlePressed();
    void showAnswerPressed();

private:
    void notePress(QEvent* event);
    static bool isFirstStop(QObject* watched);

    QWidget* m_page = nullptr;
    QWidget* m_title = nullptr;
    VokLearnTimer* m_timer = nullptr;
    std::function<bool()> m_cardInView;
    const QEvent* m_lastTitlePress = nullptr;
    ulong m_lastTitlePressTime = 0;
};
