#pragma once

#include "tovdialog.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QPushButton;

// The result box of a vocabulary estimate and of an exam: the time, the
// passed, unpassed and unknown (skipped) counts, the big number (the
// estimate, or the exam's score), a "Do not save this history" box and
// three buttons. Its property evaluate_window picks the wording: true for
// the estimate, false for the exam. Closing the box without a button counts
// as closeBtnClicked(); a host that acted on a button closes it with
// dismiss().
class EvaluateFinishBox : public TovDialog
{
    Q_OBJECT
    Q_PROPERTY(bool evaluate_window MEMBER m_evaluateWindow)
public:
    // The first text goes to the view-score button, the second to the
    // button that ends ("dialog_yes"), the third to the one that starts
    // again ("dialog_no").
    EvaluateFinishBox(const QString& viewScoreText, const QString& endText, const QString& restartText,
                      QWidget* parent = nullptr);

    void setResult(const QString& timeText, int passed, int unpassed, int unknown, int estimate, bool doNotSave);
    // Why "Do not save this history" came ticked, shown under it for as
    // long as it stays ticked; empty: no line.
    void setNotSavedReason(const QString& reason);
    void hideViewScore();
    bool doNotSaveChecked() const;
    // Closes the box after its host acted on a button, and deletes it later.
    void dismiss();

    QLabel* countLabel() const { return m_countLabel; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* passedLabel() const { return m_passedLabel; }
    QLabel* unpassedLabel() const { return m_unpassedLabel; }
    QLabel* unknownLabel() const { return m_unknownLabel; }
    QCheckBox* saveCheckBox() const { return m_saveCheckBox; }
    QLabel* notSavedReasonLabel() const { return m_reasonLabel; }
    QPushButton* viewScoreButton() const { return m_viewScore; }
    QPushButton* endButton() const { return m_end; }
    QPushButton* restartButton() const { return m_restart; }

signals:
    void viewScoreBtnClicked();
    void reEvaluteBtnClicked();
    void endEvaluateBtnClicked();
    void closeBtnClicked();

public slots:
    void onViewScoreBtnClicked();
    void onReEvaluteBtnClicked();
    void onEndEvaluateBtnClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateReason();

    bool m_evaluateWindow = false;
    // The host closed the box after a button: no answer of its own.
    bool m_answered = false;
    QLabel* m_countLabel = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_passedLabel = nullptr;
    QLabel* m_unpassedLabel = nullptr;
    QLabel* m_unknownLabel = nullptr;
    QCheckBox* m_saveCheckBox = nullptr;
    QLabel* m_reasonLabel = nullptr;
    QPushButton* m_viewScore = nullptr;
    QPushButton* m_end = nullptr;
    QPushButton* m_restart = nullptr;
};
