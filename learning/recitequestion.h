#pragma once

#include <QVector>

#include "questionbase.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTextEdit;
class RecitePrompter;

// The card for reciting a text line by line (question type 4): each krecord
// is one line of a poem or passage, its ord the line number and its answer
// the line. While learning the line is hidden in a prompter grid under the
// lines before it; an exam marks it right or wrong; the detail view and the
// list show it in full.
class ReciteQuestion : public QuestionBase
{
    Q_OBJECT
public:
    ReciteQuestion(int mode, QWidget* parent);
    ~ReciteQuestion() override;

    void showQuestion() override;
    void showAnswer(bool show, bool withNotes, bool sampleNotes) override;
    QSize sizeHint() const override;

    // Takes the cards of the preceding lines, deleting those held before.
    void setContextCards(const QVector<QuestionBase*>& cards);
    QVector<QuestionBase*> contextCards() const { return m_contextCards; }

    RecitePrompter* prompter() const { return m_prompter; }
    QLabel* bookNameLabel() const { return m_bookNameLabel; }
    QLabel* authorLabel() const { return m_authorLabel; }
    // The whole line, in the list (mode 1) and the detail view (mode 2).
    QLabel* lineLabel() const { return m_lineLabel; }
    QLabel* indexLabel() const { return m_indexLabel; }
    QLabel* rightOrWrongLabel() const { return m_rightOrWrongLabel; }
    QTextEdit* notesView() const { return m_notesView; }
    // The number and text labels of context row 0 or 1.
    QLabel* contextNumberLabel(int row) const;
    QLabel* contextTextLabel(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInterface();
    void buildList();
    void buildDetail();
    void buildLearning();
    void buildExam();
    QLabel* newLabel(const QString& objectName);
    QHBoxLayout* bookRow();
    void showBook();
    void showContext();
    void markExamAnswer(bool show);
    void narrowLineLabel();
    static QString lineText(const QString& answer);

    QLabel* m_bookNameLabel = nullptr;
    QLabel* m_authorLabel = nullptr;
    // The answer label of the list and detail modes; the base card's own
    // answer label stays unused, so its click rule never applies twice.
    QLabel* m_lineLabel = nullptr;
    QLabel* m_indexLabel = nullptr;
    QVector<QuestionBase*> m_contextCards;
    QGridLayout* m_contextGrid = nullptr;
    QTextEdit* m_notesView = nullptr;
    QLabel* m_rightOrWrongLabel = nullptr;
    RecitePrompter* m_prompter = nullptr;
    bool m_built = false;
};
