#pragma once

#include <QList>
#include <QObject>

class QLabel;
class QLineEdit;

// Keeps a form of label-and-field rows fitted to the skin's font: every
// label as wide as the widest, so the fields start at one edge, and each
// password field wide enough for its longest password. The sizes follow a
// change of the font size level, which restyles the widgets.
class TovFormFitter : public QObject
{
    Q_OBJECT
public:
    explicit TovFormFitter(QObject* parent);

    void addLabel(QLabel* label);
    // length: the most characters the field takes.
    void addPasswordField(QLineEdit* edit, int length);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QList<QLabel*> m_labels;
    QList<QLineEdit*> m_passwords;
};
