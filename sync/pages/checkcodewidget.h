#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

// The check-code row of the account forms: a caption, the field for the code,
// the picture the server drew it in and a button for another picture. Every
// row shows the newest picture the account controller fetched, whichever form
// asked for it; the forms read the typed code from checkCodeWidget().
class CheckCodeWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CheckCodeWidget(QWidget* parent = nullptr);

    // The password pages put their own hint above the row instead.
    void setTitleVisible(bool visible);
    QLabel* imageLabel() const { return m_imageLabel; }
    QPushButton* refreshButton() const { return m_refreshButton; }

public slots:
    void onGetCheckCodeClicked();
    void onCheckCodeSucceed();
    // No picture came (no network, the server refused): the row says so
    // instead of showing an empty box, until another picture comes.
    void onCheckCodeFailed();
    QLineEdit* checkCodeWidget() const { return m_codeEdit; }
    QLabel* titleLabel() const { return m_titleLabel; }

private:
    QFrame* m_titleFrame = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLineEdit* m_codeEdit = nullptr;
    QLabel* m_imageLabel = nullptr;
    QFrame* m_buttonFrame = nullptr;
    QPushButton* m_refreshButton = nullptr;
};
