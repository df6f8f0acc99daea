#pragma once

#include "questionbase.h"

class DictationPrompter;
class QKeyEvent;

// The dictation card (question type 19): the word is heard or its meaning
// read, and the user types it letter by letter into the prompter's boxes.
// Its hot keys need Ctrl, since plain letters are typed. A word completed
// after the answer was looked at while it stood wrong counts as failed.
class DictationQuestion : public QuestionBase
{
    Q_OBJECT
public:
    DictationQuestion(int mode, QWidget* parent);
    ~DictationQuestion() override;

    void showQuestion() override;
    void showAnswer(bool show, bool withNotes, bool sampleNotes) override;
    // A key the host received while the card is shown.
    void keyInput(QKeyEvent* event);

    DictationPrompter* prompter() const { return m_prompter; }
    bool peeked() const { return m_peeked; }
    QLabel* questionLabel() const { return m_questionLabel; }
    QLabel* answerLabel() const { return m_answerLabel; }
    QLabel* soundmarkLabel() const { return m_soundmarkLabel; }

public slots:
    void onManualInputFinish(bool ok);

private:
    void buildInterface();
    void setPlainLabel(QLabel* label);

    DictationPrompter* m_prompter = nullptr;
    bool m_peeked = false;
};
