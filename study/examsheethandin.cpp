/*
 * Takes an exam from the hand-in to its end: a question where one is needed, the score box, then
 * saving, the score view or a new draw. Counts, timers and flags belong to the sheet and its
 * controller, and are read and set there. The score box's signals go to slots of the sheet, not to
 * this class. The handlers that save must do so before they close the score box, because the
 * choice not to save is read from the box itself.
 */
#include "examsheethandin.h"

#include <QCoreApplication>

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include "answercardwidget.h"
#include "evaluatefinishbox.h"
#include "examsheet.h"
#include "questionbase.h"
#include "tovmessagebox.h"
#include "vokexamcontroller.h"
#include "voklearntimer.h"
#include "voklog.h"
#include "vokmediahelpers.h"

ExamSheetHandIn::ExamSheetHandIn(ExamSheet& sheet)
    : m_sheet(sheet)
{ }

// The score box gets no parent when it is created, so it is deleted here; with no box open the
// pointer is null and the delete does nothing.
ExamSheetHandIn::~ExamSheetHandIn()
{
    delete m_scoreBox;
}

void ExamSheetHandIn::onFinishBtnClicked()
{
    // With the question or score box already up, or in the score view, which keeps this flag set,
    // the same button leaves the sheet instead of asking again.
    if (m_sheet.flag("finishedBtnClicked")) {
        m_sheet.closeSheet();
        return;
    }
    // A pending move to the next item must not fire behind the question, and the exam time stands
    // still while the user decides.
    m_sheet.m_nextTimer->stop();
    m_sheet.m_timer->stop();
    const int unanswered =
        m_sheet.m_controller->count() - m_sheet.m_controller->wrongCount() - m_sheet.m_controller->rightCount();
    m_sheet.setCardShortcutsEnabled(false);
    // A complete exam goes straight to its score, except when closing: then the question is still
    // needed, because its answer is what reports back through exitNotify.
    if (unanswered == 0 && !m_sheet.flag("closing")) {
        openScoreBox();
        return;
    }
    m_sheet.setFlag("finishedBtnClicked", true);
    const QString text =
        unanswered > 0
            ? QCoreApplication::translate("ExamSheet", "And %1 entries didn't answer. Are you sure you hand?")
                  .arg(unanswered)
            : QCoreApplication::translate("ExamSheet", "Are you sure you hand?");
    TovMessageBox* box =
        TovMessageBox::question(text, QString(), QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    // onMsgClicked tells this question from the sheet's other messages by this name alone, so the
    // two strings must stay equal.
    box->setObjectName(QStringLiteral("finishExam"));
    QObject::connect(box, &TovMessageBox::clicked, &m_sheet, &ExamSheet::onMsgClicked);
}

void ExamSheetHandIn::onMsgClicked(int button, QObject* box)
{
    if (box && box->objectName() == QLatin1String("finishExam")) {
        const bool handIn = button == QDialogButtonBox::Yes;
        if (handIn) {
            openScoreBox();
        } else {
            // The user goes on with the exam: clearing the flag lets a later click ask again, and
            // the clock resumes.
            m_sheet.setFlag("finishedBtnClicked", false);
            m_sheet.m_timer->start();
        }
        if (m_sheet.flag("closing")) {
            m_sheet.setFlag("closing", false);
            // The program ends now: the result is kept as the score box
            // would keep it when ended.
            if (handIn && m_scoreBox)
                saveUnlessTicked();
            emit m_sheet.exitNotify(handIn);
        }
    } else {
        m_sheet.setFlag("firstOrLastMsgShown", false);
    }
    m_sheet.setCardShortcutsEnabled(true);
}

void ExamSheetHandIn::openScoreBox()
{
    const int right = m_sheet.m_controller->rightCount();
    const int wrong = m_sheet.m_controller->wrongCount();
    // With 20 items, 12 right and 5 wrong, 3 count as unanswered.
    const int unanswered = m_sheet.m_controller->count() - wrong - right;
    const bool all = m_sheet.m_controller->isAllAnswered();
    const int score = m_sheet.m_controller->score();
    delete m_scoreBox;
    m_scoreBox = new EvaluateFinishBox(QCoreApplication::translate("ExamSheet", "View Score"),
                                       QCoreApplication::translate("ExamSheet", "End Exam"),
                                       QCoreApplication::translate("ExamSheet", "Restart Exam"));
    QObject::connect(m_scoreBox, &EvaluateFinishBox::viewScoreBtnClicked, &m_sheet, &ExamSheet::onViewScoreBtnClicked);
    QObject::connect(m_scoreBox, &EvaluateFinishBox::reEvaluteBtnClicked, &m_sheet, &ExamSheet::onReExamBtnClicked);
    QObject::connect(m_scoreBox, &EvaluateFinishBox::endEvaluateBtnClicked, &m_sheet, &ExamSheet::onEndExamBtnClicked);
    QObject::connect(m_scoreBox, &EvaluateFinishBox::closeBtnClicked, &m_sheet, &ExamSheet::onCloseBtnClicked);
    m_scoreBox->setProperty("evaluate_window", false);
    // An exam with items left is not saved unless the user unticks the box.
    m_scoreBox->setResult(m_sheet.m_timeText, right, wrong, unanswered, score, !all);
    if (!all)
        m_scoreBox->setNotSavedReason(
            QCoreApplication::translate("ExamSheet",
                                        "%1 of %2 questions are not answered, so this record is not saved unless you "
                                        "untick the box.")
                .arg(unanswered)
                .arg(m_sheet.m_controller->count()));
    m_scoreBox->showDialog();
    m_sheet.setFlag("finishedBtnClicked", true);
}

// Returns false only when saving was tried and failed; callers then stop, so the score box stays
// open with its result. No box, a ticked box or a history already saved all count as done, which
// also keeps one exam from being saved twice.
bool ExamSheetHandIn::saveUnlessTicked()
{
    if (!m_scoreBox || m_scoreBox->doNotSaveChecked() || m_sheet.m_controller->isHistorySaved())
        return true;
    if (m_sheet.m_controller->saveHistory(m_sheet.m_elapsed))
        return true;
    VokLog::error(
        QStringLiteral("ExamSheetHandIn::saveUnlessTicked the exam of book %1 was not saved.").arg(m_sheet.m_bookId));
    TovMessageBox* box =
        TovMessageBox::warning(QCoreApplication::translate("ExamSheet", "The result of this exam could not be saved."));
    QObject::connect(box, &TovMessageBox::clicked, box, [box] {
        box->close();
        box->deleteLater();
    });
    return false;
}

// Forgets the box after dismissing it, so that neither the destructor nor a later saveUnlessTicked
// reaches it through the old pointer.
void ExamSheetHandIn::closeScoreBox()
{
    if (m_scoreBox)
        m_scoreBox->dismiss();
    m_scoreBox = nullptr;
}

void ExamSheetHandIn::onEndExamBtnClicked(QObject* from)
{
    if (!from || !saveUnlessTicked())
        return;
    closeScoreBox();
    m_sheet.setFlag("finishedBtnClicked", false);
    m_sheet.setFlag("onViewScoreMode", false);
    m_sheet.closeSheet();
}

void ExamSheetHandIn::onViewScoreBtnClicked(QObject* from)
{
    if (!from || !saveUnlessTicked())
        return;
    closeScoreBox();
    // Stays set in the score view, so canClose lets the sheet go without a question and the finish
    // button closes it.
    m_sheet.setFlag("finishedBtnClicked", true);
    m_sheet.setFlag("onViewScoreMode", true);
    m_sheet.m_controller->setCurrent(0);
    m_sheet.updateAnswerCard();
    m_sheet.showSheetArea(true);
    for (int id : {ExamSheet::Known, ExamSheet::Forget})
        m_sheet.answerButton(id)->setEnabled(false);
    m_sheet.showCurrent();
    m_sheet.m_score = m_sheet.m_controller->score();
    // A score of 0 leaves both labels as they were.
    if (m_sheet.m_score != 0) {
        m_sheet.m_scoreLabel->setText(QStringLiteral("%1").arg(m_sheet.m_score));
        m_sheet.m_unitLabel->setText(QCoreApplication::translate("ExamSheet", "Score"));
    }
}

void ExamSheetHandIn::onReExamBtnClicked(QObject* from)
{
    if (!from || !saveUnlessTicked())
        return;
    closeScoreBox();
    restartExam(false);
}

// Returns to the running exam without saving: flags are cleared, shortcuts work again and the
// clock goes on.
void ExamSheetHandIn::onCloseBtnClicked(QObject* from)
{
    if (!from)
        return;
    // Deletion is deferred because the box's own signal leads here, and it may still be running
    // code when this returns.
    if (m_scoreBox)
        m_scoreBox->deleteLater();
    m_scoreBox = nullptr;
    m_sheet.setFlag("finishedBtnClicked", false);
    m_sheet.setFlag("onViewScoreMode", false);
    m_sheet.setCardShortcutsEnabled(true);
    m_sheet.m_timer->start();
}

void ExamSheetHandIn::restartExam(bool missingSheetShown)
{
    m_sheet.setFlag("finishedBtnClicked", false);
    m_sheet.setFlag("onViewScoreMode", false);
    // Read before the controller starts again, since the new draw replaces the items being
    // counted; an exam of 20 items asks for 20 again.
    const int count = m_sheet.m_controller->count();
    m_sheet.m_nextTimer->stop();
    m_sheet.m_linkedFetched = false;
    m_sheet.m_controller->start(m_sheet.m_bookId, m_sheet.m_controller->kbiid(), m_sheet.m_range, count,
                                m_sheet.m_questionType);
    // Nothing could be drawn: the host is told and the view is not refreshed.
    if (m_sheet.m_controller->count() == 0) {
        emit m_sheet.getKrecordsSucceed(false);
        return;
    }
    m_sheet.resetView();
    m_sheet.refreshView();
    m_sheet.applySheetSetting(missingSheetShown);
}

// Closing a visible, unfinished exam is refused for now and the hand-in question opened; the
// decision follows later, when onMsgClicked emits exitNotify. The closing flag must be set first,
// because onFinishBtnClicked checks it.
bool ExamSheetHandIn::canClose()
{
    if (!m_sheet.isVisible() || m_sheet.flag("finishedBtnClicked"))
        return true;
    m_sheet.setFlag("closing", true);
    onFinishBtnClicked();
    return false;
}
