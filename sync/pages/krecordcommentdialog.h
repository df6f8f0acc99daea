#pragma once

#include "tovdialog.h"
#include "vokkrecord.h"

class CheckCodeWidget;
class QLabel;
class QPushButton;
class QTextEdit;
class VokComboBox;

// Where the user reports an error in one krecord: the kind of error, a free
// text and a check code, posted through the account controller to the
// server's comment form. One dialog serves the whole run; it keeps the chosen
// kind between reports.
class KrecordCommentDialog : public TovDialog
{
    Q_OBJECT
public:
    // Seconds after a submission in which further ones are ignored.
    static constexpr int ThrottleSeconds = 2;

    // Shows the dialog for krecord, with empty inputs and a new check code.
    static void openFor(const VokKrecord& krecord);
    // The dialog once made, else null.
    static KrecordCommentDialog* existing();
    // The comment form the server expects, every value percent-encoded as
    // UTF-8 so that "&", "=" and "%" in it reach the server unchanged.
    // What a visitor is told: comments are sent for accounts only.
    static QString visitorText();
    static QString commentBody(const QString& bookId, const QString& krecordId, const QString& checkCode,
                               const QString& text);

    VokComboBox* typeBox() const { return m_typeBox; }
    QTextEdit* textEdit() const { return m_textEdit; }
    CheckCodeWidget* checkCodeFrame() const { return m_checkCodeFrame; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QPushButton* commitButton() const { return m_commitButton; }
    QString typePrefix() const { return m_typePrefix; }

public slots:
    void setCorrectShowType(int index);
    void onEntered();
    void onCommentsSucceed();
    void onCommentsFailed(int code, const QString& message);

private:
    explicit KrecordCommentDialog(QWidget* parent = nullptr);
    void buildForm();
    void resetInputs();
    void showError(const QString& text, QWidget* focus);
    void markError(bool error);

    VokKrecord m_krecord;
    QString m_typePrefix;
    VokComboBox* m_typeBox = nullptr;
    QTextEdit* m_textEdit = nullptr;
    CheckCodeWidget* m_checkCodeFrame = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_commitButton = nullptr;
};
