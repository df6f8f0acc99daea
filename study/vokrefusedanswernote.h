#pragma once

#include <QLabel>

class QTimer;

// The line an exam or estimate page shows when a key or a click came while
// the answered card was still up, before the next question: the input was
// not taken, and the user is told so rather than finding it lost. It stays
// a while after the latest refusal, past the next question's showing.
class VokRefusedAnswerNote : public QLabel
{
    Q_OBJECT
public:
    static constexpr int ShownMs = 2500;

    explicit VokRefusedAnswerNote(QWidget* parent = nullptr);

    void refuse();
    QTimer* hideTimer() const { return m_hideTimer; }

private:
    QTimer* m_hideTimer = nullptr;
};
