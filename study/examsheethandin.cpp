// The end of an exam: the hand-in and its question, the score box with its
// three ways on (end, view the score, a new draw) and closing the page.
#include "examsheet.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include "answercardwidget.h"
#include "evaluatefinishbox.h"
#include "questionbase.h"
#include "tovmessagebox.h"
#include "vokexamcontroller.h"
#include "voklearntimer.h"
#include "voklog.h"
#include "vokmediahelpers.h"

void ExamSheet::onFinishBtnClicked()
{
    if (flag("finishedBtnClicked")) {
        closeSheet();
        return;
    }
    m_nextTimer->stop();
    m_timer->stop();
    const int unanswered = m_controller->count() - m_controller->wrongCount() - m_controller->rightCount();
    setCardShortcutsEnabled(false);
    if (unanswered == 0 && !flag("closing")) {
        openScoreBox();
        return;
    }
    setFlag("finishedBtnClicked", true);
    const QString text = unanswered > 0
                             ? tr("And %1 entries didn't answer. Are you sure you hand?").arg(unanswered)
                             : tr("Are you sure you hand?");
    TovMessageBox* box =
        TovMessageBox::question(text, QString(), QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    box->setObjectName(QStringLiteral("finishExam"));
    connect(box, &TovMessageBox::clicked, this, &ExamSheet::onMsgClicked);
}

void ExamSheet::onMsgClicked(int button)
{
    VokSheet::onMsgClicked(button);
    QObject* box = sender();
    if (box && box->objectName() == QLatin1String("finishExam")) {
        const bool handIn = button == QDialogButtonBox::Yes;
        if (handIn) {
            openScoreBox();
        } else {
            setFlag("finishedBtnClicked", false);
            m_timer->start();
        }
        if (flag("closing")) {
            setFlag("closing", false);
            // The program ends now: the result is kept as the score box
            // would keep it when ended.
            if (handIn && m_scoreBox)
                saveUnlessTicked();
            emit exitNotify(handIn);
        }
    } else {
        setFlag("firstOrLastMsgShown", false);
    }
    setCardShortcutsEnabled(true);
}

void ExamSheet::openScoreBox()
{
    const int right = m_controller->rightCount();
    const int wrong = m_controller->wrongCount();
    const int unanswered = m_controller->count() - wrong - right;
    const bool all = m_controller->isAllAnswered();
    const int score = m_controller->score();
    delete m_scoreBox;
    m_scoreBox = new EvaluateFinishBox(tr("View Score"), tr("End Exam"), tr("Restart Exam"));
    connect(m_scoreBox, &EvaluateFinishBox::viewScoreBtnClicked, this, &ExamSheet::onViewScoreBtnClicked);
    connect(m_scoreBox, &EvaluateFinishBox::reEvaluteBtnClicked, this, &ExamSheet::onReExamBtnClicked);
    connect(m_scoreBox, &EvaluateFinishBox::endEvaluateBtnClicked, this, &ExamSheet::onEndExamBtnClicked);
    connect(m_scoreBox, &EvaluateFinishBox::closeBtnClicked, this, &ExamSheet::onCloseBtnClicked);
    m_scoreBox->setProperty("evaluate_window", false);
    // An exam with items left is not saved unless the user unticks the box.
    m_scoreBox->setResult(m_timeText, right, wrong, unanswered, score, !all);
    m_scoreBox->showDialog();
    setFlag("finishedBtnClicked", true);
}

bool ExamSheet::saveUnlessTicked()
{
    if (!m_scoreBox || m_scoreBox->doNotSaveChecked() || m_controller->isHistorySaved())
        return true;
    if (m_controller->saveHistory(m_elapsed))
        return true;
    VokLog::error(QStringLiteral("ExamSheet::saveUnlessTicked the exam of book %1 was not saved.").arg(m_bookId));
    TovMessageBox* box = TovMessageBox::warning(tr("The result of this exam could not be saved."));
    connect(box, &TovMessageBox::clicked, box, [box] {
        box->close();
        box->deleteLater();
    });
    return false;
}

void ExamSheet::closeScoreBox()
{
    if (m_scoreBox)
        m_scoreBox->dismiss();
    m_scoreBox = nullptr;
}

void ExamSheet::onEndExamBtnClicked()
{
    if (!sender() || !saveUnlessTicked())
        return;
    closeScoreBox();
    setFlag("finishedBtnClicked", false);
    setFlag("onViewScoreMode", false);
    closeSheet();
}

void ExamSheet::onViewScoreBtnClicked()
{
    if (!sender() || !saveUnlessTicked())
        return;
    closeScoreBox();
    setFlag("finishedBtnClicked", true);
    setFlag("onViewScoreMode", true);
    m_controller->setCurrent(0);
    updateAnswerCard();
    showSheetArea(true);
    for (int id : {Known, Forget})
        answerButton(id)->setEnabled(false);
    showCurrent();
    m_score = m_controller->score();
    if (m_score != 0) {
        m_scoreLabel->setText(QStringLiteral("%1").arg(m_score));
        m_unitLabel->setText(tr("Score"));
    }
}

void ExamSheet::onReExamBtnClicked()
{
    if (!sender() || !saveUnlessTicked())
        return;
    closeScoreBox();
    restartExam(false);
}

void ExamSheet::onCloseBtnClicked()
{
    if (!sender())
        return;
    if (m_scoreBox)
        m_scoreBox->deleteLater();
    m_scoreBox = nullptr;
    setFlag("finishedBtnClicked", false);
    setFlag("onViewScoreMode", false);
    setCardShortcutsEnabled(true);
    m_timer->start();
}

void ExamSheet::onRestart()
{
    restartExam(false);
}

void ExamSheet::restartExam(bool missingSheetShown)
{
    setFlag("finishedBtnClicked", false);
    setFlag("onViewScoreMode", false);
    const int count = m_controller->count();
    m_nextTimer->stop();
    m_linkedFetched = false;
    m_controller->start(m_bookId, m_controller->kbiid(), m_range, count, m_questionType);
    if (m_controller->count() == 0) {
        emit getKrecordsSucceed(false);
        return;
    }
    resetView();
    refreshView();
    applySheetSetting(missingSheetShown);
}

void ExamSheet::onShowHistory()
{
    emit showHistory(m_bookId);
}

bool ExamSheet::canClose()
{
    if (!isVisible() || flag("finishedBtnClicked"))
        return true;
    setFlag("closing", true);
    onFinishBtnClicked();
    return false;
}

void ExamSheet::closeSheet()
{
    m_nextTimer->stop();
    m_timer->stop();
    Vok::stopAllSound();
    userHide();
}
