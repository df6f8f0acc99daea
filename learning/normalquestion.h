#pragma once

#include "questionbase.h"

class QLabel;
class QScrollArea;

// The plain question-and-answer card (question type 0): the question, the
// answer hidden or shown, the soundmark and its speaker, brief notes while
// learning, and in the detail view the full notes and the remember, mark,
// comments and notebook buttons.
class NormalQuestion : public QuestionBase
{
    Q_OBJECT
public:
    NormalQuestion(int mode, QWidget* parent);
    ~NormalQuestion() override;

    void setHotKeyEnabled(bool enabled) override;
    void showQuestion() override;
    void setQuestionTextVisible(bool visible) override;
    void showAnswer(bool show, bool withNotes, bool sampleNotes) override;
    void setBriefNotesVisible(bool visible) override;
    void setSoundmarkTextVisible(bool visible) override;

public slots:
    void speak() override;

private:
    void buildInterface();
    void buildDetailFrame(QLayout* mainLayout);
    // Makes a label's text hidden until clicked, or shown and selectable.
    void prepareLabel(QLabel* label, bool hidden, bool clickSpeaks);
    void refreshNotesView();

    QLabel* m_notesView = nullptr;
    QScrollArea* m_scrollArea = nullptr;
};
