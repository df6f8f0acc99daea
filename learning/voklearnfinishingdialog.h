#pragma once

#include "tovdialog.h"

class QFrame;
class QLabel;
class QPushButton;
class Tovlabel;

// Asks the user to confirm ending a study that still has items to learn or
// review, showing how many remain. Yes answers 0x4000 (16384), No 0x10000
// (65536); closing it without a choice answers No, so the study goes on.
class VokLearnFinishingDialog : public TovDialog
{
    Q_OBJECT
public:
    static constexpr int Yes = 0x4000;
    static constexpr int No = 0x10000;

    explicit VokLearnFinishingDialog(QWidget* parent = nullptr);

    void setCount(int n);

    QLabel* countLabel() const { return m_count; }
    QLabel* tipLabel() const { return m_tip; }
    Tovlabel* bannerLabel() const { return m_banner; }
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }

signals:
    void moreSoftware();
    void finish(int button);

public slots:
    void onFinish();
    void onCancel();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void answer(int button);

    QFrame* m_frame = nullptr;
    Tovlabel* m_banner = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_tip = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    bool m_answered = false;
};
