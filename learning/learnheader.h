#pragma once

#include <QObject>

class LearnTimeFrame;
class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;
class QWidget;
class TovMenuButton;
class VokRefusedAnswerNote;

// The learn page's header: the title row (the book's name, the running learn
// time and the finish button) and the strip below it (the item's rank, when
// it was last studied, the line that says an answer was not taken, the
// learned and total counts, the level and difficulty bars and the book's
// directions).
//
// The page places the two frames and says what they show; the header keeps
// the widgets' object names, which the skins style them by, and translates
// its texts in the page's context.
class LearnHeader : public QObject
{
    Q_OBJECT
public:
    // Builds the frames as children of page, the title row first.
    explicit LearnHeader(QWidget* page);

    QFrame* titleRow() const { return m_titleRow; }
    QFrame* strip() const { return m_strip; }
    QLabel* titleLabel() const { return m_titleLabel; }
    TovMenuButton* rankButton() const { return m_rankButton; }
    VokRefusedAnswerNote* refusedNote() const { return m_refusedNote; }

    // The book's name in the title; a pointing hand says a press opens it.
    void showBookName(const QString& name);
    QString bookName() const;
    void setBookLinked(bool linked);

    // The learned count as shown; a finished session reports this number.
    int learnedCount() const { return m_learned; }
    void setLearnedCount(int count);
    void setTotalCount(int count);
    void setSeconds(uint seconds);
    // How long ago the item was last studied; 0: never, nothing is shown.
    void showLastStudy(uint lastTime);
    void showBars(int level, int difficulty);
    // The book's directions; empty hides the label.
    void showDirections(const QString& text);

signals:
    void finishClicked();

private:
    void buildTitleRow(QWidget* page);
    void buildStrip(QWidget* page);

    int m_learned = 0;
    QFrame* m_titleRow = nullptr;
    QFrame* m_strip = nullptr;
    QLabel* m_titleLabel = nullptr;
    LearnTimeFrame* m_clock = nullptr;
    QToolButton* m_finishButton = nullptr;
    TovMenuButton* m_rankButton = nullptr;
    QLabel* m_lastStudy = nullptr;
    VokRefusedAnswerNote* m_refusedNote = nullptr;
    QLabel* m_learnedCount = nullptr;
    QLabel* m_totalCount = nullptr;
    QProgressBar* m_levelBar = nullptr;
    QProgressBar* m_difficultyBar = nullptr;
    QLabel* m_directions = nullptr;
};
