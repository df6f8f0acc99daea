#pragma once

#include <QLabel>

class QTimer;

// The line a page of questions (the learn page, the exam and the estimate)
// shows when a key or a click came while the answered card was still up,
// before the next question, or while the page could take no answer: the
// input was not taken, and the user is told so rather than finding it lost.
// It stays a while after the latest refusal, past the next question's
// showing.
class VokRefusedAnswerNote : public QLabel
{
    Q_OBJECT
public:
    static constexpr int ShownMs = 2500;

    explicit VokRefusedAnswerNote(QWidget* parent = nullptr);

    // The answer came before the next question.
    void refuse();
    // The answer came while the answers before it were being saved.
    void refuseWhileSaving();
    QTimer* hideTimer() const { return m_hideTimer; }

private:
    void showRefusal(const QString& text);

    QTimer* m_hideTimer = nullptr;
};
