/*
 * Asks whether to end a study that still has items and gives one answer per showing through
 * finish(). A button goes through onFinish() or onCancel() to answer(), which closes the dialog
 * and then emits. Closing it by Escape or the title bar reaches closeEvent() alone, which answers
 * No. The two paths share m_answered: answer() sets it so that closeEvent() stays silent, and
 * showEvent() clears it for the next showing.
 */
#include "voklearnfinishingdialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "tovlabel.h"

VokLearnFinishingDialog::VokLearnFinishingDialog(QWidget* parent)
    : TovDialog(parent)
{
    setObjectName(QStringLiteral("finishStudy"));
    // Named as the learn page's finish button that opens it.
    setWindowTitle(QCoreApplication::translate("LearnSheet", "Finish Learn"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 16);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("learnFinishingFrame"));
    auto* layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_count = new QLabel(m_frame);
    m_count->setObjectName(QStringLiteral("learnFinishingCount"));
    m_count->setWordWrap(true);
    // The count is marked up with a bold tag in setCount(), so the format is fixed rather than
    // left to detection.
    m_count->setTextFormat(Qt::RichText);
    m_tip = new QLabel(tr("Notes: You can continue to study/review at anytime, but the sooner the better memory review"),
                       m_frame);
    m_tip->setObjectName(QStringLiteral("finishTip"));
    m_tip->setWordWrap(true);
    m_banner = new Tovlabel(m_frame);
    m_banner->setObjectName(QStringLiteral("learnBannerAd"));
    m_banner->setText(tr("More learning software"));
    layout->addWidget(m_count);
    layout->addWidget(m_tip);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_banner);
    buttons->addStretch();
    m_yes = new QPushButton(tr("Yes"), m_frame);
    m_yes->setObjectName(QStringLiteral("dialog_yes"));
    m_no = new QPushButton(tr("No"), m_frame);
    m_no->setObjectName(QStringLiteral("dialog_no"));
    for (QPushButton* button : {m_yes, m_no}) {
        // Without focus or auto-default a button cannot become the key's answer by being tabbed to
        // or clicked; that role is left to setDefaultAnswer() below.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    outer->addWidget(m_frame);
    setMinimumWidth(380);
    // As the exam's and the estimate's questions whether to end: a key
    // that answers keeps the study going.
    setDefaultAnswer(m_no);

    connect(m_banner, &Tovlabel::labelClicked, this, &VokLearnFinishingDialog::moreSoftware);
    connect(m_yes, &QPushButton::clicked, this, &VokLearnFinishingDialog::onFinish);
    connect(m_no, &QPushButton::clicked, this, &VokLearnFinishingDialog::onCancel);
}

// The label is empty until this runs, so set the count before showing the dialog. Each call
// replaces the whole sentence.
void VokLearnFinishingDialog::setCount(int n)
{
    m_count->setText(
        tr("You have <b>%1</b> items need to study/review, please confirm if you want to end study?").arg(n));
}

void VokLearnFinishingDialog::answer(int button)
{
    // Must be set before close(), which runs closeEvent() at once: otherwise a click on Yes would
    // emit finish(No) and then finish(Yes).
    m_answered = true;
    close();
    emit finish(button);
}

void VokLearnFinishingDialog::onFinish()
{
    answer(Yes);
}

void VokLearnFinishingDialog::onCancel()
{
    answer(No);
}

void VokLearnFinishingDialog::showEvent(QShowEvent* event)
{
    // The same dialog can be shown again; a flag left from the last answer would make a later
    // Escape close it without emitting anything.
    m_answered = false;
    TovDialog::showEvent(event);
}

void VokLearnFinishingDialog::closeEvent(QCloseEvent* event)
{
    // Over the main window the dialog's closing hides the emptied dialog
    // frame before this runs: isVisible() would take Escape or the title
    // bar's close for no close at all.
    const bool unanswered = !isHidden() && !m_answered;
    TovDialog::closeEvent(event);
    if (unanswered) {
        // A further close event before the next showing then finds the question answered and does
        // not emit again.
        m_answered = true;
        emit finish(No);
    }
}
