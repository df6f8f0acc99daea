#pragma once

#include <QMap>
#include <QStringList>
#include <QVector>

#include "voklearnitemcontroller.h"
#include "voksingleton.h"

// The state of one exam, without widgets: the krecords drawn for it, the
// item on screen, what the user answered for each item, where the right
// option of each choice question stands, the score and the one saving of
// the result. The exam page drives it and reads it back.
class VokExamController : public VokLearnItemController, public VokSingleton<VokExamController>
{
    Q_OBJECT
    friend class VokSingleton<VokExamController>;

public:
    // Results of an item.
    enum Result { Unanswered = 0, Right = 1, Wrong = 2 };
    // The answer stored for an item the user judged wrong on a self-judged card.
    static constexpr int JudgedWrong = 100;

    // Draws a new exam: at most count krecords of the book in the range
    // (0 finished and known items, 1 learned items, -1 all items), in random
    // order. A kbase id of 0 stands for the book's own kbase.
    void start(const QString& bookId, int kbiid, int range, int count, int questionType);
    void reset();

    int range() const { return m_range; }
    int questionType() const { return m_questionType; }

    bool movePrevious();
    bool moveNext();
    // Makes the item at index current; false for an index outside the items
    // or the item already current.
    bool setCurrent(int index);

    void markRight();
    void markWrong();
    void setUserAnswer(int answer);
    int userAnswer() const;
    int rightOption() const;
    int result() const;
    QVector<int> results() const { return m_results; }
    int rightCount();
    int wrongCount();
    bool isAllAnswered();
    // 0 to 100: every item right gives exactly 100, else the points of the
    // right items rounded half up.
    int score();

    // The option texts of the current choice question as first shown, so a
    // revisit shows the same options; empty when none were kept.
    void setOptionTexts(const QStringList& texts);
    QStringList optionTexts() const;

    // Writes the result of this run into the exam history, once per run:
    // false when the write failed or the run was saved already.
    bool saveHistory(int elapsedSeconds);
    bool isHistorySaved() const { return m_historySaved; }

signals:
    void lastExam();
    void firstExam();

private:
    VokExamController() = default;
    void setResult(int result);
    bool hasCurrent() const { return m_current >= 0 && m_current < m_items.size(); }

    int m_range = 1;
    int m_rightCount = 0;
    int m_wrongCount = 0;
    float m_pointsPerItem = 0;
    int m_score = 0;
    int m_questionType = 0;
    QVector<int> m_results;
    QVector<int> m_rightOptions;
    QVector<int> m_userAnswers;
    QMap<int, QStringList> m_optionTexts;
    bool m_historySaved = false;
};
