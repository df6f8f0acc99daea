/*
 * Runs the page on which a study session is worked through. start() prepares the page and starts
 * the controller, beginSequence() resets what belongs to one session, and updateItem() then
 * redraws card, header, tool bar and word cloud for the controller's current item. Signals from
 * the controller, the clock and the cards come back into slots here, and those about answering or
 * closing are handed on to LearnSheetAnswers. Cards are made on first use and kept by type.
 * followCardInView() starts and stops the shared learn clock as the card comes into view or is
 * covered.
 */
#include "learnsheet.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "apppref.h"
#include "dictdelegate.h"
#include "learnheader.h"
#include "learninputfilter.h"
#include "learnlabel.h"
#include "learnnotespanel.h"
#include "learnofflinetip.h"
#include "learnsheetanswers.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "speaker.h"
#include "studyoptionsheet.h"
#include "tovmenubutton.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokbook.h"
#include "vokbooks.h"
#include "vokcloudwidget.h"
#include "vokcontent.h"
#include "vokdbprefs.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "voklearncontroller.h"
#include "voklearnfinisheddialog.h"
#include "voklearnfinishingdialog.h"
#include "voklearnitembook.h"
#include "voklearntimer.h"
#include "vokmediahelpers.h"
#include "vokmemsave.h"
#include "vokrefusedanswernote.h"
#include "voksheetmanager.h"
#include "vokuserprefs.h"
#include "vokusers.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

// Shared by the learn pages of the process. The QPointer turns null when the dialog is deleted,
// and ensureFinishedDialog() then makes a new one.
QPointer<VokLearnFinishedDialog> g_finishedDialog;
// The vertical range of the question scroller, as last seen.
int g_lastScrollMax = 0;

// Heights used when no saved split can be restored. QSplitter fits them to the room it has, so 300
// and 100 mean three parts question to one part notes.
constexpr int SplitterQuestion = 300;
constexpr int SplitterNotes = 100;
constexpr int SplitterWithoutNotes = 400;

// The first write of toolbarMovable in the process places the tool bar.
bool g_firstMovableWrite = true;

} // namespace

// setupUi() has to come before toolbarLocating(), because it gives the tool bar the sites where it
// can be placed. m_toolBar is the tool bar handed to the base class, taken back with its own type.
LearnSheet::LearnSheet(QWidget* parent)
    : VokSheet(parent, new LearnToolBar)
    , m_answers(std::make_unique<LearnSheetAnswers>(*this))
    , m_toolBar(static_cast<LearnToolBar*>(toolBarWidget()))
    , m_controller(VokLearnController::instance())
    , m_learnTimer(VokLearnTimer::instance())
{
    setTitle(tr("Learn"));
    setupUi();
    // Comes after setupUi(), when the buttons it is meant for exist.
    Vok::disableButtonFocus(this);
    setTopbarVisible(false);
    wire();
    toolbarLocating();
}

LearnSheet::~LearnSheet()
{
    if (m_filteringApp)
        qApp->removeEventFilter(this);
    // The split is saved only when the notes were on, since without them the sizes say nothing
    // about the user's choice. m_userSplit goes before the current state, because fitCardInView()
    // may have lent some of the notes' height to a card.
    if (m_notesPanelOn && m_splitter)
        AppPref::instance()->setValue(QStringLiteral("learn_splitter_state"),
                                      m_userSplit.isEmpty() ? m_splitter->saveState() : m_userSplit);
    // Cards that are not on screen are kept hidden in this map, so they are deleted from here and
    // not only the current one.
    for (auto& entry : m_cards)
        delete entry.second;
    m_cards.clear();
}

// May be null: the dialog is made when it is first needed.
VokLearnFinishedDialog* LearnSheet::finishedDialog()
{
    return g_finishedDialog;
}

QuestionBase* LearnSheet::cachedCard(int qtype) const
{
    const auto it = m_cards.find(qtype);
    return it == m_cards.end() ? nullptr : it->second;
}

VokCloudWidget* LearnSheet::cloud() const
{
    return m_notesPanel->cloud();
}

TovMenuButton* LearnSheet::rankButton() const
{
    return m_header->rankButton();
}

// ---- Construction ----

void LearnSheet::setupUi()
{
    // The order matters: the input filter needs the header's title label, and setDockSites() below
    // needs m_questionFrame, which buildContent() makes.
    m_header = new LearnHeader(this);
    m_input = new LearnInputFilter(this, m_header->titleLabel(), m_learnTimer, [this] { return isCardInView(); });
    // m_textBookId is read when the title is pressed, not now, so the press opens the text that
    // belongs to the item on screen.
    connect(m_input, &LearnInputFilter::titlePressed, this, [this] { emit readBook(m_textBookId); });
    // Space goes the same way as a click on the tool bar's action.
    connect(m_input, &LearnInputFilter::showAnswerPressed, this,
            [this] { onLearnButtonClicked(actionByData(ShowAnswer)); });
    m_header->titleLabel()->installEventFilter(this);
    connect(m_header, &LearnHeader::finishClicked, this, &LearnSheet::onFinishBtnClicked);
    auto* body = new QVBoxLayout;
    body->setSpacing(6);
    body->addWidget(m_header->strip());
    body->addWidget(buildContent(), 1);
    addLayout(body);
    insertCenterWidget(m_header->titleRow());
    m_toolBar->setDockSites(this, centerGrid, centerFrame, m_questionFrame->layout());
    m_toolBar->setDropTop(m_header->titleLabel());
    connect(m_toolBar->answerActions(), &QActionGroup::triggered, this, &LearnSheet::onLearnButtonClicked);
    setAcceptDrops(true);
    m_toolBar->installEventFilter(this);
}

// Stacks the question and the notes panel in a vertical splitter. Cards live in m_midFrame inside
// the scroller, above the full notes and a stretch; showItemCard() relies on index 0 of
// m_cardLayout being the card's place.
QFrame* LearnSheet::buildContent()
{
    QFrame* content = Vok::namedFrame(this, "contentFrame");
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, content);
    m_splitter->setObjectName(QStringLiteral("learnSplitter"));
    connect(m_splitter, &QSplitter::splitterMoved, this, &LearnSheet::onSplitterMoved);
    contentLayout->addWidget(m_splitter);

    m_questionFrame = Vok::namedFrame(m_splitter, "questionFrame");
    m_questionFrame->installEventFilter(this);
    auto* questionLayout = new QVBoxLayout(m_questionFrame);
    questionLayout->setSpacing(4);
    m_questionScroller = new QScrollArea(m_questionFrame);
    m_questionScroller->setObjectName(QStringLiteral("questionScroller"));
    m_questionScroller->setFrameShape(QFrame::NoFrame);
    m_questionScroller->setWidgetResizable(true);
    m_questionScroller->setStyleSheet(QStringLiteral("background-color:transparent"));
    m_questionScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar keeps its room even with nothing to scroll, so the card's width does not jump when
    // the range changes. The hide_sliderbar property marks that state for the style and is kept up
    // to date by onSliderBarValueChanged().
    m_questionScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_questionScroller->setProperty("hide_sliderbar", true);
    m_questionScroller->viewport()->installEventFilter(this);
    connect(m_questionScroller->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &LearnSheet::onSliderBarValueChanged);
    m_midFrame = Vok::namedFrame(m_questionScroller, "midFrame");
    m_midFrame->setFrameShape(QFrame::NoFrame);
    // With an ignored width the frame follows the viewport, and a wide card cannot push it past
    // the edge, where no horizontal scroll bar would reach it.
    m_midFrame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_cardLayout = new QVBoxLayout(m_midFrame);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(0);
    m_notesLabel = new LearnLabel(m_midFrame);
    m_notesLabel->setObjectName(QStringLiteral("notesFull"));
    m_notesLabel->setWordWrap(true);
    m_notesLabel->setTextFormat(Qt::RichText);
    m_notesLabel->hide();
    m_cardLayout->addWidget(m_notesLabel);
    // Takes the room left below, so that a short card stays at the top.
    m_cardLayout->addStretch(100);
    m_questionScroller->setWidget(m_midFrame);
    questionLayout->addWidget(m_questionScroller, 1);

    m_notesPanel = new LearnNotesPanel(m_splitter);
    connect(m_notesPanel->cloud(), &VokCloudWidget::selectionChanged, this, &LearnSheet::onCloudSelectionChanged);
    connect(m_notesPanel->multiSelectBox(), &QCheckBox::stateChanged, this, &LearnSheet::onMultiSelectChanged);

    m_splitter->setStretchFactor(0, 0);
    m_splitter->setChildrenCollapsible(false);
    restoreSplitter();
    return content;
}

// An empty state, or one that restoreState() refuses, leads to the default sizes. Whatever is in
// force afterwards counts as the user's split, from which fitCardInView() starts for each item.
void LearnSheet::restoreSplitter()
{
    const QByteArray state = AppPref::instance()->value(QStringLiteral("learn_splitter_state")).toByteArray();
    if (state.isEmpty() || !m_splitter->restoreState(state))
        m_splitter->setSizes({SplitterQuestion, SplitterNotes});
    m_userSplit = m_splitter->saveState();
}

void LearnSheet::fitCard()
{
    // Into the part of the card area the user sees: the scroller's viewport
    // beside the scroll bar, less the skin's padding around the cards, which
    // the card layout keeps free (a card sized to the whole viewport is cut
    // on its right by that padding).
    if (!m_currentCard || !m_questionScroller)
        return;
    const QRect inner = m_midFrame->contentsRect();
    // QRect::right() is left + width - 1, hence the extra 1. In a frame 400 wide, contents that
    // start at 10 and are 380 wide have a right() of 389, and 400 - 389 - 1 gives the 10 of
    // padding on that side.
    const QMargins padding(inner.left(), inner.top(), m_midFrame->width() - inner.right() - 1,
                           m_midFrame->height() - inner.bottom() - 1);
    m_currentCard->createImagePanel(
        m_questionScroller->viewport()->size().shrunkBy(padding + m_cardLayout->contentsMargins()));
}

// Gives a card that is too high some of the notes' height. It starts from the user's split each
// time, so that what one card was lent does not add up with the next.
void LearnSheet::fitCardInView()
{
    if (!m_notesPanelOn || !m_currentCard || m_userSplit.isEmpty())
        return;
    m_splitter->restoreState(m_userSplit);
    // Passes the restored height on to the scroller at once; the viewport measured below would
    // otherwise still have the height of the last split.
    m_questionFrame->layout()->activate();
    QLayout* card = m_midFrame->layout();
    const int width = m_questionScroller->viewport()->width();
    // Wrapped text gets higher as it gets narrower, so the height is asked for the width at hand
    // where the layout supports that.
    const int wanted = card->hasHeightForWidth() ? card->totalHeightForWidth(width) : card->totalSizeHint().height();
    const int missing = wanted - m_questionScroller->viewport()->height();
    QList<int> sizes = m_splitter->sizes();
    if (missing <= 0 || sizes.size() < 2)
        return;
    // The notes never go below their minimum. If a card wants 420 in a viewport of 300, 120 are
    // missing; notes 200 high with a minimum of 140 can lend 60, so the card gets 360 and scrolls
    // for the rest.
    const int lent = qMin(missing, sizes.at(1) - m_notesPanel->minimumSizeHint().height());
    if (lent <= 0)
        return;
    sizes[0] += lent;
    sizes[1] -= lent;
    // setSizes() does not emit splitterMoved(), so the loan is not recorded as the user's split.
    m_splitter->setSizes(sizes);
}

void LearnSheet::wire()
{
    connect(m_controller, &VokLearnController::kbaseChanged, this, &LearnSheet::onKbaseIdChanged);
    connect(m_controller, &VokLearnController::showKrecord, this, &LearnSheet::onKrecordVisible);
    connect(m_controller, &VokLearnController::removeKrecord, this, &LearnSheet::onRemoveKrecord);
    connect(m_controller, &VokLearnController::allLearned, this, &LearnSheet::onAllLearned);
    connect(m_controller, &VokLearnController::itemCountChanged, this, &LearnSheet::onItemCountChanged);
    connect(m_controller, &VokLearnController::dataReset, this, &LearnSheet::onDataReset);
    connect(m_learnTimer, &VokLearnTimer::timeChanged, this, &LearnSheet::onLearnTimerChanged);
    // The exam and the estimate use the same clock: their time is no
    // learn item's.
    connect(m_learnTimer, &VokLearnTimer::itemTime, this, [this](uint seconds) {
        if (m_learnTimer->isTimingFor(this))
            m_controller->onLearnTimeAdded(seconds);
    });
    connect(Speaker::instance(), &Speaker::soundSourceError, this, &LearnSheet::onSoundSourceError);
    connect(VokMemSave::instance(), &VokMemSave::drained, this, &LearnSheet::onMemsSaved);
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    // One signal, two kinds of connection: the tool bar is placed while the signal is being
    // delivered, and onSkinChanged() runs later from the event loop, after the direct receivers
    // are done.
    connect(skins, &TovSkinItemModel::skinChanged, this, &LearnSheet::toolbarLocating, Qt::DirectConnection);
    connect(skins, &TovSkinItemModel::skinChanged, this, &LearnSheet::onSkinChanged, Qt::QueuedConnection);
    connect(StudyOptionSheet::instance(), &StudyOptionSheet::learn, this, &LearnSheet::start);
    // A session still open when the program quits is finished before the
    // program waits for the mems writer.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &LearnSheet::finishBeforeQuit);
}

// ---- Start ----

void LearnSheet::start(int mode, const QString& bookId, int kbiid, int levelSelector, int wanted, int reviewCount)
{
    // An empty id means a study without a fixed book; updateTitle() then finds a name for each
    // item.
    if (!bookId.isEmpty()) {
        m_bookId = bookId;
        updateTextBookId(bookId);
        m_header->showBookName(VokBooks::instance()->bookById(bookId).displayName());
        AppPref* pref = AppPref::instance();
        // Only fills a gap: a current book that is already set stays as it is.
        if (pref->isCurrentBookUnset())
            pref->setCurrentBookId(bookId);
    } else {
        m_bookId.clear();
        m_header->showBookName(QString());
    }
    // The word cloud stays on: it is where several items are selected and
    // answered at once.
    m_notesPanelOn = true;
    m_header->setSeconds(0);
    m_header->refusedNote()->hide();
    // The clock is given this page, which the itemTime handler in wire() checks with isTimingFor()
    // before it books any time.
    m_learnTimer->reset(this);
    cloud()->clear();
    VokSheetManager::instance()->popTo(this);
    setProperty("cloud_show_type", 0);
    // During a session the page sees the events of the whole application. The flag keeps a second
    // start from installing the filter again and tells the destructor to remove it.
    if (!m_filteringApp) {
        qApp->installEventFilter(this);
        m_filteringApp = true;
    }
    m_sessionRan = true;
    // The page is reset before this call, because the controller's signals add words to the cloud
    // and change the counts.
    m_controller->start(mode, bookId, kbiid, levelSelector, wanted, reviewCount);
    beginSequence();
    if (!isEnabled())
        setEnabled(true);
}

// An id equal to the one held needs no lookup. For another one the book's "text" entry is looked
// up, and that result, not bookId itself, is what a press on the title opens. An empty result
// leaves the title without a link.
void LearnSheet::updateTextBookId(const QString& bookId)
{
    if (bookId != m_textBookId || bookId.isEmpty()) {
        m_textBookId = bookId.isEmpty() ? QString()
                                        : VokBooks::instance()->textByBookId(bookId, QStringLiteral("text"), 0);
    }
    m_header->setBookLinked(!m_textBookId.isEmpty());
}

void LearnSheet::beginSequence()
{
    setAnswerMode(NormalMode);
    m_notesPanel->setTabsVisible(m_notesPanelOn);
    // With the notes off, their pane must be collapsible, or the size 0 set below would be raised
    // to its minimum.
    m_splitter->setChildrenCollapsible(!m_notesPanelOn);
    if (m_notesPanelOn)
        restoreSplitter();
    else
        m_splitter->setSizes({SplitterWithoutNotes, 0});
    setProperty("last_health_remind", 0);
    if (m_nextTimer)
        m_nextTimer->stop();
    // isSessionLive() reads this flag, so it has to be false before the first item is shown, or
    // the clock would not start.
    setProperty("allLearnedMsgShown", false);
    m_autoShownItems.clear();
    // The names must match those that LearnOfflineTip::offer() builds from its kinds 0 and 1.
    setProperty("learn_tip_shown_0", false);
    setProperty("learn_tip_shown_1", false);

    if (m_controller->count() == 0) {
        showClosingState();
        return;
    }
    m_waitingNext = false;
    // No item is fetched while the finished dialog is still on screen.
    if (g_finishedDialog && g_finishedDialog->isVisible())
        return;
    if (m_controller->next())
        updateItem();
}

VokLearnFinishedDialog* LearnSheet::ensureFinishedDialog()
{
    if (!g_finishedDialog)
        g_finishedDialog = new VokLearnFinishedDialog;
    // Connected on each call, because another page may have made the shared dialog.
    // Qt::UniqueConnection keeps a repeated call from running onFinish() twice for one click; it
    // works with a member function but not with a lambda.
    connect(g_finishedDialog, &VokLearnFinishedDialog::finish, this, qOverload<int>(&LearnSheet::onFinish),
            Qt::UniqueConnection);
    return g_finishedDialog;
}

void LearnSheet::showClosingState()
{
    VokLearnFinishedDialog* dialog = ensureFinishedDialog();
    bool notDownloaded = false;
    if (!m_bookId.isEmpty()) {
        const int pack = VokBooks::instance()->bookById(m_bookId).usablePackId();
        // A pack id of -1, or of 1 and above, passes; 0 counts as not downloaded.
        notDownloaded = pack != -1 && pack < 1;
    }
    // Only a read of the study's list that failed leaves the page empty for
    // want of items that are there: a study that has run out of items (a
    // review whose due items were all just answered, then continued) is
    // learned, whatever its count said before.
    const bool unread = !notDownloaded && m_controller->listReadFailed();
    QString text = notDownloaded ? tr("Some item can not learned or books not downloaded.") : tr("All item learned.");
    if (unread)
        text = tr("The items to study could not be read, so nothing was learned.");
    dialog->textLabel()->setText(text);
    // The title is left for the case where the items really are learned; the two other texts stand
    // alone.
    dialog->titleLabel()->setVisible(!notDownloaded && !unread);
    dialog->continueButton()->hide();
    dialog->finishButton()->setText(tr("Close"));
    dialog->adjustSizeLater();
    // While the page is not on screen the dialog is asked by a posted event, which it gets once
    // control is back in the event loop. postEvent() takes ownership of the event.
    if (isVisible())
        dialog->showDialog();
    else
        QCoreApplication::postEvent(dialog, new QEvent(static_cast<QEvent::Type>(VokLearnFinishedDialog::ShowEvent)));
}

// ---- Showing an item ----

void LearnSheet::updateItem()
{
    // The page takes the focus first, so keys reach it even when there is no button for showing
    // the answer.
    setFocus();
    if (QAbstractButton* show = buttonByData(ShowAnswer))
        show->setFocus();
    m_waitingNext = false;
    setAnswerMode(NormalMode);
    // A new item starts at its question: nothing shown on the way (the cloud,
    // a tip over the page) takes the last item's answer for this one's.
    m_answerShown = false;

    const int level = m_controller->level();
    VokKrecord item = m_controller->currentItem();
    showItemCard(item);

    // A level of -101 counts as 1 for the rank once the item was answered on this page, while the
    // bars below show it as 0.
    const int rankLevel = (level == -101 && m_controller->answeredInPage()) ? 1 : level;
    const int rank = VokKbases::instance()->rankOfLevel(item.kbiid, rankLevel);
    const bool inNotebook = !m_multiSelect && VokKrecords::instance()->isNoteExists(item._id);
    // The menu depends on the item's kbase and comes back with later items; the unique connection
    // keeps one choice in it from marking an item twice.
    if (QMenu* menu = DictDelegate::instance()->menu(item.kbiid))
        connect(menu, &QMenu::triggered, this, &LearnSheet::onMarkAs, Qt::UniqueConnection);
    showRank(item.kbiid, rank, inNotebook);
    m_header->setLearnedCount(learnedCountShown());
    updateTitle(item);
    updateDirections(item);
    m_header->showLastStudy(m_controller->lastLearnTime());
    const int shownLevel = level == -101 ? 0 : level;
    m_header->showBars(shownLevel, item.mem.df);
    updateCloudKind(item.kbiid, shownLevel);
    // Applies when the mem names a krecord other than the item itself, nothing is left to load for
    // the item, and the program is offline.
    if (!item.mem.krid1.isEmpty() && item.mem.krid1 != item._id && m_controller->isLinkedFetchOn()
        && !item.needsLinkedContent() && isOffline())
        LearnOfflineTip::offer(this, LearnOfflineTip::ApproximateKrecord);
    m_answers->hideNotes();
    m_notesLabel->setProperty("notes_full_html", QVariant());
    // Decided here but carried out near the end: the lines in between hide the answer and reset
    // the buttons, and would undo an answer shown now.
    const bool automatic = autoAnswer(item, level);
    if (m_currentCard)
        m_currentCard->showAnswer(false, false, false);
    m_answerShown = false;
    setAnswerShown(false);
    // Needs the new card and the reset m_answerShown, since both decide whether the item's word
    // may be read.
    updateCloudHighlight();
    // Starts the clock for the new item before an automatic answer is given.
    followCardInView();
    if (automatic)
        onLearnButtonClicked(actionByData(ShowAnswer));
    m_questionScroller->ensureVisible(0, 0, 50, 50);
}

void LearnSheet::updateCloudHighlight()
{
    refreshCloudTexts();
    // A card that asks for the very word the cloud shows would be answered
    // by the frame around it (a picture card hides the name of what it
    // shows): that word is framed once the answer is shown.
    const bool asksForWord =
        !m_answerShown && QuestionCreator::hidesText(currentCardType(), property("cloud_show_type").toInt() == 1);
    // With -1 no word is framed.
    cloud()->setCurrentItemData(asksForWord ? -1 : m_controller->currentIndex());
}

// Capped, so that the header cannot read 12/10.
int LearnSheet::learnedCountShown() const
{
    return std::min(m_controller->learnedCount(), m_controller->total());
}

// Puts the card for the item's question type into place and fits it. A following item of the same
// type reuses the card already there, which cardFor() has then refilled.
void LearnSheet::showItemCard(VokKrecord& item)
{
    QuestionCreator* creator = QuestionCreator::instance();
    const int qtype = creator->questionType(item, 3);
    // Done before cardFor(), while the card still holds the last item.
    if (m_currentCard && (m_currentCard->cardType == 6 || m_currentCard->cardType == 18))
        m_currentCard->prepareQtypeChange();
    if (qtype == 6 || qtype == 18)
        Vok::stopAllSound();
    QuestionBase* card = cardFor(qtype, item);
    // When no card could be made, the one on screen stays.
    if (!card)
        return;
    if (card != m_currentCard) {
        if (m_currentCard) {
            // removeWidget() only takes the card out of the layout. It stays in m_cards, hidden,
            // for the next item of its type.
            m_cardLayout->removeWidget(m_currentCard);
            m_currentCard->hide();
        }
        m_cardLayout->insertWidget(0, card);
        card->show();
        m_currentCard = card;
    }
    // Works on m_currentCard, so it follows the switch. It also comes before fitCardInView(),
    // which measures the height the fitted card wants.
    fitCard();
    updateHotKeyTips(m_currentCard);
    fitCardInView();
    // Every item starts at its question, wherever the last one was scrolled
    // (to its answer line, say).
    m_questionScroller->verticalScrollBar()->setValue(0);
}

QuestionBase* LearnSheet::cardFor(int qtype, VokKrecord& item)
{
    QuestionCreator* creator = QuestionCreator::instance();
    QVariant options = cardOptions(qtype);
    // A choice card without wrong options shows nothing at all: a small book
    // or a short review has too few other items to offer. The plain card
    // asks the item instead.
    const bool plain = hasNoWrongOptions(options);
    if (plain) {
        qtype = 0;
        options = QVariant();
    }
    // qtype may have become 0 above, so the cache is searched for the type in use and not for the
    // item's own.
    if (QuestionBase* cached = cachedCard(qtype)) {
        VokKrecord record = shownRecord(item, qtype, false);
        creator->restoreExamQuestion(cached, record, options);
        return cached;
    }
    VokKrecord record = shownRecord(item, qtype, true);
    // create() is given a type instead of a record, so the plain card has to be filled and shown
    // by the lines below; createQuestion() works from the record and its options.
    QuestionBase* card = plain ? creator->create(qtype, QuestionBase::LearningMode, this)
                               : creator->createQuestion(record, this, options, QuestionBase::LearningMode);
    if (plain && card) {
        creator->assignKrecord(record, card);
        card->showQuestion();
    }
    if (!card)
        return nullptr;
    // Connected once, when the card is made. A card from the cache has returned above with its
    // connections still in place; a second round would run each slot twice.
    m_cards[qtype] = card;
    connectCard(card);
    return card;
}

// Type 4 gets a neighbouring item as prompt, and types 16, 18 and 20 ask for three other items as
// wrong options. Other types get an invalid QVariant. hasNoWrongOptions() reads the "interferent"
// entry by this key and with the same vector type.
QVariant LearnSheet::cardOptions(int qtype) const
{
    QVariantMap options;
    if (qtype == 4) {
        options.insert(QStringLiteral("prompts"), QVariant::fromValue(m_controller->neighbours(1, true)));
    } else if (qtype == 16 || qtype == 18 || qtype == 20) {
        options.insert(QStringLiteral("type"), qtype);
        options.insert(QStringLiteral("interferent"), QVariant::fromValue(m_controller->interferents(3)));
    } else {
        return QVariant();
    }
    return options;
}

// True only for a list that is there but empty. A missing entry gives an invalid QVariant, so type
// 4 and the types without options do not fall back to the plain card.
bool LearnSheet::hasNoWrongOptions(const QVariant& options)
{
    const QVariant wrong = options.toMap().value(QStringLiteral("interferent"));
    return wrong.isValid() && wrong.value<QVector<VokKrecord>>().isEmpty();
}

// Returns the item itself or, when it cannot be shown, a record made here whose question is a
// message. The card then displays that message like an ordinary question.
VokKrecord LearnSheet::shownRecord(const VokKrecord& item, int qtype, bool newCard) const
{
    // The types that cardOptions() prepares something for skip the checks below.
    if (qtype == 4 || qtype == 16 || qtype == 18 || qtype == 20)
        return item;
    if (item.needsLinkedContent()) {
        VokKrecord waiting;
        // While linked content is awaited, the text depends on the state: offline asks for a
        // connection, a new card or a fetch that is switched off says it is loading, and a reused
        // card with the fetch on reports an error.
        if (isOffline())
            waiting.question = tr("Need online to learn this krecord!");
        else if (newCard || !m_controller->isLinkedFetchOn())
            waiting.question = tr("Loading...");
        else
            waiting.question = tr("Krecord error!");
        return waiting;
    }
    if (VokKrecords::instance()->hasCardType(item))
        return item;
    VokKrecord unsupported;
    unsupported.question = tr("Not support this question type!");
    unsupported.qtype = -1;
    return unsupported;
}

void LearnSheet::connectCard(QuestionBase* card)
{
    connect(card, &QuestionBase::manualInputFinish, this, &LearnSheet::onManualFinished);
    connect(card, &QuestionBase::answerDidDisappear, this, &LearnSheet::onAnswerDidDisappear);
    connect(card, &QuestionBase::answerDidAppear, this, &LearnSheet::onAnswerDidAppear);
    connect(card, &QuestionBase::sglHotKeyEvent, this, &LearnSheet::onHotKey);
    connect(card, &QuestionBase::sglHotCtrlKey, this, &LearnSheet::onHotCtrlKey);
    // A change of type redraws the whole item, so that cardFor() chooses the card again.
    connect(card, &QuestionBase::changeQType, this, &LearnSheet::updateItem);
    connect(card, &QuestionBase::commentsRequested, this, &LearnSheet::commentsRequested);
}

void LearnSheet::updateHotKeyTips(QuestionBase* card)
{
    // The style last shown is remembered for the process: the tips change
    // only when a card of the other style comes.
    static bool ctrlStyle = false;
    if (card->ctrlKeyStyle() == ctrlStyle)
        return;
    // The styles differ at this point, so flipping the flag makes it equal to the card's.
    ctrlStyle = !ctrlStyle;
    m_toolBar->showHotKeysFor(ctrlStyle);
}

void LearnSheet::showRank(int kbiid, int rank, bool inNotebook)
{
    DictDelegate* delegate = DictDelegate::instance();
    QMenu* menu = delegate->menu(kbiid);
    TovMenuButton* rankButton = m_header->rankButton();
    QLabel* title = rankButton->titleLabel();
    const QVariant shown = title->property("rank");
    // Before the first item the property is invalid, and toInt() would read it as 0; isValid()
    // makes a first rank of 0 count as a change.
    if (!shown.isValid() || shown.toInt() != rank) {
        title->setProperty("rank", rank);
        // Style rules that select on a property are applied when a widget is polished, so a
        // changed property needs a repolish to be seen.
        Vok::repolish(title);
        rankButton->setTitle(VokKbases::instance()->levelName(kbiid, rank));
        rankButton->iconLabel()->setPixmap(delegate->rankPixmap(rank, true));
        delegate->setCurrentRank(menu, rank);
    }
    // Done even when the rank is unchanged, because inNotebook belongs to the item.
    if (menu)
        delegate->addDeleteActions(menu, false, inNotebook);
}

// Takes the title from the item when the session's book gives none: there is no book, it is the
// user's notebook, or it is unknown and the title is still empty. In other cases the name set by
// start() stays.
void LearnSheet::updateTitle(const VokKrecord& item)
{
    const bool noBook = m_bookId.isEmpty();
    const bool notebook = !noBook && m_bookId == VokUsers::instance()->currentNotebookId();
    const bool unknown = m_header->bookName().isEmpty() && VokBooks::instance()->bookById(m_bookId)._id.isEmpty();
    if (!noBook && !notebook && !unknown)
        return;
    const VokBook book = VokLearnItemBook::find(item, notebook);
    if (!book._id.isEmpty()) {
        m_header->showBookName(book.displayName());
        updateTextBookId(book._id);
        return;
    }
    // No book was found for the item, so the kbase's name is shown and the link is taken off, as
    // there is no text to open.
    m_header->showBookName(VokKbases::instance()->kbase(item.kbiid).name);
    m_textBookId.clear();
    m_header->setBookLinked(false);
}

void LearnSheet::updateDirections(const VokKrecord& item)
{
    // The item's own book goes before the text book of the session.
    const QString book = item.bkid.isEmpty() ? m_textBookId : item.bkid;
    // Saves the lookup while items of one book follow each other. An empty id is not skipped and
    // hides the label below.
    if (book == m_directionsBookId && !m_directionsBookId.isEmpty())
        return;
    int pack = 0;
    // If the directions come from a book other than the session's, the lookup is given the pack of
    // the session's book; otherwise it gets 0.
    if (!m_bookId.isEmpty() && m_bookId != book)
        pack = VokBooks::instance()->bookById(m_bookId).usablePackId();
    const QString text =
        book.isEmpty() ? QString() : VokBooks::instance()->textByBookId(book, QStringLiteral("directions"), pack);
    m_header->showDirections(text);
    m_directionsBookId = book;
}

void LearnSheet::updateCloudKind(int kbiid, int level)
{
    const int view = VokKbases::instance()->targetView(kbiid, level);
    // Kind 1, the answers, needs bit 1 set and bit 2 clear: a view of 1 gives kind 1, while 0, 2
    // and 3 give kind 0.
    const int kind = ((view & 1) && !(view & 2)) ? 1 : 0;
    if (kind == property("cloud_show_type").toInt())
        return;
    setProperty("cloud_show_type", kind);
    refreshCloudTexts();
}

// Tells whether the answer is shown without a press. Only items at level -101 or 0 qualify; after
// that the user's show_new_answer setting decides.
bool LearnSheet::autoAnswer(const VokKrecord& item, int level)
{
    if (level != -101 && level != 0)
        return false;
    const VokUserPref pref = VokUserPrefs::instance()->userPrefById(AppPref::instance()->currentUserId());
    if (pref.show_new_answer == 1) {
        // With setting 1 each index is answered by itself once, so coming back to the item leaves
        // its question standing. beginSequence() and onDataReset() empty the list.
        const int current = m_controller->currentIndex();
        if (std::find(m_autoShownItems.begin(), m_autoShownItems.end(), current) != m_autoShownItems.end())
            return false;
        m_autoShownItems.push_back(current);
        return true;
    }
    if (pref.show_new_answer != 0)
        return false;
    const int view = VokKbases::instance()->targetView(item.kbiid, level);
    const bool answerBit = VokKbases::instance()->kbaseKind(item.kbiid) != 0
                           || VokDbPrefs::instance()->value(QStringLiteral("atoq")) != QLatin1String("2");
    // With setting 0 the answer is shown when the view lacks this bit. For a kbase of a kind other
    // than 0 the bit is 2, so views 0 and 1 show it and views 2 and 3 do not.
    const int bit = answerBit ? 2 : 1;
    return (view & bit) == 0;
}

// ---- The word cloud ----

int LearnSheet::finishedEntries() const
{
    // The study's learned count holds the finished pages and the items passed
    // or removed on this page; the finished entries are the former.
    const VokLearnAlgorithm& algorithm = m_controller->algorithm();
    // With 25 learned, of which 3 were passed and 2 removed on this page, 20 entries are finished,
    // and onKrecordVisible() gives the word at index 0 the number 21.
    const int onPage = int(algorithm.passedItems().size() + algorithm.removedItems().size());
    return std::max(0, m_controller->learnedCount() - onPage);
}

// Kind 2 falls back to the question when the item has no notes1.
QString LearnSheet::cloudText(const VokKrecord& item, int kind) const
{
    if (kind == 1)
        return Vok::answerSummary(item.answer, -1, true);
    if (kind == 2 && !item.notes1.isEmpty())
        return item.notes1;
    return item.question;
}

// Gives the type under which the card is cached. That is 0 when cardFor() fell back to the plain
// card, whatever the item's own type, and -1 when there is no card.
int LearnSheet::currentCardType() const
{
    for (const auto& entry : m_cards) {
        if (entry.second == m_currentCard)
            return entry.first;
    }
    return -1;
}

bool LearnSheet::isWordTextHidden(int index, const VokKrecord& item, int kind) const
{
    // The cloud tells nothing that a card keeps back until its answer: the
    // item on screen follows its own card, the others the cards they will
    // get, so that the names of a page of pictures are not a list to choose
    // from either.
    const bool answerText = kind == 1;
    if (index == m_controller->currentIndex() && m_currentCard)
        return !m_answerShown && QuestionCreator::hidesText(currentCardType(), answerText);
    return QuestionCreator::hidesText(QuestionCreator::instance()->questionType(item, QuestionBase::LearningMode),
                                      answerText);
}

// New words and refreshed ones both get their text here, so a hidden word is a question mark from
// the moment it enters the cloud.
QString LearnSheet::cloudWordText(int index, int kind) const
{
    const VokKrecord item = m_controller->itemAt(index);
    return isWordTextHidden(index, item, kind) ? QStringLiteral("?") : cloudText(item, kind);
}

void LearnSheet::refreshCloudTexts()
{
    const int kind = property("cloud_show_type").toInt();
    VokCloudWidget* words = cloud();
    for (int i = 0; i < words->wordCount(); ++i) {
        // dataAt() gives the controller's index of the word, which need not equal its place in the
        // cloud, since empty items are skipped and words are removed.
        const QString text = cloudWordText(words->dataAt(i), kind);
        if (text != words->wordAt(i).text)
            words->setText(i, text);
    }
}

void LearnSheet::onKrecordVisible(int first, int count)
{
    const int kind = property("cloud_show_type").toInt();
    const int finished = finishedEntries();
    for (int k = 0; k < count; ++k) {
        const VokKrecord item = m_controller->itemAt(first + k);
        // An empty item gets no word but still uses up its number, so the numbers after it do not
        // shift.
        if (item.id < 0 || item.isEmpty())
            continue;
        const int level = item.mem.id > 0 ? item.mem.level : 0;
        cloud()->addWord(finished + first + k + 1, cloudWordText(first + k, kind), first + k,
                         VokKbases::instance()->rankOfLevel(item.kbiid, level), level);
    }
}

void LearnSheet::onRemoveKrecord(int index)
{
    cloud()->removeWord(index);
}

void LearnSheet::onCloudSelectionChanged(int index)
{
    // An index other than -1 is a single item to go to. With -1 the selection of several items is
    // read from the cloud.
    if (index != -1) {
        if (m_controller->setCurrentIndex(index))
            updateItem();
        return;
    }
    const std::vector<int> selection = cloud()->selection();
    if (selection.empty())
        return;
    // Starts as -101 for no rank seen yet and turns to -100 when two ranks differ. Ranks 2, 2, 3
    // take it from -101 to 2, 2 and -100, and another 3 leaves it there.
    int common = -101;
    for (int i : selection) {
        const VokKrecord item = m_controller->itemAt(i);
        const int rank = VokKbases::instance()->rankOfLevel(item.kbiid, item.mem.id > 0 ? item.mem.level : 0);
        common = (common == -101 || common == rank) ? rank : -100;
    }
    showRank(m_controller->kbiid(), common, false);
    const int current = m_controller->currentIndex();
    // The current item has to be one of those selected; if it is not, the last one selected
    // becomes current.
    if (std::find(selection.begin(), selection.end(), current) == selection.end()
        && m_controller->setCurrentIndex(selection.back()))
        updateItem();
}

void LearnSheet::onMultiSelectChanged(int state)
{
    m_multiSelect = state == Qt::Checked;
    cloud()->setMultiSelect(m_multiSelect);
}

void LearnSheet::onDataReset()
{
    // The words and the list of answered items both refer to items by index, and the indexes mean
    // nothing once the data is replaced.
    cloud()->clear();
    m_autoShownItems.clear();
}

// ---- Counts, time, skin and other reactions ----

void LearnSheet::onItemCountChanged(int count)
{
    m_header->setTotalCount(count);
}

void LearnSheet::onLearnTimerChanged(uint seconds)
{
    m_header->setSeconds(seconds);
}

void LearnSheet::onSkinChanged()
{
    if (isVisible() && m_notesLabel->isVisible())
        m_answers->showNotes();
    m_notesPanel->updateSkinIcon();
}

void LearnSheet::onSyncLinkDataFinished()
{
    if (!isVisible())
        return;
    // Read before refresh(), so that it still tells whether the item was waiting for its content.
    // Only then is the page redrawn below, because updateItem() would hide an answer the user is
    // looking at.
    const VokKrecord before = m_controller->currentItem();
    m_controller->refresh();
    VokCloudWidget* words = cloud();
    if (words->isVisible()) {
        // The linked contents are loaded for the words first, so that refreshCloudTexts() finds
        // them.
        for (int i = 0; i < words->wordCount(); ++i)
            m_controller->loadLinked(words->dataAt(i));
        refreshCloudTexts();
        words->update();
    }
    if (before.needsLinkedContent())
        updateItem();
}

void LearnSheet::onSyncMems()
{
    emit syncMemsRequested();
}

bool LearnSheet::isOffline() const
{
    return Speaker::instance()->isOffline();
}

void LearnSheet::onSoundSourceError(const QString& krecordId)
{
    // The speaker is shared, so the error may concern a krecord that is not on screen.
    if (krecordId == m_controller->currentItem()._id && isOffline())
        LearnOfflineTip::offer(this, LearnOfflineTip::NoSound);
}

// Connected to the bar's range, not its value. Work is done only when the maximum changes between
// zero and something else: going from 0 to 120 restyles the bar, going from 120 to 80 returns at
// once.
void LearnSheet::onSliderBarValueChanged(int /*min*/, int max)
{
    if ((g_lastScrollMax == 0 && max == 0) || (g_lastScrollMax != 0 && max != 0))
        return;
    g_lastScrollMax = max;
    m_questionScroller->setProperty("hide_sliderbar", max == 0);
    Vok::repolish(m_questionScroller->verticalScrollBar());
}

void LearnSheet::onMoreSoftware()
{
    const VokPref* pref = Vok::settings();
    if (!pref || pref->productSiteUrl().isEmpty())
        return;
    // The site's address names the edition's folder and ends with a slash.
    Vok::openOutside(QUrl(pref->productSiteUrl() + QStringLiteral("software")));
}

void LearnSheet::onSplitterMoved()
{
    m_userSplit = m_splitter->saveState();
}

bool LearnSheet::isSessionLive() const
{
    return m_currentCard && !property("allLearnedMsgShown").toBool();
}

// The one rule for what counts as learning: the input filter asks it before it touches the timer,
// and followCardInView() before it starts the clock.
bool LearnSheet::isCardInView() const
{
    // A dialog over the main window disables the page beneath it; a page
    // opened over this one is on top of the stack; a window of its own that
    // waits for an answer is the application's modal widget.
    return isSessionLive() && isVisible() && isEnabled() && VokSheetManager::instance()->at(0) == this
           && !QApplication::activeModalWidget();
}

// Outside a live session the clock is left alone, since it may then be timing something else.
void LearnSheet::followCardInView()
{
    // Nothing is learned while something else lies over the card (another
    // page, a question, the help): the time so far is booked and the clock
    // waits for the card to show again.
    if (isCardInView())
        m_learnTimer->start();
    else if (isSessionLive())
        m_learnTimer->stop();
}

void LearnSheet::showEvent(QShowEvent* event)
{
    VokSheet::showEvent(event);
    followCardInView();
}

void LearnSheet::hideEvent(QHideEvent* event)
{
    VokSheet::hideEvent(event);
    // isVisible() is already false while a hide event is delivered, so this stops the clock.
    followCardInView();
}

void LearnSheet::changeEvent(QEvent* event)
{
    VokSheet::changeEvent(event);
    // Covers both ways: the clock stops when the page is disabled and goes on when it is enabled
    // again.
    if (event->type() == QEvent::EnabledChange)
        followCardInView();
}

void LearnSheet::resizeEvent(QResizeEvent* event)
{
    VokSheet::resizeEvent(event);
    fitCard();
}

// ---- The tool bar ----

QAction* LearnSheet::actionByData(int data) const
{
    return m_toolBar->actionByData(data);
}

QAbstractButton* LearnSheet::buttonByData(int data) const
{
    return m_toolBar->buttonByData(data);
}

void LearnSheet::setAnswerMode(int mode)
{
    m_answerMode = mode;
    m_toolBar->showAnswerMode(mode);
}

void LearnSheet::setAnswerShown(bool shown)
{
    m_toolBar->showAnswerShown(shown);
}

void LearnSheet::setToolbarMovable(bool movable)
{
    m_toolbarMovable = movable;
    // Only the first write in the process places the tool bar at once. A later one is just stored
    // and takes effect when toolbarLocating() runs next, after a skin change or a drop for
    // example.
    if (g_firstMovableWrite) {
        g_firstMovableWrite = false;
        toolbarLocating();
    }
}

void LearnSheet::toolbarLocating()
{
    m_toolBar->locate(m_toolbarMovable);
}

void LearnSheet::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_toolBar->offerDrop(m_toolBar->dropArea(), event->pos()))
        event->acceptProposedAction();
}

void LearnSheet::dragMoveEvent(QDragMoveEvent* event)
{
    // Asked again for each move, because the answer changes as the drag enters and leaves the drop
    // area.
    if (m_toolBar->offerDrop(m_toolBar->dropArea(), event->pos()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LearnSheet::dragLeaveEvent(QDragLeaveEvent* event)
{
    VokSheet::dragLeaveEvent(event);
    m_toolBar->leaveDrop();
}

void LearnSheet::dropEvent(QDropEvent* event)
{
    VokSheet::dropEvent(event);
    // The tool bar takes the drop first; only then is it placed anew.
    m_toolBar->drop();
    toolbarLocating();
}

// During a session this runs for the events of the whole application, so work added here has to be
// cheap.
bool LearnSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The card area also changes without the page: the split moves, the
    // skin's padding arrives when the page is first laid out.
    if (event->type() == QEvent::Resize && m_questionScroller && watched == m_questionScroller->viewport())
        fitCard();
    // Events may reach the page's filter while it is still being built.
    if (!m_input)
        return VokSheet::eventFilter(watched, event);
    switch (m_input->filter(watched, event, !m_textBookId.isEmpty(), m_currentCard)) {
    case LearnInputFilter::Taken:
        return true;
    case LearnInputFilter::NotTaken:
        return false;
    case LearnInputFilter::PassToBase:
        break;
    }
    return VokSheet::eventFilter(watched, event);
}

// ---- The answering, done by LearnSheetAnswers ----

void LearnSheet::onLearnButtonClicked(QAction* action)
{
    // Clicks on the tool bar, the Space key and the automatic answer of updateItem() all arrive
    // through this slot.
    m_answers->onLearnButtonClicked(action);
}

void LearnSheet::moveNext()
{
    m_answers->moveNext();
}

void LearnSheet::onManualFinished(bool right)
{
    m_answers->onManualFinished(right);
}

void LearnSheet::onAnswerDidAppear(bool withNotes)
{
    m_answers->onAnswerDidAppear(withNotes);
}

void LearnSheet::onAnswerDidDisappear()
{
    m_answers->onAnswerDidDisappear();
}

void LearnSheet::onKbaseIdChanged(int kbiid)
{
    m_answers->onKbaseIdChanged(kbiid);
}

void LearnSheet::onMarkAs(QAction* action)
{
    m_answers->onMarkAs(action);
}

void LearnSheet::onHotKey(int data)
{
    m_answers->onHotKey(data);
}

void LearnSheet::onHotCtrlKey(int n)
{
    m_answers->onHotCtrlKey(n);
}

void LearnSheet::onFinishBtnClicked()
{
    m_answers->onFinishBtnClicked();
}

bool LearnSheet::canClose()
{
    return m_answers->canClose();
}

void LearnSheet::onMsgClicked(int button)
{
    VokSheet::onMsgClicked(button);
    // sender() works only in the object whose slot was called and only during that call, so it is
    // read here and passed on as an argument.
    m_answers->onMsgClicked(button, sender());
}

void LearnSheet::onAllLearned()
{
    m_answers->onAllLearned();
}

void LearnSheet::onFinish()
{
    // The same as finishing with code 0. Because of the two overloads, the connection in
    // ensureFinishedDialog() has to say which one it means.
    m_answers->onFinish(0);
}

void LearnSheet::onFinish(int code)
{
    m_answers->onFinish(code);
}

void LearnSheet::closeSheet()
{
    m_answers->closeSheet();
}

void LearnSheet::userHide()
{
    m_answers->userHide();
}

void LearnSheet::onMemsSaved()
{
    m_answers->onMemsSaved();
}

void LearnSheet::finishBeforeQuit()
{
    m_answers->finishBeforeQuit();
}
