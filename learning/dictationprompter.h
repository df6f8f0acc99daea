#pragma once

#include "questionprompter.h"

class QKeyEvent;
class QTimer;

// The dictation card's grid: one box per letter or digit of the word, which
// the user fills from the keyboard. A complete word is judged case-blind:
// right turns the boxes green and finishes shortly after, wrong turns them
// red until the word is corrected.
class DictationPrompter : public QuestionPrompter
{
    Q_OBJECT
public:
    explicit DictationPrompter(QWidget* parent = nullptr);

    void setPromptText(const QString& word) override;
    // One key from the card; false when the key is none of the prompter's
    // and is left to the parent.
    bool handleKey(QKeyEvent* event);

    int currentCell() const { return m_currentCell; }
    bool isActive() const { return m_active; }
    bool caretVisible() const { return m_caretVisible; }
    bool isBlinking() const { return m_blinkTimerId != 0; }
    int rightCount() const { return m_rightCount; }
    // The typed word as it stands, an empty box as a blank.
    QString typedText() const;

signals:
    void manualInputFinish(bool right);

public slots:
    void onCellClicked(int index) override;
    void onFinished();
    void onFontSizeChanged() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateCellSize();
    void startBlinking();
    void stopBlinking();
    bool typeCharacter(QChar c);
    void erase(bool backward);
    bool hasEmptyCell() const;
    bool isWordRight() const;
    void checkWord();
    int nextInput(int from) const;
    int previousInput(int from) const;
    int firstInput() const;
    int lastInput() const;

    int m_currentCell = 0;
    bool m_active = false;
    int m_blinkTimerId = 0;
    bool m_caretVisible = true;
    int m_rightCount = 0;
    // The finish that follows a right word, and whether this word has
    // already been reported.
    QTimer* m_finishTimer = nullptr;
    bool m_finished = false;
};
