#include "learnsheetanswers.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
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
#include "learnsheet.h"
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
#include "vokrefusedanswernote.h"
#include "voksheetmanager.h"
#include "vokuserprefs.h"

namespace {

// The page's own finish waits for the mems writer this many rounds.
constexpr int FinishWaitRounds = 19;
// An answer moves on after the user's pause; none set gives this.
constexpr int DefaultPauseMs = 300;

bool g_notesShownBefore = false;

} // namespace

LearnSheetAnswers::LearnSheetAnswers(LearnSheet& sheet)
    : m_sheet(sheet)
{ }

// ---- A. Answering ----

void LearnSheetAnswers::onLearnButtonClicked(QAction* action)
{
    if (!action)
        return;
    switch (action->data().toInt()) {
    case LearnSheet::ShowAnswer: {
        if (!m_sheet.m_currentCard)
            break;
        m_sheet.setProperty("showAnswerClicked", true);
        m_sheet.m_currentCard->showAnswer(!m_sheet.m_answerShown, false, m_sheet.m_answerShown);
        m_sheet.setProperty("showAnswerClicked", false);
        if (m_sheet.m_answerShown)
            showNotes();
        else
            hideNotes();
        // The card's signals set the button; a card that said nothing keeps it true to the page.
        m_sheet.setAnswerShown(m_sheet.m_answerShown);
        break;
    }
    case LearnSheet::Settings:
        emit m_sheet.setting();
        break;
    case LearnSheet::Align:
        m_sheet.m_toolBar->turn();
        m_sheet.toolbarLocating();
        break;
    case LearnSheet::Play:
        emit m_sheet.play(m_sheet.m_controller->currentIndex());
        break;
    case LearnSheet::Known:
        answerItems(VokLearnAlgorithm::Known);
        break;
    case LearnSheet::Forget:
        answerItems(VokLearnAlgorithm::Forgotten);
        break;
    case LearnSheet::Skip:
        answerItems(VokLearnAlgorithm::Removed);
        break;
    default:
        break;
    }
}

bool LearnSheetAnswers::writerRunning() const
{
    // Answers wait while a page is written; an answer being kept in the
    // journal holds nobody up, nor does a page that failed to be written and
    // waits for a retry: the answers go on and are queued behind it.
    return VokMemSave::instance()->isWritingPages();
}

bool LearnSheetAnswers::refused()
{
    // The dialog at the session's end says itself that no answer is taken.
    if (m_sheet.m_waitingNext && m_sheet.property("allLearnedMsgShown").toBool())
        return true;
    VokRefusedAnswerNote* note = m_sheet.m_header->refusedNote();
    // An answer that ends the page saves it and loads the next while the
    // events go on: nothing is answered before the next page is there.
    if (m_answering || (m_sheet.m_answerMode != LearnSheet::NextMode && writerRunning())) {
        note->refuseWhileSaving();
        return true;
    }
    if (m_sheet.m_waitingNext) {
        note->refuse();
        return true;
    }
    return false;
}

std::vector<int> LearnSheetAnswers::selectedItems() const
{
    std::vector<int> items = m_sheet.cloud()->selection();
    if (items.empty())
        items.push_back(m_sheet.m_controller->currentIndex());
    return items;
}

void LearnSheetAnswers::answerItems(int result)
{
    if (refused()) {
        // A Known or Forget button toggled by its click shows the mode again.
        m_sheet.setAnswerMode(m_sheet.m_answerMode);
        return;
    }
    const QScopedValueRollback<bool> answering(m_answering, true);
    if (m_sheet.m_answerMode == LearnSheet::NextMode) {
        m_sheet.setAnswerMode(LearnSheet::NormalMode);
        moveNext();
        return;
    }
    if (m_sheet.m_answerMode > LearnSheet::NextMode)
        return;
    if (result == VokLearnAlgorithm::Known && m_sheet.m_answerMode == LearnSheet::MarkingMode)
        result = VokLearnAlgorithm::Mastered;
    auto* dictation = qobject_cast<DictationQuestion*>(m_sheet.m_currentCard);
    if (result >= VokLearnAlgorithm::Known && dictation && dictation->prompter() && dictation->prompter()->state() == 2)
        result = VokLearnAlgorithm::Forgotten;
    const bool dictationFinish = m_sheet.property("dictation_finish").toBool();
    const bool noReveal = (m_sheet.m_answerShown && dictationFinish) || result == VokLearnAlgorithm::Removed;
    bool pause = false;
    if (result == VokLearnAlgorithm::Forgotten) {
        const VokUserPref pref = VokUserPrefs::instance()->userPrefById(m_sheet.m_controller->pageUid());
        pause = pref.pause_no == -1 || dictationFinish;
    }
    // The pause before the next item counts from the answer: the work the
    // answer brings (the first sound of a run starts the sound player, a
    // page end saves the page) is part of it rather than added to it, so a
    // click a pause after the last one finds the next item.
    if (!noReveal && !pause)
        startPause(result);
    if (!noReveal && m_sheet.m_currentCard && !m_sheet.m_answerShown)
        m_sheet.m_currentCard->showAnswer(true, !pause,
                                          result == VokLearnAlgorithm::Known || result == VokLearnAlgorithm::Mastered);
    if (pause)
        showNotes();
    else
        hideNotes();

    const std::vector<int> items = selectedItems();
    for (size_t i = 0; i < items.size(); ++i) {
        m_sheet.m_controller->setIndex(items.at(i));
        const uint seconds = result != VokLearnAlgorithm::Removed ? m_sheet.m_learnTimer->flush() : 0;
        m_sheet.m_controller->setLastOfBatch(i + 1 == items.size());
        m_sheet.m_controller->answer(result, seconds);
    }
    m_sheet.cloud()->clearSelection();

    if (noReveal) {
        moveNext();
        return;
    }
    if (pause) {
        m_sheet.setAnswerMode(LearnSheet::NextMode);
        return;
    }
    m_sheet.m_waitingNext = true;
    if (m_pauseOver)
        moveNext();
}

void LearnSheetAnswers::startPause(int result)
{
    if (!m_sheet.m_nextTimer) {
        m_sheet.m_nextTimer = new QTimer(&m_sheet);
        m_sheet.m_nextTimer->setSingleShot(true);
        QObject::connect(m_sheet.m_nextTimer, &QTimer::timeout, &m_sheet, [this] { onPauseOver(); });
    }
    m_pauseOver = false;
    const VokUserPref pref = VokUserPrefs::instance()->userPrefById(m_sheet.m_controller->pageUid());
    const int delay = result == VokLearnAlgorithm::Forgotten ? pref.pause_no : pref.pause_yes;
    m_sheet.m_nextTimer->start(delay > 0 ? delay : DefaultPauseMs);
}

void LearnSheetAnswers::onPauseOver()
{
    // A pause over before its answer is (a page end runs the events while
    // the page is saved) moves on once the answer is.
    if (m_answering)
        m_pauseOver = true;
    else
        moveNext();
}

void LearnSheetAnswers::moveNext()
{
    m_sheet.m_waitingNext = false;
    VokLearnFinishedDialog* finished = m_sheet.finishedDialog();
    if (finished && finished->isVisible())
        return;
    if (m_sheet.m_controller->next())
        m_sheet.updateItem();
}

void LearnSheetAnswers::onManualFinished(bool right)
{
    auto* dictation = qobject_cast<DictationQuestion*>(m_sheet.m_currentCard);
    if (dictation && m_sheet.m_answerMode == LearnSheet::NextMode && dictation->prompter()
        && dictation->prompter()->rightCount() < 2)
        return;
    if (dictation)
        m_sheet.setProperty("dictation_finish", true);
    onLearnButtonClicked(m_sheet.actionByData(right ? LearnSheet::Known : LearnSheet::Forget));
    m_sheet.setProperty("dictation_finish", false);
}

// ---- B. The answer and the notes ----

void LearnSheetAnswers::onAnswerDidAppear(bool withNotes)
{
    m_sheet.m_answerShown = true;
    m_sheet.setAnswerShown(true);
    m_sheet.updateCloudHighlight();
    if (!withNotes) {
        if (m_sheet.m_answerMode != LearnSheet::NextMode)
            m_sheet.setAnswerMode(LearnSheet::RightWrongMode);
        if (!m_sheet.property("showAnswerClicked").toBool())
            showNotes();
    }
    // The answer makes the card taller (a choice card's answer line and
    // detail): the cloud lends it the height, so that the answer shows
    // under the word rather than the word being scrolled away.
    m_sheet.fitCardInView();
}

void LearnSheetAnswers::onAnswerDidDisappear()
{
    m_sheet.m_answerShown = false;
    m_sheet.updateCloudHighlight();
    hideNotes();
    m_sheet.setAnswerShown(false);
    if (m_sheet.m_answerMode != LearnSheet::NextMode)
        m_sheet.setAnswerMode(LearnSheet::NormalMode);
}

void LearnSheetAnswers::showNotes()
{
    if (!m_sheet.m_notesLabel->property("notes_full_html").isValid()) {
        m_sheet.m_notesLabel->hide();
        QString html = m_sheet.m_currentCard ? m_sheet.m_currentCard->notesHtml(true) : QString();
        // The notes page around notes that say nothing is left out.
        QTextDocument document;
        document.setHtml(html);
        if (document.toPlainText().trimmed().isEmpty())
            html.clear();
        m_sheet.m_notesLabel->setText(html);
        m_sheet.m_notesLabel->setProperty("notes_full_html", html);
    }
    m_sheet.m_notesLabel->setWrapEstimate(m_sheet.m_currentCard && m_sheet.m_currentCard->cardType == 1);
    const int passes = g_notesShownBefore ? 1 : 2;
    g_notesShownBefore = true;
    for (int i = 0; i < passes; ++i) {
        m_sheet.m_questionScroller->takeWidget();
        // A card without notes leaves nothing to show.
        m_sheet.m_notesLabel->setVisible(!m_sheet.m_notesLabel->text().isEmpty());
        m_sheet.m_questionScroller->setWidget(m_sheet.m_midFrame);
    }
}

void LearnSheetAnswers::hideNotes()
{
    if (!m_sheet.m_notesLabel->isVisibleTo(m_sheet.m_midFrame))
        return;
    m_sheet.m_questionScroller->takeWidget();
    m_sheet.m_notesLabel->hide();
    m_sheet.m_questionScroller->setWidget(m_sheet.m_midFrame);
}

// ---- C. Rank, marks and the notebook ----

QMenu* LearnSheetAnswers::currentRankMenu() const
{
    return DictDelegate::instance()->menu(m_sheet.m_controller->currentItem().kbiid);
}

void LearnSheetAnswers::onKbaseIdChanged(int kbiid)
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
        QObject::connect(menu, &QMenu::triggered, &m_sheet, &LearnSheet::onMarkAs, Qt::UniqueConnection);
        actions = all.size();
    }
    m_sheet.rankButton()->setMenu(menu);
    m_sheet.rankButton()->titleLabel()->setProperty("rank", QVariant());
    AppPref::instance()->setValue(QStringLiteral("combox_item_num"), menu ? actions + 1 : 1);
}

void LearnSheetAnswers::onMarkAs(QAction* action)
{
    if (!action || !m_sheet.isVisible())
        return;
    const int data = action->data().toInt();
    if (m_sheet.m_waitingNext || m_answering) {
        // A rank answers the item: it is refused as an answer is.
        if (data >= -1)
            refused();
        return;
    }
    const std::vector<int> items = selectedItems();
    if (data >= -1)
        markRank(data, items);
    else if (data == -3 || data == -4)
        markNotebook(data, items);
    else if (data == -5 && m_sheet.m_currentCard)
        m_sheet.m_currentCard->onComments();
    else if (data == -6)
        m_sheet.cloud()->clearSelection();
}

void LearnSheetAnswers::markRank(int rank, const std::vector<int>& items)
{
    VokKbases* kbases = VokKbases::instance();
    auto rankOf = [this, kbases](int index) {
        const VokKrecord item = m_sheet.m_controller->itemAt(index);
        return kbases->rankOfLevel(item.kbiid, item.mem.id > 0 ? item.mem.level : 0);
    };
    if (items.size() > 1) {
        const QScopedValueRollback<bool> answering(m_answering, true);
        const int former = m_sheet.m_controller->currentIndex();
        const int page = m_sheet.m_controller->pageSerial();
        std::vector<int> changed;
        for (int index : items) {
            if (rankOf(index) != rank)
                changed.push_back(index);
        }
        for (size_t i = 0; i < changed.size(); ++i) {
            m_sheet.m_controller->setIndex(changed.at(i));
            m_sheet.m_controller->setMarkedLevel(rank);
            m_sheet.m_controller->setLastOfBatch(i + 1 == changed.size());
            m_sheet.m_controller->answer(VokLearnAlgorithm::Mastered, 0);
        }
        // The last answer may have ended the page: an index of the finished
        // page means nothing on the next one.
        if (m_sheet.m_controller->pageSerial() == page)
            m_sheet.m_controller->setIndex(former);
        m_sheet.cloud()->clearSelection();
        m_sheet.m_waitingNext = false;
        VokLearnFinishedDialog* finished = m_sheet.finishedDialog();
        if (!finished || !finished->isVisible()) {
            if (m_sheet.m_controller->next())
                m_sheet.updateItem();
        }
        return;
    }
    const int index = items.front();
    if (rankOf(index) == rank)
        return;
    m_sheet.m_controller->setIndex(index);
    m_sheet.m_controller->setMarkedLevel(rank);
    m_sheet.setAnswerMode(LearnSheet::MarkingMode);
    onLearnButtonClicked(m_sheet.actionByData(LearnSheet::Known));
}

void LearnSheetAnswers::markNotebook(int data, const std::vector<int>& items)
{
    VokKrecords* krecords = VokKrecords::instance();
    if (data == -4) {
        bool removed = false;
        for (int index : items)
            removed = krecords->removeNote(m_sheet.m_controller->itemAt(index)._id) || removed;
        if (!removed)
            return;
        TovTipWidget::instance()->showTip(QCoreApplication::translate("VokKrecordView", "removed from notebook."),
                                          QStringLiteral("del_note"));
        if (!m_sheet.m_multiSelect) {
            if (QMenu* menu = currentRankMenu())
                DictDelegate::instance()->addDeleteActions(menu, false, false);
        }
        return;
    }
    // One batch, as the item list adds its checked rows: a notebook at its
    // limit or missing is told once, and the tip only comes when an item
    // was really added.
    QVector<VokKrecord> chosen;
    chosen.reserve(int(items.size()));
    for (int index : items)
        chosen << m_sheet.m_controller->itemAt(index);
    const VokKrecords::NoteBatch batch = krecords->addNotes(chosen);
    if (batch.added > 0)
        TovTipWidget::instance()->showTip(QCoreApplication::translate("VokKrecordView", "added to notebook."),
                                          QStringLiteral("add_note"));
    // The menu of the one item shown offers to remove it once it is a note.
    if (!m_sheet.m_multiSelect && batch.added + batch.alreadyNoted > 0) {
        if (QMenu* menu = currentRankMenu())
            DictDelegate::instance()->addDeleteActions(menu, false, true);
    }
}

void LearnSheetAnswers::onHotKey(int data)
{
    onLearnButtonClicked(m_sheet.actionByData(data));
    hideRankMenu();
}

void LearnSheetAnswers::onHotCtrlKey(int n)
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

void LearnSheetAnswers::hideRankMenu()
{
    QMenu* menu = m_sheet.rankButton()->menu();
    if (menu && menu->isVisible())
        menu->hide();
}

// ---- D. Ending a session ----

void LearnSheetAnswers::setCardShortcutsEnabled(bool enabled)
{
    if (m_sheet.m_currentCard)
        m_sheet.m_currentCard->setShortcutsEnabled(enabled);
}

void LearnSheetAnswers::onFinishBtnClicked()
{
    if (m_sheet.property("allLearnedMsgShown").toBool())
        return;
    m_sheet.m_learnTimer->stop();
    m_sheet.setProperty("allLearnedMsgShown", true);
    m_sheet.setProperty("finishMsgShowing", true);
    auto* dialog = new VokLearnFinishingDialog;
    m_sheet.m_finishingDialog = dialog;
    QObject::connect(dialog, &VokLearnFinishingDialog::moreSoftware, &m_sheet, &LearnSheet::onMoreSoftware);
    QObject::connect(dialog, &VokLearnFinishingDialog::finish, &m_sheet, &LearnSheet::onMsgClicked);
    dialog->setCount(m_sheet.m_controller->remainingCount());
    dialog->adjustSizeLater();
    dialog->showDialog();
    setCardShortcutsEnabled(false);
}

bool LearnSheetAnswers::canClose()
{
    if (m_sheet.property("allLearnedMsgShown").toBool() && !m_sheet.property("finishMsgShowing").toBool()) {
        // At the learn finished dialog the last page was handed over as it
        // ended; finishing it again only makes sure.
        m_sheet.m_controller->finishPage();
        return true;
    }
    m_sheet.setProperty("closing", true);
    if (!m_sheet.property("allLearnedMsgShown").toBool())
        onFinishBtnClicked();
    return false;
}

void LearnSheetAnswers::onMsgClicked(int button, QObject* from)
{
    if (from && from->objectName() == QLatin1String("finishStudy")) {
        m_sheet.setProperty("allLearnedMsgShown", false);
        m_sheet.setProperty("finishMsgShowing", false);
        const bool yes = button == VokLearnFinishingDialog::Yes;
        bool notifyExit = false;
        if (m_sheet.property("closing").toBool()) {
            m_sheet.setProperty("closing", false);
            notifyExit = true;
        }
        if (yes) {
            m_sheet.m_controller->finishPage();
            VokLearnFinishedDialog* finished = m_sheet.finishedDialog();
            if (finished && finished->isVisible())
                finished->dismiss();
            m_sheet.closeSheet();
        }
        from->deleteLater();
        // The window goes on closing only once the page is finished and
        // closed, so it does not ask this page a second time.
        if (notifyExit)
            emit m_sheet.exitNotify(yes);
        else if (!yes)
            m_sheet.m_learnTimer->start();
    }
    setCardShortcutsEnabled(true);
}

void LearnSheetAnswers::onAllLearned()
{
    if (m_sheet.property("allLearnedMsgShown").toBool())
        return;
    m_sheet.m_header->setLearnedCount(m_sheet.learnedCountShown());
    m_sheet.m_waitingNext = true;
    m_sheet.setProperty("allLearnedMsgShown", true);
    m_sheet.m_learnTimer->stop();
    VokLearnFinishedDialog* dialog = m_sheet.ensureFinishedDialog();
    dialog->textLabel()->setText(
        QCoreApplication::translate("LearnSheet", "Learn finished. Do you want to continue learn?"));
    dialog->titleLabel()->show();
    dialog->continueButton()->show();
    dialog->finishButton()->setText(QCoreApplication::translate("LearnSheet", "Finish Learn"));
    dialog->adjustSizeLater();
    dialog->showDialog();
}

void LearnSheetAnswers::waitForWriter(int rounds)
{
    VokMemSave* writer = VokMemSave::instance();
    for (int round = 0; round < rounds && writer->isBusy(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        writer->waitUntilNotBusy(10);
    }
}

void LearnSheetAnswers::onFinish(int code)
{
    m_sheet.m_controller->finishPage();
    if (code)
        waitForWriter(FinishWaitRounds);
    VokLearnFinishedDialog* finished = m_sheet.finishedDialog();
    if (finished && finished->isVisible())
        finished->dismiss();
    if (!code) {
        m_sheet.closeSheet();
        return;
    }
    m_sheet.m_controller->nextPage();
    m_sheet.beginSequence();
}

void LearnSheetAnswers::closeSheet()
{
    m_sheet.m_learnTimer->stop();
    if (m_sheet.m_nextTimer)
        m_sheet.m_nextTimer->stop();
    // Every way out saves: a page popped from the stack by another page
    // would otherwise drop the answers of its open page.
    m_sheet.m_controller->finishPage();
    if (m_sheet.m_controller->isDirty() && !writerRunning() && m_sheet.m_sessionRan) {
        m_sheet.m_sessionRan = false;
        emit m_sheet.learnFinished(m_sheet.m_header->learnedCount(), m_sheet.m_bookId, m_sheet.m_controller->kbiid());
    }
    VokSheetManager::instance()->popTo(&m_sheet);
    m_sheet.VokSheet::userHide();
    Vok::stopAllSound();
    m_sheet.m_currentCard = nullptr;
    // A card may be the sender of the signal that closes the page.
    for (auto& entry : m_sheet.m_cards) {
        m_sheet.m_cardLayout->removeWidget(entry.second);
        entry.second->hide();
        entry.second->deleteLater();
    }
    m_sheet.m_cards.clear();
    if (m_sheet.m_filteringApp) {
        qApp->removeEventFilter(&m_sheet);
        m_sheet.m_filteringApp = false;
    }
}

void LearnSheetAnswers::userHide()
{
    m_sheet.m_controller->finishPage();
    m_sheet.VokSheet::userHide();
}

void LearnSheetAnswers::onMemsSaved()
{
    if (m_sheet.isVisible() || !m_sheet.m_sessionRan || !m_sheet.m_controller->isDirty())
        return;
    m_sheet.m_sessionRan = false;
    emit m_sheet.learnFinished(m_sheet.m_header->learnedCount(), m_sheet.m_bookId, m_sheet.m_controller->kbiid());
}

void LearnSheetAnswers::finishBeforeQuit()
{
    if (m_sheet.m_filteringApp)
        m_sheet.m_controller->finishPage();
}
