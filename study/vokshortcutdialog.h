#pragma once

#include "tovdialog.h"

class QCheckBox;

// The first-use tip of the estimate page: the keys that answer a question.
// Ticking "Do not show this tip later." keeps it away for the user.
class VokShortCutDialog : public TovDialog
{
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 440;

    explicit VokShortCutDialog(QWidget* parent = nullptr);

    // The user's setting that hides the tip.
    static QString hideKey();
    static bool isHidden();
    QCheckBox* hideCheckBox() const { return m_hide; }

public slots:
    void onOk();

private:
    QCheckBox* m_hide = nullptr;
};
