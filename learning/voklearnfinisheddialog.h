#pragma once

#include "tovdialog.h"

class QFrame;
class QLabel;
class QPushButton;

// Shown when the whole study is learnt: continue with more items, or finish.
// In its closing state (nothing to learn at all) it only offers to close.
// Closing it without a choice counts as finishing, so the learn page never
// waits for an answer that cannot come.
class VokLearnFinishedDialog : public TovDialog
{
    Q_OBJECT
public:
    // Posted to the dialog to show it once the event loop runs.
    static constexpr int ShowEvent = 1000;

    explicit VokLearnFinishedDialog(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* finishButton() const { return m_finish; }
    // Closes the dialog for the page, without an answer.
    void dismiss();

signals:
    void finish(int code);

public slots:
    void onFinish();
    void onContinue();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void answer(int code);

    QFrame* m_frame = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_finish = nullptr;
    bool m_answered = false;
};
