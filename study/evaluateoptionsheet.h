#pragma once

#include "voksheet.h"

class QButtonGroup;
class QToolButton;
class VokChangeKbaseMenu;

// The page on which a vocabulary estimate is chosen: the kbase (only word
// kbases whose estimate books are here can be estimated), the history of the
// kbase's estimates, and one button per sample size.
class EvaluateOptionSheet : public VokSheet
{
    Q_OBJECT
public:
    // The sample sizes offered, by button id.
    static constexpr int SampleCounts[] = {50, 100, 200};

    explicit EvaluateOptionSheet(QWidget* parent = nullptr);

    // Shows the page for a kbase (or the first kbase that can be estimated
    // when that one cannot; the sample buttons wait when none can).
    void showForKbase(int kbiid);
    int currentKbaseId() const { return m_kbiid; }
    VokChangeKbaseMenu* kbaseMenu() const { return m_kbaseMenu; }
    QToolButton* historyButton() const { return m_historyButton; }
    QButtonGroup* sampleButtons() const { return m_sampleButtons; }

signals:
    void evaluate(int kbiid, int sampleCount);
    void showHistory(int kbiid);

public slots:
    void onStartEvaluate(int buttonId);
    void onKbaseChanged(int kbiid);
    void onShowHistory();

private:
    void buildForm();

    int m_kbiid = -1;
    VokChangeKbaseMenu* m_kbaseMenu = nullptr;
    QToolButton* m_historyButton = nullptr;
    QButtonGroup* m_sampleButtons = nullptr;
};
