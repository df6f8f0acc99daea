#pragma once

#include <QPointer>
#include <QVariant>

#include "voksheet.h"

class EvaluateFinishBox;
class EvaluateOptionSheet;
class LearnTimeFrame;
class QLabel;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QuestionBase;
class VokEvaluateController;
class VokLearnTimer;
class VokRefusedAnswerNote;
class VokShortCutDialog;

// The page of a vocabulary estimate: one choice question per sampled item,
// the running estimate, the time, and at the end the result box, from
// which the run is saved into the history (unless the user ticks it off),
// started again or left.
//
// State lives in dynamic properties the skin may read: answerShown,
// skipInput (the card is answered; clicks only move on), allFinished
// (answers no longer count), finishedBtnClicked (an end is asked or the
// result box is open), closing (the end came from closing the program) and
// firstOrLastMsgShown.
class EvaluateSheet : public VokSheet
{
    Q_OBJECT
public:
    // The pause after an answer before the next item shows: a second to
    // see the right option marked. A key or click meanwhile is refused where the
    // user sees it, never lost in silence.
    static constexpr int MoveDelayMs = 1000;

    explicit EvaluateSheet(QWidget* parent = nullptr);
    ~EvaluateSheet() override;

    void setOptionSheet(EvaluateOptionSheet* sheet);
    bool canClose() override;
    void closeSheet() override;

    // State a host or a test reads.
    VokEvaluateController* controller() const { return m_controller; }
    QuestionBase* card() const { return m_card; }
    EvaluateFinishBox* resultBox() const;
    VokShortCutDialog* tipDialog() const;
    QTimer* nextTimer() const { return m_nextTimer; }
    QToolButton* finishButton() const { return m_finishButton; }
    QToolButton* forgetButton() const { return m_forgetButton; }
    QLabel* positionLabel() const { return m_positionLabel; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QLabel* estimateLabel() const { return m_estimateLabel; }
    VokRefusedAnswerNote* refusedNote() const { return m_refusedNote; }
    int kbaseId() const { return m_kbiid; }

signals:
    void learnFinished();
    void showHistory(int kbiid);

public slots:
    void start(int kbiid, int count);
    void start(int kbiid);
    void onStart(int kbiid, int count);
    void onLearnButtonClicked();
    void onFinishBtnClicked();
    void onEndEvaluateBtnClicked();
    void onReEvaluteBtnClicked();
    void onCloseBtnClicked();
    void moveNext();
    void onLearnTimerChanged(uint seconds);
    void onOptionItemSelected(int option);
    void onManualFinished(bool right);
    void onMsgClicked(int button) override;
    // An answer came while the answered card was still up: it is not
    // taken, and the page says so.
    void onAnswerRefused();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void resetView();
    // The user answered or went to another item: the run's time goes on.
    void noteActivity();
    void showCurrent();
    void revealAnswer();
    void openResultBox();
    void closeResultBox();
    void saveUnlessTicked();
    void showTip();
    // Tells that the kbase has no items to estimate with (no estimate books
    // yet); the page closes when the user has read it.
    void sayCannotEstimate();
    // A run is under way on the page: its time may count.
    bool isRunLive() const;
    void setCardShortcutsEnabled(bool enabled);
    bool flag(const char* name) const { return property(name).toBool(); }
    void setFlag(const char* name, bool on) { setProperty(name, on); }

    VokLearnTimer* m_timer = nullptr;
    QPointer<EvaluateOptionSheet> m_optionSheet;
    VokEvaluateController* m_controller = nullptr;
    QPointer<EvaluateFinishBox> m_resultBox;
    QuestionBase* m_card = nullptr;
    QPointer<VokShortCutDialog> m_tipDialog;
    QString m_timeText;
    int m_shownEstimate = 0;
    uint m_elapsed = 0;
    int m_kbiid = 0;
    // The tip of a run started while the page was hidden.
    bool m_tipPending = false;
    // The item on screen has been counted (passed, failed or "don't know").
    bool m_itemCounted = false;

    LearnTimeFrame* m_clock = nullptr;
    QToolButton* m_finishButton = nullptr;
    QToolButton* m_forgetButton = nullptr;
    QLabel* m_positionLabel = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_estimateLabel = nullptr;
    VokRefusedAnswerNote* m_refusedNote = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    QTimer* m_nextTimer = nullptr;
};
