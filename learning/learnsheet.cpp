#include "learnsheet.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "apppref.h"
#include "dictationquestion.h"
#include "dictdelegate.h"
#include "learnlabel.h"
#include "learnofflinetip.h"
#include "learntimeframe.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "recitequestion.h"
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
#include "voksheetmanager.h"
#include "vokuserprefs.h"
#include "vokusers.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

QPointer<VokLearnFinishedDialog> g_finishedDialog;
// The vertical range of the question scroller, as last seen.
int g_lastScrollMax = 0;

constexpr int SplitterQuestion = 300;
constexpr int SplitterNotes = 100;
constexpr int SplitterWithoutNotes = 400;

QFrame* makeFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

LearnSheet::LearnSheet(QWidget* parent)
    : VokSheet(parent, new LearnToolBar)
    , m_toolBar(static_cast<LearnToolBar*>(toolBar))
    , m_controller(VokLearnController::instance())
    , m_learnTimer(VokLearnTimer::instance())
{
    setTitle(tr("Learn"));
    setupUi();
    Vok::disableButtonFocus(this);
    setTopbarVisible(false);
    wire();
    toolbarLocating();
}

LearnSheet::~LearnSheet()
{
    if (m_filteringApp)
        qApp->removeEventFilter(this);
    if (m_notesPanelOn && m_splitter)
        AppPref::instance()->setValue(QStringLiteral("learn_splitter_state"), m_splitter->saveState());
    for (auto& entry : m_cards)
        delete entry.second;
    m_cards.clear();
}

VokLearnFinishedDialog* LearnSheet::finishedDialog()
{
    return g_finishedDialog;
}

QuestionBase* LearnSheet::cachedCard(int qtype) const
{
    const auto it = m_cards.find(qtype);
    return it == m_cards.end() ? nullptr : it->second;
}

// ---- Construction ----

void LearnSheet::setupUi()
{
    QFrame* title = buildTitleRow();
    auto* body = new QVBoxLayout;
    body->setSpacing(6);
    body->addWidget(buildHeader());
    body->addWidget(buildContent(), 1);
    addLayout(body);
    insertCenterWidget(title);
    m_toolBar->setDockSites(this, centerGrid, centerFrame, m_questionFrame->layout());
    connect(m_toolBar->answerActions(), &QActionGroup::triggered, this, &LearnSheet::onLearnButtonClicked);
    setAcceptDrops(true);
    toolBar->installEventFilter(this);
}

QFrame* LearnSheet::buildTitleRow()
{
    QFrame* row = makeFrame(this, "studyTitle");
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    m_titleLabel = makeLabel(row, "studyTitleName");
    m_titleLabel->installEventFilter(this);
    rowLayout->addWidget(m_titleLabel);
    rowLayout->addStretch();

    QFrame* time = makeFrame(row, "learnTime");
    auto* timeLayout = new QHBoxLayout(time);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(0);
    m_clock = new LearnTimeFrame(time);
    timeLayout->addWidget(m_clock);
    m_finishButton = new QToolButton(time);
    m_finishButton->setObjectName(QStringLiteral("finishLearn"));
    m_finishButton->setToolTip(tr("Finish Learn"));
    connect(m_finishButton, &QToolButton::clicked, this, &LearnSheet::onFinishBtnClicked);
    timeLayout->addWidget(m_finishButton);
    rowLayout->addWidget(time);
    return row;
}

QFrame* LearnSheet::buildHeader()
{
    QFrame* header = makeFrame(this, "studyheader");
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_rankButton = new TovMenuButton(false, QString(), header);
    m_lastStudy = makeLabel(header, "lastStudy");
    QFrame* counts = makeFrame(header, "countFrame");
    auto* countLayout = new QHBoxLayout(counts);
    countLayout->setContentsMargins(0, 0, 0, 0);
    countLayout->setSpacing(0);
    m_learnedCount = makeLabel(counts, "learnedCount", QStringLiteral("0"));
    m_totalCount = makeLabel(counts, "totalCount", QStringLiteral("/0"));
    countLayout->addWidget(m_learnedCount);
    countLayout->addWidget(m_totalCount);
    m_levelBar = new QProgressBar(header);
    m_levelBar->setObjectName(QStringLiteral("level"));
    m_difficultyBar = new QProgressBar(header);
    m_difficultyBar->setObjectName(QStringLiteral("difficulty"));
    for (QProgressBar* bar : {m_levelBar, m_difficultyBar}) {
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    m_directions = makeLabel(header, "directions");
    m_directions->setWordWrap(true);
    m_directions->hide();

    // The rank, the last study and the counts share the first line; the bars
    // and the book's directions follow.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    top->addWidget(m_rankButton);
    top->addWidget(m_lastStudy);
    top->addStretch();
    top->addWidget(counts);
    layout->addLayout(top);
    layout->addSpacing(4);
    layout->addWidget(m_levelBar);
    layout->addSpacing(3);
    layout->addWidget(m_difficultyBar);
    layout->addWidget(m_directions);
    return header;
}

QFrame* LearnSheet::buildContent()
{
    QFrame* content = makeFrame(this, "contentFrame");
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, content);
    m_splitter->setObjectName(QStringLiteral("learnSplitter"));
    connect(m_splitter, &QSplitter::splitterMoved, this, &LearnSheet::onSplitterMoved);
    contentLayout->addWidget(m_splitter);

    m_questionFrame = makeFrame(m_splitter, "questionFrame");
    m_questionFrame->installEventFilter(this);
    auto* questionLayout = new QVBoxLayout(m_questionFrame);
    questionLayout->setSpacing(4);
    m_questionScroller = new QScrollArea(m_questionFrame);
    m_questionScroller->setObjectName(QStringLiteral("questionScroller"));
    m_questionScroller->setFrameShape(QFrame::NoFrame);
    m_questionScroller->setWidgetResizable(true);
    m_questionScroller->setStyleSheet(QStringLiteral("background-color:transparent"));
    m_questionScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_questionScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_questionScroller->setProperty("hide_sliderbar", true);
    connect(m_questionScroller->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &LearnSheet::onSliderBarValueChanged);
    m_midFrame = makeFrame(m_questionScroller, "midFrame");
    m_midFrame->setFrameShape(QFrame::NoFrame);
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
    m_cardLayout->addStretch(100);
    m_questionScroller->setWidget(m_midFrame);
    questionLayout->addWidget(m_questionScroller, 1);

    m_notesFrame = makeFrame(m_splitter, "notesFrame");
    auto* notesLayout = new QVBoxLayout(m_notesFrame);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    m_notesTab = new QTabWidget(m_notesFrame);
    m_notesTab->setIconSize(QSize(24, 24));
    auto* cloudScroller = new QScrollArea(m_notesTab);
    cloudScroller->setObjectName(QStringLiteral("cloudScroller"));
    cloudScroller->setFrameShape(QFrame::NoFrame);
    cloudScroller->setWidgetResizable(true);
    m_cloud = new VokCloudWidget(cloudScroller);
    cloudScroller->setWidget(m_cloud);
    m_notesTab->addTab(cloudScroller, QIcon(TovSkinItemModel::instance()->skinProperty(QStringLiteral("cloud.png"))),
                       tr("cloud"));
    m_multiSelectBox = new QCheckBox(tr("Multi-select mode"), m_notesTab);
    m_multiSelectBox->setObjectName(QStringLiteral("multiSelect"));
    m_notesTab->setCornerWidget(m_multiSelectBox, Qt::TopRightCorner);
    notesLayout->addWidget(m_notesTab);
    connect(m_cloud, &VokCloudWidget::selectionChanged, this, &LearnSheet::onCloudSelectionChanged);
    connect(m_multiSelectBox, &QCheckBox::stateChanged, this, &LearnSheet::onMultiSelectChanged);

    m_splitter->setStretchFactor(0, 0);
    m_splitter->setChildrenCollapsible(false);
    restoreSplitter();
    return content;
}

void LearnSheet::restoreSplitter()
{
    const QByteArray state = AppPref::instance()->value(QStringLiteral("learn_splitter_state")).toByteArray();
    if (state.isEmpty() || !m_splitter->restoreState(state))
        m_splitter->setSizes({SplitterQuestion, SplitterNotes});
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
    connect(m_learnTimer, &VokLearnTimer::itemTime, m_controller, &VokLearnController::onLearnTimeAdded);
    connect(Speaker::instance(), &Speaker::soundSourceError, this, &LearnSheet::onSoundSourceError);
    connect(VokMemSave::instance(), &VokMemSave::drained, this, &LearnSheet::onMemsSaved);
    TovSkinItemModel* skins = TovSkinItemModel::instance();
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
    if (!bookId.isEmpty()) {
        m_bookId = bookId;
        updateTextBookId(bookId);
        m_titleLabel->setText(VokBooks::instance()->bookById(bookId).displayName());
        AppPref* pref = AppPref::instance();
        if (pref->isCurrentBookUnset())
            pref->setCurrentBookId(bookId);
    } else {
        m_bookId.clear();
        m_titleLabel->clear();
    }
    // The word cloud stays on: it is where several items are selected and
    // answered at once.
    m_notesPanelOn = true;
    m_clock->setSeconds(0);
    m_learnTimer->reset();
    m_cloud->clear();
    VokSheetManager::instance()->popTo(this);
    setProperty("cloud_show_type", 0);
    if (!m_filteringApp) {
        qApp->installEventFilter(this);
        m_filteringApp = true;
    }
    m_sessionRan = true;
    m_controller->start(mode, bookId, kbiid, levelSelector, wanted, reviewCount);
    beginSequence();
    if (!isEnabled())
        setEnabled(true);
}

void LearnSheet::updateTextBookId(const QString& bookId)
{
    if (bookId != m_textBookId || bookId.isEmpty()) {
        m_textBookId = bookId.isEmpty() ? QString()
                                        : VokBooks::instance()->textByBookId(bookId, QStringLiteral("text"), 0);
    }
    m_titleLabel->setCursor(m_textBookId.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void LearnSheet::beginSequence()
{
    setAnswerMode(NormalMode);
    m_notesTab->setVisible(m_notesPanelOn);
    m_splitter->setChildrenCollapsible(!m_notesPanelOn);
    if (m_notesPanelOn)
        restoreSplitter();
    else
        m_splitter->setSizes({SplitterWithoutNotes, 0});
    setProperty("last_health_remind", 0);
    if (m_nextTimer)
        m_nextTimer->stop();
    setProperty("allLearnedMsgShown", false);
    m_autoShownItems.clear();
    setProperty("learn_tip_shown_0", false);
    setProperty("learn_tip_shown_1", false);

    if (m_controller->count() == 0) {
        showClosingState();
        return;
    }
    m_waitingNext = false;
    if (g_finishedDialog && g_finishedDialog->isVisible())
        return;
    if (m_controller->next())
        updateItem();
}

VokLearnFinishedDialog* LearnSheet::ensureFinishedDialog()
{
    if (!g_finishedDialog)
        g_finishedDialog = new VokLearnFinishedDialog;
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
        notDownloaded = pack != -1 && pack < 1;
    }
    dialog->textLabel()->setText(notDownloaded ? tr("Some item can not learned or books not downloaded.")
                                               : tr("All item learned."));
    dialog->titleLabel()->setVisible(!notDownloaded);
    dialog->continueButton()->hide();
    dialog->finishButton()->setText(tr("Close"));
    dialog->adjustSizeLater();
    if (isVisible())
        dialog->showDialog();
    else
        QCoreApplication::postEvent(dialog, new QEvent(static_cast<QEvent::Type>(VokLearnFinishedDialog::ShowEvent)));
}

// ---- Showing an item ----

void LearnSheet::updateItem()
{
    setFocus();
    if (QAbstractButton* show = buttonByData(ShowAnswer))
        show->setFocus();
    m_learnTimer->start();
    m_waitingNext = false;
    setAnswerMode(NormalMode);

    const int level = m_controller->level();
    VokKrecord item = m_controller->currentItem();
    showItemCard(item);

    const int rankLevel = (level == -101 && m_controller->answeredInPage()) ? 1 : level;
    const int rank = VokKbases::instance()->rankOfLevel(item.kbiid, rankLevel);
    const bool inNotebook = !m_multiSelect && VokKrecords::instance()->isNoteExists(item._id);
    if (QMenu* menu = DictDelegate::instance()->menu(item.kbiid))
        connect(menu, &QMenu::triggered, this, &LearnSheet::onMarkAs, Qt::UniqueConnection);
    showRank(item.kbiid, rank, inNotebook);
    m_learnedCount->setText(QString::number(learnedCountShown()));
    updateTitle(item);
    updateDirections(item);
    updateLastStudy();
    const int shownLevel = level == -101 ? 0 : level;
    updateBars(shownLevel, item);
    updateCloudKind(item.kbiid, shownLevel);
    if (!item.mem.krid1.isEmpty() && item.mem.krid1 != item._id && m_linkedFetchOn && !item.needsLinkedContent()
        && isOffline())
        LearnOfflineTip::offer(this, LearnOfflineTip::ApproximateKrecord);
    hideNotes();
    m_notesLabel->setProperty("notes_full_html", QVariant());
    const bool automatic = autoAnswer(item, level);
    if (m_currentCard)
        m_currentCard->showAnswer(false, false, false);
    m_answerShown = false;
    setAnswerShown(false);
    updateCloudHighlight();
    if (automatic)
        onLearnButtonClicked(actionByData(ShowAnswer));
    m_questionScroller->ensureVisible(0, 0, 50, 50);
}

void LearnSheet::updateCloudHighlight()
{
    // A card that asks for the very word the cloud shows would be answered
    // by the frame around it: that word is framed once the answer is shown.
    const bool asksForWord =
        qobject_cast<DictationQuestion*>(m_currentCard) || qobject_cast<ReciteQuestion*>(m_currentCard);
    m_cloud->setCurrentItemData(asksForWord && !m_answerShown ? -1 : m_controller->currentIndex());
}

int LearnSheet::learnedCountShown() const
{
    return std::min(m_controller->learnedCount(), m_controller->total());
}

void LearnSheet::showItemCard(VokKrecord& item)
{
    QuestionCreator* creator = QuestionCreator::instance();
    const int qtype = creator->questionType(item, 3);
    if (m_currentCard && (m_currentCard->cardType == 6 || m_currentCard->cardType == 18))
        m_currentCard->prepareQtypeChange();
    if (qtype == 6 || qtype == 18)
        Vok::stopAllSound();
    QuestionBase* card = cardFor(qtype, item);
    if (!card)
        return;
    if (card != m_currentCard) {
        if (m_currentCard) {
            m_cardLayout->removeWidget(m_currentCard);
            m_currentCard->hide();
        }
        m_cardLayout->insertWidget(0, card);
        card->show();
        m_currentCard = card;
    }
    m_currentCard->createImagePanel(m_questionScroller->size());
    updateHotKeyTips(m_currentCard);
}

QuestionBase* LearnSheet::cardFor(int qtype, VokKrecord& item)
{
    QuestionCreator* creator = QuestionCreator::instance();
    if (QuestionBase* cached = cachedCard(qtype)) {
        VokKrecord record = shownRecord(item, qtype, false);
        creator->restoreExamQuestion(cached, record, cardOptions(qtype));
        return cached;
    }
    VokKrecord record = shownRecord(item, qtype, true);
    QuestionBase* card = creator->createQuestion(record, this, cardOptions(qtype), QuestionBase::LearningMode);
    if (!card)
        return nullptr;
    m_cards[qtype] = card;
    connectCard(card);
    return card;
}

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

VokKrecord LearnSheet::shownRecord(const VokKrecord& item, int qtype, bool newCard) const
{
    if (qtype == 4 || qtype == 16 || qtype == 18 || qtype == 20)
        return item;
    if (item.needsLinkedContent()) {
        VokKrecord waiting;
        if (isOffline())
            waiting.question = tr("Need online to learn this krecord!");
        else if (newCard || !m_linkedFetchOn)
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
    ctrlStyle = !ctrlStyle;
    m_toolBar->showHotKeysFor(ctrlStyle);
}

void LearnSheet::showRank(int kbiid, int rank, bool inNotebook)
{
    DictDelegate* delegate = DictDelegate::instance();
    QMenu* menu = delegate->menu(kbiid);
    QLabel* title = m_rankButton->titleLabel();
    const QVariant shown = title->property("rank");
    if (!shown.isValid() || shown.toInt() != rank) {
        title->setProperty("rank", rank);
        Vok::repolish(title);
        m_rankButton->setTitle(VokKbases::instance()->levelName(kbiid, rank));
        m_rankButton->iconLabel()->setPixmap(delegate->rankPixmap(rank, true));
        delegate->setCurrentRank(menu, rank);
    }
    if (menu)
        delegate->addDeleteActions(menu, false, inNotebook);
}

void LearnSheet::updateTitle(const VokKrecord& item)
{
    const bool noBook = m_bookId.isEmpty();
    const bool notebook = !noBook && m_bookId == VokUsers::instance()->currentNotebookId();
    const bool unknown = m_titleLabel->text().isEmpty() && VokBooks::instance()->bookById(m_bookId)._id.isEmpty();
    if (!noBook && !notebook && !unknown)
        return;
    const VokBook book = VokLearnItemBook::find(item, notebook);
    if (!book._id.isEmpty()) {
        m_titleLabel->setText(book.displayName());
        updateTextBookId(book._id);
        return;
    }
    m_titleLabel->setText(VokKbases::instance()->kbase(item.kbiid).name);
    m_textBookId.clear();
    m_titleLabel->setCursor(Qt::ArrowCursor);
}

void LearnSheet::updateDirections(const VokKrecord& item)
{
    const QString book = item.bkid.isEmpty() ? m_textBookId : item.bkid;
    if (book == m_directionsBookId && !m_directionsBookId.isEmpty())
        return;
    int pack = 0;
    if (!m_bookId.isEmpty() && m_bookId != book)
        pack = VokBooks::instance()->bookById(m_bookId).usablePackId();
    const QString text =
        book.isEmpty() ? QString() : VokBooks::instance()->textByBookId(book, QStringLiteral("directions"), pack);
    m_directions->setText(text);
    m_directions->setVisible(!text.isEmpty());
    m_directionsBookId = book;
}

void LearnSheet::updateLastStudy()
{
    const uint last = m_controller->lastLearnTime();
    if (last == 0) {
        m_lastStudy->clear();
        m_lastStudy->setToolTip(QString());
        return;
    }
    QString longText;
    m_lastStudy->setText(Vok::timeAgoText(last, false, &longText));
    m_lastStudy->setToolTip(longText);
}

void LearnSheet::updateBars(int level, const VokKrecord& item)
{
    m_levelBar->setValue(std::max(level, 0) * 100 / VokMemRecord::TopLevel);
    m_levelBar->setToolTip(tr("Level:") + QStringLiteral(" %1").arg(level));
    const int df = item.mem.df;
    m_difficultyBar->setValue(std::min(df * 100 / 15, 100));
    m_difficultyBar->setToolTip(tr("Difficulty:") + QStringLiteral(" %1").arg(df));
}

void LearnSheet::updateCloudKind(int kbiid, int level)
{
    const int view = VokKbases::instance()->targetView(kbiid, level);
    const int kind = ((view & 1) && !(view & 2)) ? 1 : 0;
    if (kind == property("cloud_show_type").toInt())
        return;
    setProperty("cloud_show_type", kind);
    for (int i = 0; i < m_cloud->wordCount(); ++i)
        m_cloud->setText(i, cloudText(m_controller->itemAt(m_cloud->dataAt(i)), kind));
    m_cloud->update();
}

bool LearnSheet::autoAnswer(const VokKrecord& item, int level)
{
    if (level != -101 && level != 0)
        return false;
    const VokUserPref pref = VokUserPrefs::instance()->userPrefById(AppPref::instance()->currentUserId());
    if (pref.show_new_answer == 1) {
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
    const int bit = answerBit ? 2 : 1;
    return (view & bit) == 0;
}

// ---- The word cloud ----

int LearnSheet::finishedEntries() const
{
    // The study's learned count holds the finished pages and the items passed
    // or removed on this page; the finished entries are the former.
    const VokLearnAlgorithm& algorithm = m_controller->algorithm();
    const int onPage = int(algorithm.passedItems().size() + algorithm.removedItems().size());
    return std::max(0, m_controller->learnedCount() - onPage);
}

QString LearnSheet::cloudText(const VokKrecord& item, int kind) const
{
    if (kind == 1)
        return Vok::answerSummary(item.answer, -1, true);
    if (kind == 2 && !item.notes1.isEmpty())
        return item.notes1;
    return item.question;
}

void LearnSheet::onKrecordVisible(int first, int count)
{
    const int kind = property("cloud_show_type").toInt();
    const int finished = finishedEntries();
    for (int k = 0; k < count; ++k) {
        const VokKrecord item = m_controller->itemAt(first + k);
        if (item.id < 0 || item.isEmpty())
            continue;
        const int level = item.mem.id > 0 ? item.mem.level : 0;
        m_cloud->addWord(finished + first + k + 1, cloudText(item, kind), first + k,
                         VokKbases::instance()->rankOfLevel(item.kbiid, level), level);
    }
}

void LearnSheet::onRemoveKrecord(int index)
{
    m_cloud->removeWord(index);
}

void LearnSheet::onCloudSelectionChanged(int index)
{
    if (index != -1) {
        if (m_controller->setCurrentIndex(index))
            updateItem();
        return;
    }
    const std::vector<int> selection = m_cloud->selection();
    if (selection.empty())
        return;
    int common = -101;
    for (int i : selection) {
        const VokKrecord item = m_controller->itemAt(i);
        const int rank = VokKbases::instance()->rankOfLevel(item.kbiid, item.mem.id > 0 ? item.mem.level : 0);
        common = (common == -101 || common == rank) ? rank : -100;
    }
    showRank(m_controller->kbiid(), common, false);
    const int current = m_controller->currentIndex();
    if (std::find(selection.begin(), selection.end(), current) == selection.end()
        && m_controller->setCurrentIndex(selection.back()))
        updateItem();
}

void LearnSheet::onMultiSelectChanged(int state)
{
    m_multiSelect = state == Qt::Checked;
    m_cloud->setMultiSelect(m_multiSelect);
}

void LearnSheet::onDataReset()
{
    m_cloud->clear();
    m_autoShownItems.clear();
}

// ---- Counts, time, skin and other reactions ----

void LearnSheet::onItemCountChanged(int count)
{
    m_totalCount->setText(QStringLiteral("/%1").arg(count));
}

void LearnSheet::onLearnTimerChanged(uint seconds)
{
    m_clock->setSeconds(seconds);
}

void LearnSheet::onSkinChanged()
{
    if (isVisible() && m_notesLabel->isVisible())
        showNotes();
    m_notesTab->setTabIcon(0, QIcon(TovSkinItemModel::instance()->skinProperty(QStringLiteral("cloud.png"))));
}

void LearnSheet::onSyncLinkDataFinished()
{
    if (!isVisible())
        return;
    const VokKrecord before = m_controller->currentItem();
    m_controller->refresh();
    m_linkedFetchOn = true;
    if (m_cloud->isVisible()) {
        const int kind = property("cloud_show_type").toInt();
        for (int i = 0; i < m_cloud->wordCount(); ++i) {
            m_controller->loadLinked(m_cloud->dataAt(i));
            m_cloud->setText(i, cloudText(m_controller->itemAt(m_cloud->dataAt(i)), kind));
        }
        m_cloud->update();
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
    if (krecordId == m_controller->currentItem()._id && isOffline())
        LearnOfflineTip::offer(this, LearnOfflineTip::NoSound);
}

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
    const QString page = pref->isJapaneseEdition() ? QStringLiteral("/ja/software") : QStringLiteral("/software");
    QDesktopServices::openUrl(QUrl(pref->productSiteUrl() + page));
}

void LearnSheet::onSplitterMoved()
{
}

void LearnSheet::resizeEvent(QResizeEvent* event)
{
    VokSheet::resizeEvent(event);
    if (m_currentCard)
        m_currentCard->createImagePanel(m_questionScroller->size());
}
