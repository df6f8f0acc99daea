#pragma once

#include <QLabel>

// A label of the learn page. With its wrap estimate on, it asks for the
// height its text needs when wrapped at its current width, taking a
// character as half a line high wide; this keeps long notes beside a picture
// from asking for the width of their longest line.
class LearnLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LearnLabel(QWidget* parent = nullptr);

    void setWrapEstimate(bool on);
    bool wrapEstimate() const { return m_wrapEstimate; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize estimate() const;

    bool m_wrapEstimate = false;
};
