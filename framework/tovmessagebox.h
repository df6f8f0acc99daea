#pragma once

#include <QClipboard>
#include <QDialogButtonBox>

#include "tovdialog.h"

class QAbstractButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The skinned message box: an icon by kind, a text and standard buttons whose
// texts and object names the skin and the translations control. It answers
// exactly once through clicked(int), with the standard button or Close.
// The default button given to the constructor is the dialog's default
// answer: drawn as the main answer, and the one Return, Enter and Space give,
// also after the user selected or clicked in the text; a box without one
// draws none so and leaves these keys to the dialog.
class TovMessageBox : public TovDialog
{
    Q_OBJECT
public:
    enum Kind { Alert = 0, Info = 1, Question = 2, NoIcon = 3 };

    TovMessageBox(int kind, const QString& text, const QString& title = QString(),
                  QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::NoButton,
                  QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton,
                  bool wordWrap = false, QWidget* parent = nullptr);
    ~TovMessageBox() override;

    void setInformativeText(const QString& text);
    QLabel* textLabel() const { return m_textLabel; }
    QBoxLayout* contentLayout() const { return m_contentLayout; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    QLabel* iconLabel() const { return m_iconLabel; }
    int resultButton() const { return result; }
    // The button Return, Enter and Space click; null when the box has none.
    QPushButton* defaultButton() const;
    int execResult();

    static TovMessageBox* notice(const QString& text, const QString& title = QString(), bool wordWrap = false);
    static TovMessageBox* information(const QString& text, const QString& title = QString(),
                                      bool wordWrap = false);
    static TovMessageBox* warning(const QString& text, const QString& title = QString(),
                                  bool wordWrap = false);
    static TovMessageBox* question(const QString& text, const QString& title,
                                   QDialogButtonBox::StandardButtons buttons,
                                   QDialogButtonBox::StandardButton defaultButton, bool wordWrap = false);
    static int create(const QString& text, const QString& title, int height,
                      QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
                      bool wordWrap);

    // The icon file of a kind below the skin folder; empty for no icon.
    static QString iconFile(int kind);
    // A file's path as a box's text shows it: wrapped anywhere where a line
    // ends, as a path has no spaces to wrap at (a long name would run past
    // the box's edge). Zero-width break opportunities between its
    // characters, which the box leaves out of what the user copies.
    static QString wrappablePath(const QString& path);

signals:
    void clicked(int button);

public slots:
    void on_btnbox_clicked(QAbstractButton* button);
    void set_standardButtonText(QDialogButtonBox::StandardButton which);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void setIcon(int kind);
    static TovMessageBox* showHeapBox(TovMessageBox* box);
    // A box of the static helpers frees itself once it has answered; a
    // receiver that deletes it too does no harm.
    void freeIfAnswered();
    // The user copied from the text: the copy is the text without the break
    // opportunities of its paths.
    void copyWithoutBreaks(QClipboard::Mode mode);

    int result = 0;
    bool m_freeWhenAnswered = false;
    QVBoxLayout* m_outerLayout = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    // Holds the text label, which scrolls in it when the box has no room
    // for all of its lines.
    QScrollArea* m_textArea = nullptr;
    QBoxLayout* m_contentLayout = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
