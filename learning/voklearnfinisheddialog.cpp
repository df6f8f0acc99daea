#include "voklearnfinisheddialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VokLearnFinishedDialog::VokLearnFinishedDialog(QWidget* parent)
    : TovDialog(parent)
{
    setObjectName(QStringLiteral("learnFinished"));
    // Named as the learn page's finish button: it ends a study too, and its
    // heading is hidden when some items could not be learned.
    setWindowTitle(tr("Finish Learn"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 16);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("learnFinishFrame"));
    auto* layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_title = new QLabel(tr("Congratulations!"), m_frame);
    m_title->setObjectName(QStringLiteral("learnFinshTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_text = new QLabel(tr("Learn finished. Do you want to continue learn?"), m_frame);
    m_text->setObjectName(QStringLiteral("learnFinshText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    m_continue = new QPushButton(tr("Continue Learn"), m_frame);
    m_continue->setObjectName(QStringLiteral("dialog_no"));
    m_finish = new QPushButton(tr("Finish Learn"), m_frame);
    m_finish->setObjectName(QStringLiteral("dialog_yes"));
    // No default answer is named: in its closing state Close, the one
    // button shown, is the answer the keys give; with both shown they pick
    // neither, and neither is drawn as the main answer.
    for (QPushButton* button : {m_continue, m_finish}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    outer->addWidget(m_frame);

    connect(m_continue, &QPushButton::clicked, this, &VokLearnFinishedDialog::onContinue);
    connect(m_finish, &QPushButton::clicked, this, &VokLearnFinishedDialog::onFinish);
}

void VokLearnFinishedDialog::answer(int code)
{
    m_answered = true;
    emit finish(code);
}

void VokLearnFinishedDialog::onFinish()
{
    answer(0);
}

void VokLearnFinishedDialog::onContinue()
{
    answer(1);
}

void VokLearnFinishedDialog::dismiss()
{
    m_answered = true;
    close();
}

bool VokLearnFinishedDialog::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(ShowEvent)) {
        event->accept();
        showDialog();
        return true;
    }
    return TovDialog::event(event);
}

void VokLearnFinishedDialog::showEvent(QShowEvent* event)
{
    m_answered = false;
    TovDialog::showEvent(event);
}

void VokLearnFinishedDialog::closeEvent(QCloseEvent* event)
{
    // Over the main window the dialog's closing hides the emptied dialog
    // frame before this runs: isVisible() would take Escape or the title
    // bar's close for no close at all.
    const bool unanswered = !isHidden() && !m_answered;
    TovDialog::closeEvent(event);
    if (unanswered)
        answer(0);
}
