/*
 * Shows the outcome of a finished evaluation or test and asks what comes next: view the score,
 * start again or end. The constructor builds the form, setResult() fills it, and
 * setNotSavedReason() gives a text that shows only while "Do not save" is ticked. The buttons just
 * emit signals and leave the box open; whoever receives them ends it with dismiss(). Closing a box
 * on show in another way is reported by closeBtnClicked().
 */
#include "evaluatefinishbox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "tovwidgethelper.h"
#include "vokwidgetutils.h"

namespace {

// Qt makes push buttons in a QDialog auto-default, and Return could then press another button than
// the one given to setDefaultAnswer(). So that is off, and the buttons take no focus.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

EvaluateFinishBox::EvaluateFinishBox(const QString& viewScoreText, const QString& endText,
                                     const QString& restartText, QWidget* parent)
    : TovDialog(parent)
{
    setObjectName(QStringLiteral("evaluatefinishbox"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 16);
    QFrame* main = Vok::namedFrame(this, "efMainframe");
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(12);

    QFrame* top = Vok::namedFrame(main, "efTopFrame");
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(20);
    QFrame* countFrame = Vok::namedFrame(top, "efEvaluateCountFrame");
    auto* countLayout = new QVBoxLayout(countFrame);
    countLayout->setContentsMargins(0, 0, 0, 0);
    m_countLabel = Vok::namedLabel(countFrame, "efEvaluateCountLabel");
    m_countLabel->setAlignment(Qt::AlignCenter);
    countLayout->addWidget(m_countLabel);
    QFrame* labels = Vok::namedFrame(top, "evaluateLabelframe");
    auto* labelLayout = new QVBoxLayout(labels);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->setSpacing(4);
    m_timeLabel = Vok::namedLabel(labels, "efTimeLabel");
    m_passedLabel = Vok::namedLabel(labels, "efPassedLabel");
    m_unpassedLabel = Vok::namedLabel(labels, "efUnPassedLabel");
    m_unknownLabel = Vok::namedLabel(labels, "efUnkownLabel");
    for (QLabel* label : {m_timeLabel, m_passedLabel, m_unpassedLabel, m_unknownLabel})
        labelLayout->addWidget(label);
    topLayout->addWidget(countFrame, 1);
    topLayout->addWidget(labels, 1);
    mainLayout->addWidget(top);

    m_saveCheckBox = new QCheckBox(tr("Do not save this history"), main);
    m_saveCheckBox->setObjectName(QStringLiteral("efSaveCheckBox"));
    m_saveCheckBox->setFocusPolicy(Qt::NoFocus);
    // Ticked before toggled is connected, because updateReason() uses m_reasonLabel, which is
    // created only below.
    m_saveCheckBox->setChecked(true);
    mainLayout->addWidget(m_saveCheckBox);
    m_reasonLabel = Vok::namedLabel(main, "efSaveReasonLabel");
    m_reasonLabel->setWordWrap(true);
    m_reasonLabel->hide();
    mainLayout->addWidget(m_reasonLabel);
    connect(m_saveCheckBox, &QCheckBox::toggled, this, &EvaluateFinishBox::updateReason);

    QFrame* buttons = Vok::namedFrame(main, "efBtnFrame");
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(12);
    m_viewScore = makeButton(buttons, "efViewScore", viewScoreText);
    m_restart = makeButton(buttons, "dialog_no", restartText);
    m_end = makeButton(buttons, "dialog_yes", endText);
    // The stretches at both ends keep the buttons centred, also when hideViewScore() leaves only
    // two.
    buttonLayout->addStretch();
    buttonLayout->addWidget(m_viewScore);
    buttonLayout->addWidget(m_restart);
    buttonLayout->addWidget(m_end);
    buttonLayout->addStretch();
    mainLayout->addWidget(buttons);
    outer->addWidget(main);

    // Ending is the box's main answer: Return, Enter and Space give it, as
    // they answer a message box.
    setDefaultAnswer(m_end);

    connect(m_viewScore, &QPushButton::clicked, this, &EvaluateFinishBox::onViewScoreBtnClicked);
    connect(m_end, &QPushButton::clicked, this, &EvaluateFinishBox::onEndEvaluateBtnClicked);
    connect(m_restart, &QPushButton::clicked, this, &EvaluateFinishBox::onReEvaluteBtnClicked);
}

// m_evaluateWindow picks the title and the wording of one count: 5 unknown words read "Unkown: 5"
// there and "Skip: 5" otherwise. If doNotSave changes the tick, toggled runs updateReason(), so
// the reason follows.
void EvaluateFinishBox::setResult(const QString& timeText, int passed, int unpassed, int unknown, int estimate,
                                  bool doNotSave)
{
    if (m_evaluateWindow) {
        helper()->setWindowTitle(tr("This evaluation vocabulary"));
        m_unknownLabel->setText(tr("Unkown: ") + QString::number(unknown));
    } else {
        helper()->setWindowTitle(tr("The test scores"));
        m_unknownLabel->setText(tr("Skip: ") + QString::number(unknown));
    }
    m_timeLabel->setText(tr("Time: %1").arg(timeText));
    m_passedLabel->setText(tr("Passed: %1").arg(passed));
    m_unpassedLabel->setText(tr("Unpassed: %1").arg(unpassed));
    m_countLabel->setText(QString::number(estimate));
    m_saveCheckBox->setChecked(doNotSave);
    adjustSizeLater();
}

void EvaluateFinishBox::setNotSavedReason(const QString& reason)
{
    m_reasonLabel->setText(reason);
    updateReason();
}

void EvaluateFinishBox::updateReason()
{
    // Unticked, the record is saved: the reason no longer holds.
    const bool shown = m_saveCheckBox->isChecked() && !m_reasonLabel->text().isEmpty();
    // isVisible() would be false for the label as long as the box is not on screen. isVisibleTo()
    // tells whether it would show along with the box, so the check also works before the box
    // opens.
    if (shown == m_reasonLabel->isVisibleTo(this))
        return;
    m_reasonLabel->setVisible(shown);
    adjustSizeLater();
}

void EvaluateFinishBox::hideViewScore()
{
    m_viewScore->hide();
}

// To be read before the box is gone: after dismiss() it lives only until control returns to the
// event loop.
bool EvaluateFinishBox::doNotSaveChecked() const
{
    return m_saveCheckBox->isChecked();
}

void EvaluateFinishBox::onViewScoreBtnClicked()
{
    emit viewScoreBtnClicked();
}

void EvaluateFinishBox::onReEvaluteBtnClicked()
{
    emit reEvaluteBtnClicked();
}

void EvaluateFinishBox::onEndEvaluateBtnClicked()
{
    emit endEvaluateBtnClicked();
}

void EvaluateFinishBox::dismiss()
{
    // Set before close(), or closeEvent() would take this for a close without an answer and emit
    // closeBtnClicked().
    m_answered = true;
    close();
    // Deletion waits for the event loop, so dismiss() may be called from a slot connected to one
    // of the box's own buttons.
    deleteLater();
}

void EvaluateFinishBox::closeEvent(QCloseEvent* event)
{
    // Over the main window the dialog's closing hides the emptied dialog
    // frame before this runs: isVisible() would take Escape or the title
    // bar's close for no close at all.
    const bool unanswered = !isHidden() && !m_answered;
    // The state was taken before this call, since handling the close may change whether the box
    // counts as hidden. A box that was already hidden, or dismissed, reports nothing.
    TovDialog::closeEvent(event);
    if (unanswered)
        emit closeBtnClicked();
}
