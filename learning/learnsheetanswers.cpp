// The learn page's answers, the answer and notes, rank marks and the
// notebook, and the ways a session ends.

#include "learnsheet.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "apppref.h"
#include "dictationprompter.h"
#include "dictationquestion.h"
#include "dictdelegate.h"
#include "learnheader.h"
#include "learnlabel.h"
#include "questionbase.h"
#include "tovmenubutton.h"
#include "tovtipwidget.h"
#include "vokcloudwidget.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "voklearncontroller.h"
#include "voklearnfinisheddialog.h"
#include "voklearnfinishingdialog.h"
#include "voklearntimer.h"
#include "vokmediahelpers.h"
#include "vokmemsave.h"
#include "voksheetmanager.h"
#include "vokuserprefs.h"

namespace {

// The page's own finish waits for the mems writer this many rounds.
constexpr int FinishWaitRounds = 19;
// An answer moves on after the user's pause; none set gives this.
constexpr int DefaultPauseMs = 300;

bool g_notesShownBefore = false;

} // namespace

// ---- A. Answering ----

void LearnSheet::onLearnButtonClicked(QAction* action)
{
    if (!action)
        return;
    switch (action->data().toInt()) {
    case ShowAnswer: {
        if (!m_currentCard)
            break;
        setProperty("showAnswerClicked", true);
        m_currentCard->showAnswer(!m_answerShown, false, m_answerShown);
        setProperty("showAnswerClicked", false);
        if (m_answerShown)
            showNotes();
        else
            hideNotes();
        // The card's signals set the button; a card that said nothing keeps it true to the page.
        setAnswerShown(m_answerShown);
        break;
    }
    case Settings:
        emit setting();
        break;
    case Align:
        m_toolBar->turn();
        toolbarLocating();
        break;
    case Play:
        emit play(m_controller->currentIndex());
        break;
    case Known:
        answerItems(VokLearnAlgorithm::Known);
        break;
    case Forget:
        answerItems(VokLearnAlgorithm::Forgotten);
        break;
    case Skip:
        answerItems(VokLearnAlgorithm::Removed);
        break;
    default:
        break;
    }
}

bool LearnSheet::writerRunning() const
{
    // Answers wait while a page is written; an answer being kept in the
    // journal holds nobody up.
    return VokMemSave::instance()->isWritingPages();
}

std::vector<int> LearnSheet::selectedItems() const
{
    std::vector<int> items = cloud()->selection();
    if (items.empty())
        items.push_back(m_controller->currentIndex());
    return items;
}

bool LearnSheet::isDictationCard() const
{
    return qobject_cast<DictationQuestion*>(m_currentCard) != nullptr;
}

void LearnSheet::answerItems(int result)
{
    if (m_waitingNext || writerRunning()) {
        // A Known or Forget button toggled by its click shows the mode again.
        setAnswerMode(m_answerMode);
        return;
    }
    if (m_answerMode == NextMode) {
        setAnswerMode(NormalMode);
        moveNext();
        return;
    }
    if (m_answerMode > NextMode)
        return;
    if (result == VokLearnAlgorithm::Known && m_answerMode == MarkingMode)
        result = VokLearnAlgorithm::Mastered;
    auto* dictation = qobject_cast<DictationQuestion*>(m_currentCard);
    if (result >= VokLearnAlgorithm::Known && dictation && dictation->prompter() && dictation->prompter()->state() == 2)
        result = VokLearnAlgorithm::Forgotten;
    const bool dictationFinish = property("dictation_finish").toBool();
    const bool noReveal = (m_answerShown && dictationFinish) || result == VokLearnAlgorithm::Removed;
    bool pause = false;
    if (result == VokLearnAlgorithm::Forgotten) {
        const VokUserPref pref = VokUserPrefs::instance()->userPrefById(AppPref::instance()->currentUserId());
        pause = pref.pause_no == -1 || dictationFinish;
    }
    if (!noReveal && m_currentCard && !m_answerShown)
        m_currentCard->showAnswer(true, !pause,
                                  result == VokLearnAlgorithm::Known || result == VokLearnAlgorithm::Mastered);
    if (pause)
        showNotes();
    else
        hideNotes();

    const std::vector<int> items = selectedItems();
    for (size_t i = 0; i < items.size(); ++i) {
        m_controller->setIndex(items.at(i));
        const uint seconds = result != VokLearnAlgorithm::Removed ? m_learnTimer->flush() : 0;
        m_controller->setLastOfBatch(i + 1 == items.size());
        m_controller->answer(result, seconds);
    }
    cloud()->clearSelection();

    if (noReveal) {
        moveNext();
        return;
    }
    if (pause) {
        setAnswerMode(NextMode);
        return;
    }
    m_waitingNext = true;
    if (!m_nextTimer) {
        m_nextTimer = new QTimer(this);
        m_nextTimer->setSingleShot(true);
        connect(m_nextTimer, &QTimer::timeout, this, &LearnSheet::moveNext);
    }
    const VokUserPref pref = VokUserPrefs::instance()->userPrefById(AppPref::instance()->currentUserId());
    const int delay = result == 0 ? pref.pause_no : pref.pause_yes;
    m_nextTimer->start(delay > 0 ? delay : DefaultPauseMs);
}

void LearnSheet::moveNext()
{
    m_waitingNext = false;
    VokLearnFinishedDialog* finished = finishedDialog();
    if (finished && finished->isVisible())
        return;
    if (m_controller->next())
        updateItem();
}

void LearnSheet::onManualFinished(bool right)
{
    auto* dictation = qobject_cast<DictationQuestion*>(m_currentCard);
    if (dictation && m_answerMode == NextMode && dictation->prompter() && dictation->prompter()->rightCount() < 2)
        return;
    if (dictation)
        setProperty("dictation_finish", true);
    onLearnButtonClicked(actionByData(right ? Known : Forget));
    setProperty("dictation_finish", false);
}

// ---- B. The answer and the notes ----

void LearnSheet::onAnswerDidAppear(bool withNotes)
{
    m_answerShown = true;
    setAnswerShown(true);
    updateCloudHighlight();
    if (withNotes)
        return;
    if (m_answerMode != NextMode)
        setAnswerMode(RightWrongMode);
    if (!property("showAnswerClicked").toBool())
        showNotes();
}

void LearnSheet::onAnswerDidDisappear()
{
    m_answerShown = false;
    updateCloudHighlight();
    hideNotes();
    setAnswerShown(false);
    if (m_answerMode != NextMode)
        setAnswerMode(NormalMode);
}

void LearnSheet::showNotes()
{
    if (!m_notesLabel->property("notes_full_html").isValid()) {
        m_notesLabel->hide();
        QString html = m_currentCard ? m_currentCard->notesHtml(true) : QString();
        // The notes page around notes that say nothing is left out.
        QTextDocument document;
        document.setHtml(html);
        if (document.toPlainText().trimmed().isEmpty())
            html.clear();
        m_notesLabel->setText(html);
        m_notesLabel->setProperty("notes_full_html", html);
    }
    m_notesLabel->setWrapEstimate(m_currentCard && m_currentCard->cardType == 1);
    const int passes = g_notesShownBefore ? 1 : 2;
    g_notesShownBefore = true;
    for (int i = 0; i < passes; ++i) {
        m_questionScroller->takeWidget();
        // A card without notes leaves nothing to show.
        m_notesLabel->setVisible(!m_notesLabel->text().isEmpty());
        m_questionScroller->setWidget(m_midFrame);
    }
}

void LearnSheet::hideNotes()
{
    if (!m_notesLabel->isVisibleTo(m_midFrame))
        return;
    m_questionScroller->takeWidget();
    m_notesLabel->hide();
    m_questionScroller->setWidget(m_midFrame);
}

// ---- C. Rank, marks and the notebook ----

QMenu* LearnSheet::currentRankMenu() const
{
    return DictDelegate::instance()->menu(m_controller->currentItem().kbiid);
}

void LearnSheet::onKbaseIdChanged(int kbiid)
{
    DictDelegate* delegate = DictDelegate::instance();
    delegate->createMenu(kbiid);
    QMenu* menu = delegate->menu(kbiid);
    int actions = 0;
    if (menu) {
        int n = 0;
        const QList<QAction*> all = menu->actions();
        for (QAction* action : all) {
            if (action->isSeparator() || !action->isEnabled() || action->data().toInt() < -1)
                continue;
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(n++)));
        }
        connect(menu, &QMenu::triggered, this, &LearnSheet::onMarkAs, Qt::UniqueConnection);
        actions = all.size();
    }
    rankButton()->setMenu(menu);
    rankButton()->titleLabel()->setProperty("rank", QVariant());
    AppPref::instance()->setValue(QStringLiteral("combox_item_num"), menu ? actions + 1 : 1);
}

void LearnSheet::onMarkAs(QAction* action)
{
    if (!action || m_waitingNext || !isVisible())
        return;
    const std::vector<int> items = selectedItems();
    const int data = action->data().toInt();
    if (data >= -1)
        markRank(data, items);
    else if (data == -3 || data == -4)
        markNotebook(data, items);
    else if (data == -5 && m_currentCard)
        m_currentCard->onComments();
    else if (data == -6)
        cloud()->clearSelection();
}

void LearnSheet::markRank(int rank, const std::vector<int>& items)
{
    VokKbases* kbases = VokKbases::instance();
    auto rankOf = [this, kbases](int index) {
        const VokKrecord item = m_controller->itemAt(index);
        return kbases->rankOfLevel(item.kbiid, item.mem.id > 0 ? item.mem.level : 0);
    };
    if (items.size() > 1) {
        const int former = m_controller->currentIndex();
        const int page = m_controller->pageSerial();
        std::vector<int> changed;
        for (int index : items) {
            if (rankOf(index) != rank)
                changed.push_back(index);
        }
        for (size_t i = 0; i < changed.size(); ++i) {
            m_controller->setIndex(changed.at(i));
            m_controller->setMarkedLevel(rank);
            m_controller->setLastOfBatch(i + 1 == changed.size());
            m_controller->answer(VokLearnAlgorithm::Mastered, 0);
        }
        // The last answer may have ended the page: an index of the finished
        // page means nothing on the next one.
        if (m_controller->pageSerial() == page)
            m_controller->setIndex(former);
        cloud()->clearSelection();
        m_waitingNext = false;
        VokLearnFinishedDialog* finished = finishedDialog();
        if (!finished || !finished->isVisible()) {
            if (m_controller->next())
                updateItem();
        }
        return;
    }
    const int index = items.front();
    if (rankOf(index) == rank)
        return;
    m_controller->setIndex(index);
    m_controller->setMarkedLevel(rank);
    setAnswerMode(MarkingMode);
    onLearnButtonClicked(actionByData(Known));
}

void LearnSheet::markNotebook(int data, const std::vector<int>& items)
{
    bool done = false;
    for (int index : items) {
        const VokKrecord item = m_controller->itemAt(index);
        done = data == -3 ? VokKrecords::instance()->addNote(item) : VokKrecords::instance()->removeNote(item._id);
    }
    if (!done)
        return;
    if (data == -3)
        TovTipWidget::instance()->showTip(QCoreApplication::translate("VokKrecordView", "added to notebook."),
                                          QStringLiteral("add_note"));
    else
        TovTipWidget::instance()->showTip(QCoreApplication::translate("VokKrecordView", "removed from notebook."),
                                          QStringLiteral("del_note"));
    if (!m_multiSelect) {
        if (QMenu* menu = currentRankMenu())
            DictDelegate::instance()->addDeleteActions(menu, false, data == -3);
    }
}

void LearnSheet::onHotKey(int data)
{
    onLearnButtonClicked(actionByData(data));
    hideRankMenu();
}

void LearnSheet::onHotCtrlKey(int n)
{
    QMenu* menu = currentRankMenu();
    if (!menu)
        return;
    QList<QAction*> ranks;
    const QList<QAction*> all = menu->actions();
    for (QAction* action : all) {
        if (!action->isSeparator() && action->data().toInt() >= -1)
            ranks << action;
    }
    // A rank chosen by key goes the way of a menu choice.
    if (n >= 0 && n < ranks.size() && n < all.size())
        onMarkAs(ranks.at(n));
    hideRankMenu();
}

void LearnSheet::hideRankMenu()
{
    QMenu* menu = rankButton()->menu();
    if (menu && menu->isVisible())
        menu->hide();
}

// ---- D. Ending a session ----

void LearnSheet::setCardShortcutsEnabled(bool enabled)
{
    if (m_currentCard)
        m_currentCard->setShortcutsEnabled(enabled);
}

void LearnSheet::onFinishBtnClicked()
{
    if (property("allLearnedMsgShown").toBool())
        return;
    m_learnTimer->stop();
    setProperty("allLearnedMsgShown", true);
    setProperty("finishMsgShowing", true);
    auto* dialog = new VokLearnFinishingDialog;
    m_finishingDialog = dialog;
    connect(dialog, &VokLearnFinishingDialog::moreSoftware, this, &LearnSheet::onMoreSoftware);
    connect(dialog, &VokLearnFinishingDialog::finish, this, &LearnSheet::onMsgClicked);
    dialog->setCount(m_controller->remainingCount());
    dialog->adjustSizeLater();
    dialog->showDialog();
    setCardShortcutsEnabled(false);
}

bool LearnSheet::canClose()
{
    if (property("allLearnedMsgShown").toBool() && !property("finishMsgShowing").toBool()) {
        // At the learn finished dialog the last page was handed over as it
        // ended; finishing it again only makes sure.
        m_controller->finishPage();
        return true;
    }
    setProperty("closing", true);
    if (!property("allLearnedMsgShown").toBool())
        onFinishBtnClicked();
    return false;
}

void LearnSheet::onMsgClicked(int button)
{
    VokSheet::onMsgClicked(button);
    QObject* from = sender();
    if (from && from->objectName() == QLatin1String("finishStudy")) {
        setProperty("allLearnedMsgShown", false);
        setProperty("finishMsgShowing", false);
        const bool yes = button == VokLearnFinishingDialog::Yes;
        bool notifyExit = false;
        if (property("closing").toBool()) {
            setProperty("closing", false);
            notifyExit = true;
        }
        if (yes) {
            m_controller->finishPage();
            VokLearnFinishedDialog* finished = finishedDialog();
            if (finished && finished->isVisible())
                finished->dismiss();
            closeSheet();
        }
        from->deleteLater();
        // The window goes on closing only once the page is finished and
        // closed, so it does not ask this page a second time.
        if (notifyExit)
            emit exitNotify(yes);
        else if (!yes)
            m_learnTimer->start();
    }
    setCardShortcutsEnabled(true);
}

void LearnSheet::onAllLearned()
{
    if (property("allLearnedMsgShown").toBool())
        return;
    m_header->setLearnedCount(learnedCountShown());
    m_waitingNext = true;
    setProperty("allLearnedMsgShown", true);
    m_learnTimer->stop();
    VokLearnFinishedDialog* dialog = ensureFinishedDialog();
    dialog->textLabel()->setText(tr("Learn finished. Do you want to continue learn?"));
    dialog->titleLabel()->show();
    dialog->continueButton()->show();
    dialog->finishButton()->setText(tr("Finish Learn"));
    dialog->adjustSizeLater();
    dialog->showDialog();
}

void LearnSheet::onFinish()
{
    onFinish(0);
}

void LearnSheet::waitForWriter(int rounds)
{
    VokMemSave* writer = VokMemSave::instance();
    for (int round = 0; round < rounds && writer->isBusy(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        writer->waitUntilNotBusy(10);
    }
}

void LearnSheet::onFinish(int code)
{
    m_controller->finishPage();
    if (code)
        waitForWriter(FinishWaitRounds);
    VokLearnFinishedDialog* finished = finishedDialog();
    if (finished && finished->isVisible())
        finished->dismiss();
    if (!code) {
        closeSheet();
        return;
    }
    m_linkedFetchOn = false;
    m_controller->nextPage();
    beginSequence();
}

void LearnSheet::closeSheet()
{
    m_learnTimer->stop();
    if (m_nextTimer)
        m_nextTimer->stop();
    // Every way out saves: a page popped from the stack by another page
    // would otherwise drop the answers of its open page.
    m_controller->finishPage();
    if (m_controller->isDirty() && !writerRunning() && m_sessionRan) {
        m_sessionRan = false;
        emit learnFinished(m_header->learnedCount(), m_bookId, m_controller->kbiid());
    }
    VokSheetManager::instance()->popTo(this);
    VokSheet::userHide();
    Vok::stopAllSound();
    m_currentCard = nullptr;
    // A card may be the sender of the signal that closes the page.
    for (auto& entry : m_cards) {
        m_cardLayout->removeWidget(entry.second);
        entry.second->hide();
        entry.second->deleteLater();
    }
    m_cards.clear();
    if (m_filteringApp) {
        qApp->removeEventFilter(this);
        m_filteringApp = false;
    }
}

void LearnSheet::userHide()
{
    m_controller->finishPage();
    VokSheet::userHide();
}

void LearnSheet::onMemsSaved()
{
    if (isVisible() || !m_sessionRan || !m_controller->isDirty())
        return;
    m_sessionRan = false;
    emit learnFinished(m_header->learnedCount(), m_bookId, m_controller->kbiid());
}

void LearnSheet::finishBeforeQuit()
{
    if (m_filteringApp)
        m_controller->finishPage();
}
