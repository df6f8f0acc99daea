#pragma once

#include <map>
#include <memory>

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include "vokkrecord.h"
#include "voksheet.h"

class AnswerCardWidget;
class EvaluateFinishBox;
class ExamSheetHandIn;
class LearnTimeFrame;
class QButtonGroup;
class QFrame;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QuestionBase;
class VokExamController;
class VokLearnTimer;
class VokRefusedAnswerNote;

// The page on which an exam runs: one question card at a time for the
// items the exam controller drew, steps back and forth or to any item
// through the answer card, the exam time, the hand-in with its question,
// the score box, and then saving, a new draw, or the score view, in which
// every card shows its right and chosen answers. The hand-in and the score
// box are a class of their own (ExamSheetHandIn). One card is kept per
// question type and refilled from the controller for every item, so a
// revisited item shows the options and the answer it had.
//
// State lives in dynamic properties the skin may read: answerShown,
// finishedBtnClicked (a hand-in is asked or the score box is open),
// firstOrLastMsgShown, onViewScoreMode and closing (the hand-in came from
// closing the program).
class ExamSheet : public VokSheet
{
    Q_OBJECT
public:
    // Answer button ids.
    enum Answer { Known = 0, Forget = 1, ShowAnswer = 3 };
    // The pause after an answer before the next item shows: a second to
    // see the answer marked. A key or click meanwhile is refused where the
    // user sees it, never lost in silence.
    static constexpr int MoveDelayMs = 1000;

    explicit ExamSheet(QWidget* parent = nullptr);
    ~ExamSheet() override;

    bool canClose() override;
    void closeSheet() override;

    // State a host or a test reads.
    VokExamController* controller() const { return m_controller; }
    QWidget* currentCard() const { return m_currentCard; }
    QuestionBase* cachedCard(int type) const;
    int cardCount() const { return int(m_cards.size()); }
    AnswerCardWidget* answerCard() const { return m_answerCard; }
    QFrame* answerCardArea() const { return m_splitterFrame; }
    EvaluateFinishBox* scoreBox() const;
    QTimer* nextTimer() const { return m_nextTimer; }
    QToolButton* answerButton(int id) const;
    QToolButton* finishButton() const { return m_finishButton; }
    QToolButton* previousButton() const { return m_prev; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* sheetButton() const { return m_sheetButton; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* positionLabel() const { return m_positionLabel; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QLabel* scoreLabel() const { return m_scoreLabel; }
    QLabel* unitLabel() const { return m_unitLabel; }
    VokRefusedAnswerNote* refusedNote() const { return m_refusedNote; }
    QString bookId() const { return m_bookId; }
    bool isScoreView() const { return property("onViewScoreMode").toBool(); }

    // The settings key of the answer card area's visibility for the user.
    static QString sheetShownKey();

signals:
    void getKrecordsSucceed(bool found);
    void showHistory(const QString& bookId);
    // The comments action of a card, handed on like the learn page's.
    void commentsRequested(const VokKrecord& krecord);

public slots:
    void start(const QString& bookId, int kbiid, int range, int count, int questionType);
    void onShowItem(int key);
    void onStart(const QString& bookId, int kbiid, int range, int count, int questionType);
    void onLearnButtonClicked(int id);
    void onSheetToggled(bool hide);
    void onRestart();
    void onShowHistory();
    void onPreviousAction();
    void onNextAction();
    void onFirstExam();
    void onLastExam();
    void onFinishBtnClicked();
    void onEndExamBtnClicked();
    void onReExamBtnClicked();
    void onViewScoreBtnClicked();
    void onCloseBtnClicked();
    void movePre();
    void moveNext();
    void onLearnTimerChanged(uint seconds);
    void onOptionItemSelected(int option);
    void onManualFinished(bool right);
    // An answer came while the answered card was still up: it is not
    // taken, and the page says so.
    void onAnswerRefused();
    void onMsgClicked(int button) override;
    void onCardSelectionChanged(int index);
    // The linked content of items was fetched (or could not be): items that
    // waited for it show again. The data sync connects it.
    void onSyncLinkDataFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The hand-in works on the page's cards and the exam's state.
    friend class ExamSheetHandIn;

    // Construction.
    void setupUi();
    QFrame* buildTitleRow();
    QFrame* buildCountRow(QWidget* parent);
    QFrame* buildButtonRow(QWidget* parent);
    QFrame* buildAnswerCardArea(QWidget* parent);
    QToolButton* makeButton(QWidget* parent, const char* name, const QString& text, bool checkable);
    void wire();

    // Items and cards.
    void resetView();
    void refreshView();
    // The user answered or went to another item: the exam's time goes on.
    void noteActivity();
    void showCurrent();
    void showKrecord(const VokKrecord& krecord);
    QuestionBase* newCard(const VokKrecord& krecord, int type, const QVariantMap& data);
    VokKrecord shownRecord(const VokKrecord& krecord) const;
    QVariantMap cardData(int type, const QVector<VokKrecord>& distractors) const;
    void keepOptionTexts(QuestionBase* card);
    void showChosenOption(QuestionBase* card);
    void placeCard(QuestionBase* card);
    void updateAnswerButtons(int krecordType);
    void setShowAnswerChecked(bool checked);
    void updateAnswerCard();
    void afterMove();
    void setCardShortcutsEnabled(bool enabled);

    // The answer card area beside the cards.
    void showSheetArea(bool shown);
    void applySheetSetting(bool missingMeansShown);
    bool flag(const char* name) const { return property(name).toBool(); }
    void setFlag(const char* name, bool on) { setProperty(name, on); }

    std::unique_ptr<ExamSheetHandIn> m_handIn;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_positionLabel = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_scoreLabel = nullptr;
    QLabel* m_unitLabel = nullptr;
    VokRefusedAnswerNote* m_refusedNote = nullptr;
    LearnTimeFrame* m_clock = nullptr;
    QButtonGroup* m_answerButtons = nullptr;
    VokLearnTimer* m_timer = nullptr;
    VokExamController* m_controller = nullptr;
    QToolButton* m_finishButton = nullptr;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_sheetButton = nullptr;
    QFrame* m_cardContainer = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QWidget* m_currentCard = nullptr;
    std::map<int, QuestionBase*> m_cards;
    QFrame* m_splitterFrame = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    AnswerCardWidget* m_answerCard = nullptr;
    QTimer* m_nextTimer = nullptr;

    QString m_timeText;
    int m_elapsed = 0;
    int m_score = 0;
    int m_questionType = 0;
    QString m_bookId;
    int m_range = 1;
    // Linked content was fetched since the exam started.
    bool m_linkedFetched = false;
};
