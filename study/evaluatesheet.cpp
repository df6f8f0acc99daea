/*
 * Runs a vocabulary estimate on one page, from the first question to the result box. The
 * controller holds the items and the counts; the page shows its current item on a single reused
 * card. An answer is counted, revealed and followed, after the pause of m_nextTimer, by moveNext.
 * The last item, the finish button and a closing program all meet in onFinishBtnClicked, which
 * leads to the result box, where the run is saved, restarted, left or taken up again. The flags
 * kept as dynamic properties decide which input still counts, so their order of change matters.
 */
#include "evaluatesheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "evaluatefinishbox.h"
#include "evaluateoptionsheet.h"
#include "learntimeframe.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "tovmessagebox.h"
#include "vokevaluatecontroller.h"
#include "voklearntimer.h"
#include "voklog.h"
#include "vokmediahelpers.h"
#include "vokrefusedanswernote.h"
#include "vokshortcutdialog.h"
#include "vokwidgetutils.h"

namespace {
// The multiple-choice card of exams, in the estimate's look.
constexpr int ChoiceType = 16;
constexpr int EvaluateMode = 5;
constexpr int Distractors = 3;
} // namespace

EvaluateSheet::EvaluateSheet(QWidget* parent)
    : VokSheet(parent)
    , m_timer(VokLearnTimer::instance())
    , m_controller(VokEvaluateController::instance())
{
    setProperty("grab_key_type", QStringLiteral("evaluatesheet"));
    // A property that was never set also reads as false through flag(); setting each one here
    // makes them exist from the start for anything that reads them by name.
    for (const char* name : {"answerShown", "skipInput", "allFinished", "finishedBtnClicked", "closing",
                             "firstOrLastMsgShown"})
        setFlag(name, false);
    m_nextTimer = new QTimer(this);
    m_nextTimer->setSingleShot(true);
    m_nextTimer->setInterval(MoveDelayMs);
    setTitle(tr("Learn"));
    // Creates the buttons connected below, so it has to come before the connects.
    setupUi();
    setTopbarVisible(false);
    setToolbarVisible(false);
    connect(m_controller, &VokEvaluateController::allEvaluated, this, &EvaluateSheet::onFinishBtnClicked);
    connect(m_finishButton, &QToolButton::clicked, this, &EvaluateSheet::onFinishBtnClicked);
    connect(m_timer, &VokLearnTimer::timeChanged, this, &EvaluateSheet::onLearnTimerChanged);
    connect(m_forgetButton, &QToolButton::clicked, this, &EvaluateSheet::onLearnButtonClicked);
    connect(m_nextTimer, &QTimer::timeout, this, &EvaluateSheet::moveNext);
    Vok::disableButtonFocus(this);
}

EvaluateSheet::~EvaluateSheet()
{
    // The box is created without a parent, so nothing else deletes it with the page. The QPointer
    // is null if the box has already gone, and deleting null does nothing.
    delete m_resultBox;
}

EvaluateFinishBox* EvaluateSheet::resultBox() const
{
    return m_resultBox;
}

VokShortCutDialog* EvaluateSheet::tipDialog() const
{
    return m_tipDialog;
}

void EvaluateSheet::setupUi()
{
    QFrame* wrap = Vok::namedFrame(this, "evaluateSheetFrameWrap");
    auto* layout = new QVBoxLayout(wrap);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    QFrame* title = Vok::namedFrame(wrap, "studyTitle");
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    titleLayout->addWidget(Vok::namedLabel(title, "evaluateTitleLabel", tr("evaluate")), 1);
    QFrame* time = Vok::namedFrame(title, "learnTime");
    auto* timeLayout = new QHBoxLayout(time);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(8);
    m_clock = new LearnTimeFrame(time, "timerSep_2");
    m_clock->setObjectName(QStringLiteral("timeContainer"));
    timeLayout->addWidget(m_clock);
    m_finishButton = new QToolButton(time);
    m_finishButton->setObjectName(QStringLiteral("finishLearn"));
    m_finishButton->setText(tr("End Evaluate"));
    timeLayout->addWidget(m_finishButton);
    titleLayout->addWidget(time);
    layout->addWidget(title);

    QFrame* countRow = Vok::namedFrame(wrap, "evaluateCountFrame");
    auto* countLayout = new QHBoxLayout(countRow);
    countLayout->setContentsMargins(0, 0, 0, 0);
    countLayout->setSpacing(0);
    m_positionLabel = Vok::namedLabel(countRow, "evaluateLearnedCount", QStringLiteral("0"));
    m_totalLabel = Vok::namedLabel(countRow, "evaluateTotalCount", QStringLiteral("/0"));
    m_estimateLabel = Vok::namedLabel(countRow, "evaluateVocabularyLabel");
    m_refusedNote = new VokRefusedAnswerNote(countRow);
    countLayout->addWidget(m_positionLabel);
    countLayout->addWidget(m_totalLabel);
    countLayout->addWidget(m_refusedNote, 1);
    countLayout->addWidget(m_estimateLabel);
    layout->addWidget(countRow);

    QFrame* content = Vok::namedFrame(wrap, "evaluateContentFrame");
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    QFrame* container = Vok::namedFrame(content, "evaluateQuestionContainerFrame");
    m_cardLayout = new QVBoxLayout(container);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(container, 1);
    layout->addWidget(content, 1);

    QFrame* buttons = Vok::namedFrame(wrap, "evaluateButtonFrame");
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_forgetButton = new QToolButton(buttons);
    m_forgetButton->setObjectName(QStringLiteral("forget"));
    m_forgetButton->setText(tr("Forget"));
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(m_forgetButton);
    buttonLayout->addStretch(1);
    layout->addWidget(buttons);
    addCenterWidget(wrap);
}

void EvaluateSheet::setOptionSheet(EvaluateOptionSheet* sheet)
{
    // Without this a replaced option sheet could still start runs on this page.
    if (m_optionSheet)
        disconnect(m_optionSheet, nullptr, this, nullptr);
    m_optionSheet = sheet;
    if (sheet) {
        // start has two overloads; the cast picks the one that takes the sample count.
        connect(sheet, &EvaluateOptionSheet::evaluate, this,
                static_cast<void (EvaluateSheet::*)(int, int)>(&EvaluateSheet::start));
    }
}

// ---- Starting ----

void EvaluateSheet::start(int kbiid, int count)
{
    // resetView leaves this flag alone, and while it is set the finish button does nothing and the
    // clock is not touched.
    setFlag("finishedBtnClicked", false);
    m_controller->start(kbiid, count);
    resetView();
    m_kbiid = kbiid;
    // Nothing to ask: the kbase's estimate books are not here (yet). Such a
    // run is never counted nor saved.
    if (m_controller->itemCount() == 0) {
        sayCannotEstimate();
        return;
    }
    moveNext();
    showTip();
}

void EvaluateSheet::sayCannotEstimate()
{
    // Set after resetView has cleared it, so that answers are ignored and isRunLive stays false
    // while the message is up. The object name given to the box below is what makes onMsgClicked
    // close the page.
    setFlag("allFinished", true);
    m_timer->stop();
    TovMessageBox* box = TovMessageBox::information(
        tr("This knowledge base cannot be estimated yet: its estimate books are not here. Sign in and let the "
           "program update its data, then try again."));
    box->setObjectName(QStringLiteral("cannotEstimate"));
    connect(box, &TovMessageBox::clicked, this, &EvaluateSheet::onMsgClicked);
}

void EvaluateSheet::start(int kbiid)
{
    start(kbiid, 0);
}

void EvaluateSheet::onStart(int kbiid, int count)
{
    m_controller->start(kbiid, count);
    resetView();
    moveNext();
}

void EvaluateSheet::resetView()
{
    // A pause left over from the previous run would otherwise time out in the new one and skip an
    // item.
    m_nextTimer->stop();
    m_positionLabel->setText(QStringLiteral("0"));
    m_totalLabel->setText(QStringLiteral("/0"));
    m_estimateLabel->clear();
    m_refusedNote->hide();
    m_shownEstimate = 0;
    m_elapsed = 0;
    m_timeText = VokLearnTimer::timeString(0);
    m_clock->setSeconds(0);
    m_timer->reset(this);
    setFlag("allFinished", false);
}

void EvaluateSheet::showTip()
{
    if (VokShortCutDialog::isHidden())
        return;
    // A run is started before its page shows: the tip waits for the page,
    // or showing the page would cover it and leave the page's keys live
    // under it.
    if (!isVisible()) {
        // showEvent takes this up and calls showTip again.
        m_tipPending = true;
        return;
    }
    m_tipPending = false;
    if (!m_tipDialog) {
        m_tipDialog = new VokShortCutDialog(window());
        // The time waits while the tip is read.
        m_tipDialog->installEventFilter(this);
    }
    m_tipDialog->showDialog();
}

// Only watches the tip: the event always goes on to the base class. Hiding the tip restarts the
// clock only for a live run, so a tip that disappears together with the page, or after the run has
// ended, does not set the time going.
bool EvaluateSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tipDialog) {
        if (event->type() == QEvent::Show)
            m_timer->stop();
        else if (event->type() == QEvent::Hide && isRunLive())
            m_timer->start();
    }
    return VokSheet::eventFilter(watched, event);
}

bool EvaluateSheet::isRunLive() const
{
    return isVisible() && m_controller->itemCount() > 0 && !flag("allFinished") && !flag("finishedBtnClicked");
}

void EvaluateSheet::showEvent(QShowEvent* event)
{
    // Qt already counts the widget as visible inside its show event, so showTip does not put the
    // tip off a second time.
    VokSheet::showEvent(event);
    if (m_tipPending)
        showTip();
}

// ---- The item on screen ----

void EvaluateSheet::moveNext()
{
    // When moveNext is called directly during the pause, the pending timeout must not move on once
    // more.
    m_nextTimer->stop();
    // With no next item the flags below stay set, so the answered card keeps refusing input
    // instead of taking a second answer.
    if (!m_controller->next())
        return;
    showCurrent();
    // Input is let in again only once the new item is on the card; a click during the change still
    // meets skipInput and is refused.
    setFlag("skipInput", false);
    setFlag("answerShown", false);
}

void EvaluateSheet::noteActivity()
{
    // An answer or a new item is the user at work: the time goes on (a
    // stretch with neither for half a minute is time away). It waits while
    // the tip is read and once the run is ending or ended.
    if ((!m_tipDialog || !m_tipDialog->isVisible()) && !flag("allFinished") && !flag("finishedBtnClicked"))
        m_timer->touch();
}

void EvaluateSheet::showCurrent()
{
    // Cleared for the new item before its card can send an answer; otherwise onManualFinished
    // would drop it as already counted.
    m_itemCounted = false;
    noteActivity();
    const VokKrecord krecord = m_controller->currentItem();
    QVariantMap data;
    data.insert(QStringLiteral("type"), ChoiceType);
    data.insert(QStringLiteral("interferent"), QVariant::fromValue(m_controller->interferents(Distractors)));
    data.insert(QStringLiteral("maxTryTimes"), 1);
    QuestionCreator* creator = QuestionCreator::instance();
    // The card is created and connected once, for the first item. Later items are loaded into the
    // same card, so the connections are not made twice. If creation fails m_card stays null, the
    // labels keep their old text, and the next call tries again.
    if (!m_card) {
        m_card = creator->createQuestion(krecord, this, data, EvaluateMode);
        if (!m_card) {
            VokLog::error(QStringLiteral("EvaluateSheet::showCurrent no card for item %1.").arg(krecord._id));
            return;
        }
        connect(m_card, &QuestionBase::manualInputFinish, this, &EvaluateSheet::onManualFinished);
        connect(m_card, &QuestionBase::optionItemSelected, this, &EvaluateSheet::onOptionItemSelected);
        connect(m_card, &QuestionBase::sglKeyUnkown, this, &EvaluateSheet::onLearnButtonClicked);
        connect(m_card, &QuestionBase::answerRefused, this, &EvaluateSheet::onAnswerRefused);
        m_cardLayout->insertWidget(0, m_card, 1);
        m_card->show();
    } else {
        creator->restoreExamQuestion(m_card, krecord, data);
    }
    m_card->showAnswer(false, false, false);
    m_positionLabel->setText(QStringLiteral("%1").arg(m_controller->position()));
    m_totalLabel->setText(QStringLiteral("/%1").arg(m_controller->itemCount()));
}

void EvaluateSheet::setCardShortcutsEnabled(bool enabled)
{
    if (m_card)
        m_card->setShortcutsEnabled(enabled);
}

// ---- Answers ----

void EvaluateSheet::onManualFinished(bool right)
{
    // An item counts once: an option picked after "Forget" changes nothing.
    if (flag("allFinished") || m_itemCounted)
        return;
    noteActivity();
    m_itemCounted = true;
    if (right) {
        m_shownEstimate = m_controller->addToEstimate();
        m_controller->setPassedCount(m_controller->passedCount() + 1);
        // An estimate of 0 shows an empty label rather than a count of 0.
        if (m_shownEstimate != 0)
            m_estimateLabel->setText(tr("Evaluate count: %1").arg(m_shownEstimate));
        else
            m_estimateLabel->clear();
    } else {
        m_controller->setUnpassedCount(m_controller->unpassedCount() + 1);
    }
}

// Opens the pause after an answer. From here until moveNext both flags are set, so clicks and keys
// on the card are refused for the 1000 ms of MoveDelayMs, and the timeout brings the next item.
void EvaluateSheet::revealAnswer()
{
    setFlag("answerShown", true);
    if (m_card)
        m_card->showAnswer(true, true, false);
    setFlag("skipInput", true);
    m_nextTimer->start();
}

// The option's number is not needed: whether it was right arrives separately through
// onManualFinished. This slot only reveals the answer and paces the run.
void EvaluateSheet::onOptionItemSelected(int)
{
    // A finished run whose result box was closed stays finished.
    if (flag("allFinished"))
        return;
    if (flag("skipInput")) {
        onAnswerRefused();
        return;
    }
    noteActivity();
    if (!flag("answerShown"))
        revealAnswer();
    else
        moveNext();
}

// Also connected to the card's own answerRefused signal, so the flags are checked here again: the
// note appears only during the pause of a run that has not ended.
void EvaluateSheet::onAnswerRefused()
{
    if (!flag("allFinished") && flag("skipInput"))
        m_refusedNote->refuse();
}

// Serves both the Forget button and the card's sglKeyUnkown signal.
void EvaluateSheet::onLearnButtonClicked()
{
    if (flag("allFinished"))
        return;
    if (flag("skipInput")) {
        onAnswerRefused();
        return;
    }
    noteActivity();
    if (!flag("answerShown")) {
        // "Don't know": the item is not passed.
        if (!m_itemCounted)
            m_controller->setUnpassedCount(m_controller->unpassedCount() + 1);
        // Set before the answer is revealed, so a result the card may still send for this item is
        // not counted on top.
        m_itemCounted = true;
        revealAnswer();
    } else {
        moveNext();
    }
}

// Keeps the time in two forms: m_elapsed is what saveUnlessTicked stores, m_timeText is what the
// result box shows.
void EvaluateSheet::onLearnTimerChanged(uint seconds)
{
    m_elapsed = seconds;
    m_timeText = VokLearnTimer::timeString(seconds);
    m_clock->setSeconds(seconds);
}

// ---- Ending ----

void EvaluateSheet::onFinishBtnClicked()
{
    // An end already being asked, or an open result box, must not bring up a second box.
    if (flag("finishedBtnClicked"))
        return;
    m_nextTimer->stop();
    m_timer->stop();
    // With 50 samples and 2 unanswered, the question names 2 entries. With 0 left the result box
    // opens at once, unless the program is closing: then the question is asked even so, because
    // its answer is what goes out through exitNotify.
    const int remaining = m_controller->unansweredCount();
    setFlag("finishedBtnClicked", true);
    if (remaining < 1 && !flag("closing")) {
        openResultBox();
        return;
    }
    const QString text = remaining >= 1
                             ? tr("And %1 entries didn't answer. Are you sure you end assessment?").arg(remaining)
                             : tr("Are you sure you end assessment?");
    // The card's keys would otherwise still work under the question; onMsgClicked turns them on
    // again.
    setCardShortcutsEnabled(false);
    TovMessageBox* box =
        TovMessageBox::question(text, QString(), QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    box->setObjectName(QStringLiteral("finishEvaluate"));
    connect(box, &TovMessageBox::clicked, this, &EvaluateSheet::onMsgClicked);
}

void EvaluateSheet::onMsgClicked(int button)
{
    // Several message boxes share this slot and are told apart by object name. The names are read
    // before the base handler runs, so the choice below does not depend on what it does with the
    // box.
    QObject* box = sender();
    const bool fromEnd = box && box->objectName() == QLatin1String("finishEvaluate");
    const bool cannotEstimate = box && box->objectName() == QLatin1String("cannotEstimate");
    VokSheet::onMsgClicked(button);
    if (cannotEstimate) {
        closeSheet();
        return;
    }
    if (fromEnd) {
        const bool yes = button == QDialogButtonBox::Yes;
        if (yes) {
            openResultBox();
        } else {
            // The user stays in the run, so the finish button has to work again.
            setFlag("finishedBtnClicked", false);
            // The run goes on: its time too.
            if (!flag("allFinished"))
                m_timer->start();
        }
        // The end came from canClose, which has already returned false; this signal delivers the
        // real answer. The flag is cleared first so that a later end by the button is not taken
        // for a closing program.
        if (flag("closing")) {
            setFlag("closing", false);
            emit exitNotify(yes);
        }
    } else {
        setFlag("firstOrLastMsgShown", false);
    }
    setCardShortcutsEnabled(true);
}

void EvaluateSheet::openResultBox()
{
    // Set before the counts are read, so no late answer can make them differ from what the box
    // shows.
    setFlag("allFinished", true);
    const int passed = m_controller->passedCount();
    const int unpassed = m_controller->unpassedCount();
    // "Unknown": the samples never answered.
    const int unknown = m_controller->unansweredCount();
    // A run that did not reach its last item is kept only when the user
    // unticks the box.
    const bool doNotSave = !m_controller->isLast();
    // Drops a box still left from an earlier end. The new one has no parent; this page owns it
    // through m_resultBox.
    delete m_resultBox;
    m_resultBox = new EvaluateFinishBox(tr("View Score"), tr("End Evaluate"), tr("Restart Evaluate"));
    // viewScoreBtnClicked is not connected here, so the button would do nothing.
    m_resultBox->hideViewScore();
    connect(m_resultBox, &EvaluateFinishBox::reEvaluteBtnClicked, this, &EvaluateSheet::onReEvaluteBtnClicked);
    connect(m_resultBox, &EvaluateFinishBox::endEvaluateBtnClicked, this, &EvaluateSheet::onEndEvaluateBtnClicked);
    connect(m_resultBox, &EvaluateFinishBox::closeBtnClicked, this, &EvaluateSheet::onCloseBtnClicked);
    // Has to precede setResult, as this property selects the wording of an estimate instead of an
    // exam.
    m_resultBox->setProperty("evaluate_window", true);
    m_resultBox->setResult(m_timeText, passed, unpassed, unknown, m_shownEstimate, doNotSave);
    if (doNotSave)
        m_resultBox->setNotSavedReason(
            tr("The evaluation ended before its last sample, so this record is not saved unless you untick the box."));
    m_resultBox->showDialog();
}

// Saves the run at most once: nothing happens without a box, with "Do not save" ticked, or when
// the controller already has this history saved. A failed save is logged and shown to the user,
// but does not keep the page from closing or restarting.
void EvaluateSheet::saveUnlessTicked()
{
    if (!m_resultBox || m_resultBox->doNotSaveChecked() || m_controller->isHistorySaved())
        return;
    if (m_controller->saveHistory(int(m_elapsed)))
        return;
    VokLog::error(QStringLiteral("EvaluateSheet::saveUnlessTicked the estimate of kbase %1 was not saved.")
                      .arg(m_controller->kbiid()));
    TovMessageBox* box = TovMessageBox::warning(tr("The result of this evaluation could not be saved."));
    // The box is its own context for the connection and closes itself, so the warning works on
    // even after this page has been hidden.
    connect(box, &TovMessageBox::clicked, box, [box] {
        box->close();
        box->deleteLater();
    });
}

// For ends where a button was pressed: dismiss closes the box without it reporting
// closeBtnClicked, which would put the run back in progress. The pointer is cleared at once,
// although the box itself is deleted later.
void EvaluateSheet::closeResultBox()
{
    if (m_resultBox)
        m_resultBox->dismiss();
    m_resultBox = nullptr;
    setFlag("finishedBtnClicked", false);
    m_finishButton->blockSignals(false);
    setCardShortcutsEnabled(true);
}

void EvaluateSheet::onEndEvaluateBtnClicked()
{
    // Saving comes first because it reads the tick in the box, and closeResultBox gives the box
    // up.
    saveUnlessTicked();
    closeResultBox();
    closeSheet();
}

void EvaluateSheet::onReEvaluteBtnClicked()
{
    saveUnlessTicked();
    closeResultBox();
    // Repeats the run with the kbase and sample size the controller still holds, without going
    // back to the option sheet or showing the tip.
    m_controller->start(m_controller->kbiid(), m_controller->sampleCount());
    resetView();
    moveNext();
}

void EvaluateSheet::onCloseBtnClicked()
{
    // The box is still sending the signal that led here, so it may only be deleted later, not on
    // the spot.
    if (m_resultBox)
        m_resultBox->deleteLater();
    m_resultBox = nullptr;
    // Closed without an answer, as the exam's score box: the run goes on
    // where it was, its answers count and its time runs again.
    setFlag("allFinished", false);
    setFlag("finishedBtnClicked", false);
    m_finishButton->blockSignals(false);
    setCardShortcutsEnabled(true);
    // With every sample answered there is nothing to go on with: the clock stays stopped, and the
    // finish button opens the result box again.
    if (m_controller->unansweredCount() < 1)
        return;
    m_timer->start();
    // The end cut the pause after an answer short: the next item follows.
    if (flag("skipInput"))
        m_nextTimer->start();
}

// ---- Closing ----

bool EvaluateSheet::canClose()
{
    // A page that had nothing to ask has nothing to end either.
    if (!isVisible() || flag("finishedBtnClicked") || m_controller->itemCount() == 0)
        return true;
    // Tells onFinishBtnClicked to ask in any case. Returning false holds the closing back until
    // onMsgClicked emits exitNotify with the user's choice.
    setFlag("closing", true);
    onFinishBtnClicked();
    return false;
}

void EvaluateSheet::closeSheet()
{
    // Both timers stop before the page hides, so no item advances and no time counts on a hidden
    // page. Nothing is saved here; callers that want the run kept save it first.
    m_nextTimer->stop();
    m_timer->stop();
    userHide();
}
