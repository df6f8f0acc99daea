#include "krecordcommentdialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "checkcodewidget.h"
#include "tovmessagebox.h"
#include "vokclock.h"
#include "vokcombobox.h"
#include "voksessioncontroller.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "tovwidgethelper.h"

namespace {

// The kinds of error, in list order; the list opens on the last.
const char* const ErrorTypes[] = {
    QT_TRANSLATE_NOOP("KrecordCommentDialog", "Spelling or soundmark"),
    QT_TRANSLATE_NOOP("KrecordCommentDialog", "Topic"),
    QT_TRANSLATE_NOOP("KrecordCommentDialog", "Answer"),
    QT_TRANSLATE_NOOP("KrecordCommentDialog", "Pictures or voice"),
    QT_TRANSLATE_NOOP("KrecordCommentDialog", "Note"),
    QT_TRANSLATE_NOOP("KrecordCommentDialog", "Other"),
};
constexpr int ErrorTypeCount = int(sizeof(ErrorTypes) / sizeof(ErrorTypes[0]));
const char* const PrefixSeparator = "******";

QPointer<KrecordCommentDialog>& dialogInstance()
{
    static QPointer<KrecordCommentDialog> dialog;
    return dialog;
}

// Shared by every opening: the server refuses a flood, so does the dialog.
qint64& lastSubmission()
{
    static qint64 seconds = 0;
    return seconds;
}

qint64 nowSeconds()
{
    return VokClock::instance()->msecsSinceEpoch() / 1000;
}

} // namespace

KrecordCommentDialog::KrecordCommentDialog(QWidget* parent)
    : TovDialog(parent, Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("KrecordCommentDialog"));
    helper()->setWindowTitle(QCoreApplication::translate("LearnSheet", "comments"));
    buildForm();
    for (const char* type : ErrorTypes)
        m_typeBox->addItem(tr(type));
    m_typeBox->setCurrentIndex(ErrorTypeCount - 1);
    // Connected only now: the prefix stays empty until the user picks a kind.
    connect(m_typeBox, QOverload<int>::of(&VokComboBox::currentIndexChanged), this,
            &KrecordCommentDialog::setCorrectShowType);
    connect(m_commitButton, &QPushButton::clicked, this, &KrecordCommentDialog::onEntered);
    // Return in the check code's field, which the field leaves, and Return
    // or Enter anywhere but in the text send the comment.
    setDefaultAnswer(m_commitButton);
    VokSessionController* account = VokSessionController::instance();
    connect(account, &VokSessionController::commentsSucceed, this, &KrecordCommentDialog::onCommentsSucceed);
    connect(account, &VokSessionController::commentsFailed, this, &KrecordCommentDialog::onCommentsFailed);
}

void KrecordCommentDialog::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    auto* typeLabel = new QLabel(tr("Correct Type"), this);
    typeLabel->setObjectName(QStringLiteral("correct_type"));
    m_typeBox = new VokComboBox(this);
    m_typeBox->setObjectName(QStringLiteral("correct_comboBox"));
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(m_typeBox, 1);
    layout->addLayout(typeRow);

    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("correct_textEdit"));
    m_textEdit->setAcceptRichText(false);
    m_textEdit->setTabChangesFocus(true);
    layout->addWidget(m_textEdit, 1);

    m_checkCodeFrame = new CheckCodeWidget(this);
    m_checkCodeFrame->setObjectName(QStringLiteral("checkCodeFrame"));
    m_checkCodeFrame->layout()->setSpacing(6);
    layout->addWidget(m_checkCodeFrame);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("checkCodeError"));
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);

    m_commitButton = new QPushButton(tr("Correct Commit"), this);
    m_commitButton->setObjectName(QStringLiteral("dialog_yes"));
    layout->addWidget(m_commitButton, 0, Qt::AlignRight);

    setTabOrder(m_typeBox, m_textEdit);
    setTabOrder(m_textEdit, m_checkCodeFrame->checkCodeWidget());
    setTabOrder(m_checkCodeFrame->checkCodeWidget(), m_commitButton);
}

KrecordCommentDialog* KrecordCommentDialog::existing()
{
    return dialogInstance();
}

void KrecordCommentDialog::openFor(const VokKrecord& krecord)
{
    QPointer<KrecordCommentDialog>& dialog = dialogInstance();
    if (!dialog)
        dialog = new KrecordCommentDialog(nullptr);
    dialog->m_krecord = krecord;
    dialog->resetInputs();
    dialog->adjustSizeLater();
    dialog->showDialog();
}

void KrecordCommentDialog::resetInputs()
{
    m_checkCodeFrame->checkCodeWidget()->clear();
    m_textEdit->clear();
    m_errorLabel->clear();
    markError(false);
    // The server takes comments of accounts only: a visitor learns so here,
    // before writing anything, rather than from a refusal about a session
    // it never had.
    const bool visitor = VokSessionController::isVisitor();
    // Nothing of the form can be sent by a visitor: none of it takes input,
    // and no check code is drawn for it, so its row is not shown as an
    // empty picture either.
    for (QWidget* input : std::initializer_list<QWidget*>{m_typeBox, m_textEdit, m_checkCodeFrame, m_commitButton})
        input->setEnabled(!visitor);
    m_checkCodeFrame->setVisible(!visitor);
    if (visitor) {
        m_errorLabel->setText(visitorText());
        return;
    }
    // What the user types at once is the comment.
    m_textEdit->setFocus();
    m_checkCodeFrame->onGetCheckCodeClicked();
}

void KrecordCommentDialog::markError(bool error)
{
    // Red as the skin makes it: one red does not read on every background.
    m_errorLabel->setProperty("error", error);
    m_errorLabel->style()->unpolish(m_errorLabel);
    m_errorLabel->style()->polish(m_errorLabel);
}

QString KrecordCommentDialog::visitorText()
{
    return tr("Comments need an account: please sign in or register first.");
}

void KrecordCommentDialog::setCorrectShowType(int index)
{
    if (index < 0 || index >= ErrorTypeCount)
        return;
    if (m_typeBox->currentIndex() != index)
        m_typeBox->setCurrentIndex(index);
    m_typePrefix = tr(ErrorTypes[index]) + QLatin1String(PrefixSeparator);
}

QString KrecordCommentDialog::commentBody(const QString& bookId, const QString& krecordId, const QString& checkCode,
                                          const QString& text)
{
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // One arg() pass: a "%2" inside a value stays as typed.
    return QStringLiteral("PostForm[postId]=krecord_comments&PostForm[params][bookId][$id]=%1"
                          "&PostForm[params][krecordId][$id]=%2&PostForm[verifycode]=%3&PostForm[text]=%4&yt0=")
        .arg(encoded(bookId), encoded(krecordId), encoded(checkCode), encoded(text));
}

void KrecordCommentDialog::showError(const QString& text, QWidget* focus)
{
    m_errorLabel->setText(text);
    focus->setFocus();
}

void KrecordCommentDialog::onEntered()
{
    if (VokSessionController::isVisitor()) {
        showError(visitorText(), m_textEdit);
        return;
    }
    const qint64 now = nowSeconds();
    if (now <= lastSubmission() + ThrottleSeconds)
        return;
    QLineEdit* codeEdit = m_checkCodeFrame->checkCodeWidget();
    if (m_typeBox->currentIndex() < 0) {
        showError(tr("Please select the type of error."), m_typeBox);
        return;
    }
    const QString text = m_textEdit->toPlainText();
    if (text.isEmpty()) {
        showError(tr("Please fill in the detailed error information."), m_textEdit);
        return;
    }
    if (codeEdit->isVisible() && codeEdit->text().isEmpty()) {
        showError(QCoreApplication::translate("RegisterSheet", "Please Input Check Code"), codeEdit);
        return;
    }
    lastSubmission() = now;
    VokSessionController::instance()->postComment(
        commentBody(m_krecord.bkid, m_krecord._id, codeEdit->text(), m_typePrefix + text));
}

void KrecordCommentDialog::onCommentsSucceed()
{
    setProperty("notified", true);
    close();
    TovMessageBox* box = TovMessageBox::information(tr("Comment Successfully!"), QString());
    VokSheetManager* sheets = VokSheetManager::instance();
    VokSheet* top = sheets->count() > 0 ? sheets->at(0) : nullptr;
    if (top)
        connect(box, &TovMessageBox::clicked, top, &VokSheet::onMsgClicked);
    else
        connect(box, &TovMessageBox::clicked, box, &QObject::deleteLater);
}

void KrecordCommentDialog::onCommentsFailed(int /*code*/, const QString& message)
{
    markError(true);
    m_errorLabel->setText(message);
    QLineEdit* codeEdit = m_checkCodeFrame->checkCodeWidget();
    codeEdit->clear();
    codeEdit->setFocus();
    m_checkCodeFrame->onGetCheckCodeClicked();
}
