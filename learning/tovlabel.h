#pragma once

#include <QLabel>

// A label that reports a press with its text: a banner or a link that is not
// a button.
class Tovlabel : public QLabel
{
    Q_OBJECT
public:
    explicit Tovlabel(QWidget* parent = nullptr);

signals:
    void labelClicked(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
