#pragma once

#include <QFrame>

class QLineEdit;
class QToolButton;

// A line edit with a clear button that shows while there is text. The
// frame is the field: the skin draws the border round both, whatever name
// the page gives the frame, and marks the frame "focused" while the edit
// has the focus.
class TovLineEdit : public QFrame
{
    Q_OBJECT
public:
    explicit TovLineEdit(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_lineEdit; }
    QToolButton* clearButton() const { return m_clearButton; }

public slots:
    void onClear();
    void onEditChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_lineEdit = nullptr;
    QToolButton* m_clearButton = nullptr;
};
