/*
 * Plays a list of study items card by card: shows an item in a web view, speaks it and moves on.
 * startPlay hands the list to the controller; goTo picks an item, showItem renders it and playItem
 * speaks it, at once or when the page asks. An item is over when both its speech and its page
 * animation are done; scheduleNext then starts the timer that leads back to goTo. m_playing,
 * m_voiceState and m_speechState carry the progress between these callbacks. setActive comes
 * before play, since it resets that state and loads the user's settings.
 */
#include "playsheet.h"

#include <climits>

#include <QChildEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "cardskin.h"
#include "downloader.h"
#include "imageframe.h"
#include "playcardtemplate.h"
#include "speaker.h"
#include "studyoptionsheet.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokbooks.h"
#include "vokclock.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokmediahelpers.h"
#include "vokpainting.h"
#include "vokplaycontroller.h"
#include "vokpref.h"
#include "vokrandom.h"
#include "vokutils.h"
#include "vokvolumecontrol.h"
#include "vokwidgetutils.h"
#include "webviewcontainer.h"

namespace {
const char* const TemplateFile = "play_content.html";
// Indexed by the order mode. The entries are just marked for translation here; onOrder translates
// them with tr when it shows the tip, while the untranslated name serves as the button's style
// property.
const char* const OrderNames[] = {QT_TRANSLATE_NOOP("PlaySheet", "auto_order"),
                                  QT_TRANSLATE_NOOP("PlaySheet", "random_order"),
                                  QT_TRANSLATE_NOOP("PlaySheet", "reverse_order")};
// Must match the number of names in OrderNames, which is indexed with modes below this bound.
constexpr int OrderModes = 3;
constexpr int DefaultInterval = 2;
// Extra seconds after an item without its sound: a text kbase's item gets
// one more to be read.
constexpr int MissingSoundExtra = 1;
constexpr int MissingSoundExtraText = 2;
constexpr int TextKbaseKind = 1;
constexpr int WordKbaseKind = 0;
// Percent shown at least for a list that is not empty, so that the bar is visible from the first
// item of a long list.
constexpr int MinimumProgress = 2;
constexpr double StartOpacity = 0.5;
} // namespace

PlaySheet::PlaySheet(QWidget* parent)
    : VokSheet(parent)
    , m_controller(VokPlayController::instance())
{
    setProperty("play_finished", false);
    setProperty("canPlayNext", false);
    setToolbarVisible(false);

    // The timers are children of the sheet and go with it. Just the idle check repeats; the others
    // are single-shot and are started again for each wait.
    auto makeTimer = [this](int msecs, bool singleShot) {
        auto* timer = new QTimer(this);
        timer->setInterval(msecs);
        timer->setSingleShot(singleShot);
        return timer;
    };
    m_nextTimer = makeTimer(ZeroIntervalMs, true);
    m_linkRetryTimer = makeTimer(RetryMs, true);
    m_soundWaitTimer = makeTimer(RetryMs, true);
    m_tipTimer = makeTimer(TipMs, true);
    m_idleTimer = makeTimer(IdleCheckMs, false);
    m_showViewTimer = makeTimer(ShowViewDelayMs, true);
    // Must run before the connections below, which use the tip label, the volume control and the
    // web container made there.
    setupUi();

    connect(m_nextTimer, &QTimer::timeout, this, [this] {
        // Fired while paused: the move waits for the next play.
        if (!m_playing)
            setProperty("canPlayNext", true);
        else
            onToNextItem();
    });
    connect(m_linkRetryTimer, &QTimer::timeout, this, &PlaySheet::playItem);
    connect(m_soundWaitTimer, &QTimer::timeout, this, &PlaySheet::playItem);
    connect(m_tipTimer, &QTimer::timeout, m_tipLabel, &QLabel::hide);
    connect(m_idleTimer, &QTimer::timeout, this, &PlaySheet::onIdleCheck);
    connect(m_showViewTimer, &QTimer::timeout, this, [this] { m_container->webView()->show(); });

    Speaker* speaker = Speaker::instance();
    connect(speaker, &Speaker::speakFinished, this, &PlaySheet::onPlayEnded);
    connect(speaker, &Speaker::beginSpeak, m_tipLabel, &QLabel::hide);
    if (VokSoundPlayer* player = speaker->player()) {
        // Without a sound player the volume control stays unconnected; onVolumeSliderMoved checks
        // for that.
        m_volume->setPlayer(player);
        connect(player, &VokSoundPlayer::mutedChanged, this, &PlaySheet::onMuteChanged);
    }
    connect(m_container, &WebViewContainer::signalScheme, this, &PlaySheet::onSchemeChanged);
    // The rest of a long list comes while the first items play.
    connect(m_controller, &VokPlayController::idsChanged, this, [this] {
        updateProgress();
        updateButtons();
    });
    // The cast picks the start overload with five arguments; there is another that takes just a
    // position.
    connect(StudyOptionSheet::instance(), &StudyOptionSheet::play, this,
            static_cast<void (PlaySheet::*)(int, const QString&, int, int, int)>(&PlaySheet::start));
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged, this, &PlaySheet::updatePlayIcon);
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged, this, &PlaySheet::updateStepIcons);
    // The signals above tell of later skin changes only, so the first icons are set by hand.
    updatePlayIcon();
    updateStepIcons();
    Vok::disableButtonFocus(this);
}

PlaySheet::~PlaySheet()
{
    // A sheet destroyed while active still counts as a user of the controller and gives that count
    // back here.
    if (m_active)
        m_controller->changePending(-1);
}

// ---- Construction ----

QToolButton* PlaySheet::makeButton(QWidget* parent, const char* name, const QString& tip, const QString& key)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // With a key the tip reads like "Play;  hotKey: space", the same form updateButtons builds
    // when it changes the play button's tip.
    button->setToolTip(key.isEmpty() ? tip : tip + QStringLiteral(";  ") + key);
    return button;
}

void PlaySheet::setupUi()
{
    QFrame* sheetFrame = Vok::namedFrame(this, "playerSheetFrame");
    auto* sheetLayout = new QVBoxLayout(sheetFrame);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    m_webFrame = Vok::namedFrame(sheetFrame, "webViewFrame");
    auto* webLayout = new QVBoxLayout(m_webFrame);
    webLayout->setContentsMargins(0, 0, 0, 0);
    m_container = new WebViewContainer(m_webFrame);
    m_container->setBackgroundColor(QLatin1String(PlayCardTemplate::Background));
    // The view is hidden while the next card loads: what shows through is
    // the card's colour, not the light page.
    m_webFrame->setStyleSheet(
        QStringLiteral("QFrame#webViewFrame { background: %1; }").arg(QLatin1String(PlayCardTemplate::Background)));
    webLayout->addWidget(m_container);
    sheetLayout->addWidget(m_webFrame, 1);
    // The web frame is watched for its resizes, which move the overlays; the container below is
    // watched for mouse moves, which bring the controls back.
    m_webFrame->installEventFilter(this);
    m_container->installEventFilter(this);
    // The engine draws the card in a child widget of the view, made when
    // the first page loads and made again when the engine replaces it; the
    // mouse moves over the card reach that child, not the view, so every
    // widget child the view gets is watched as well.
    m_cardView = m_container->webView();
    m_cardView->installEventFilter(this);
    for (QWidget* child : m_cardView->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);

    // The controls lie over the bottom of the card, so hiding them does not
    // resize (and so restart) the card.
    m_playerFrame = Vok::namedFrame(sheetFrame, "playerFrame");
    m_playerFrame->setMouseTracking(true);
    m_playerFrame->installEventFilter(this);
    auto* playerLayout = new QHBoxLayout(m_playerFrame);
    playerLayout->setContentsMargins(12, 6, 12, 6);
    playerLayout->setSpacing(8);
    m_controlFrame = Vok::namedFrame(m_playerFrame, "controlFrame");
    auto* controls = new QHBoxLayout(m_controlFrame);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    m_volume = new VokVolumeControl(m_controlFrame);
    m_volume->setObjectName(QStringLiteral("volumeSlider"));
    connect(m_volume->slider(), &QSlider::sliderMoved, this, &PlaySheet::onVolumeSliderMoved);
    controls->addWidget(m_volume);
    m_first = makeButton(m_controlFrame, "player_first", tr("first record"), tr("hotKey: Ctrl + Home"));
    m_first->setShortcut(QKeySequence(QStringLiteral("Ctrl+Home")));
    m_previous = makeButton(m_controlFrame, "player_prev", tr("previous record"), tr("hotKey: Key_Left"));
    m_previous->setShortcut(QKeySequence(Qt::Key_Left));
    // Has no shortcut of its own: the space key goes through slotHotKeyAction, which also takes
    // care of hidden controls.
    m_play = makeButton(m_controlFrame, "player_play", tr("Play"), tr("hotKey: space"));
    m_play->setCheckable(true);
    m_next = makeButton(m_controlFrame, "player_next", tr("next record"), tr("hotKey: Key_Right"));
    m_next->setShortcut(QKeySequence(Qt::Key_Right));
    m_last = makeButton(m_controlFrame, "player_last", tr("last record"), tr("hotKey: Ctrl + End"));
    m_last->setShortcut(QKeySequence(QStringLiteral("Ctrl+End")));
    for (QToolButton* button : {m_first, m_previous, m_play, m_next, m_last})
        controls->addWidget(button);
    m_progressLabel = Vok::namedLabel(m_controlFrame, "progressLbl");
    m_progressBar = new QProgressBar(m_controlFrame);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    controls->addWidget(m_progressLabel);
    controls->addWidget(m_progressBar, 1);
    m_loop = makeButton(m_controlFrame, "loop", tr("loop"), QString());
    m_intervalButton = makeButton(m_controlFrame, "interval", tr("interval"), QString());
    m_orderButton = makeButton(m_controlFrame, "order", tr("play order"), QString());
    m_loop->setCheckable(true);
    m_intervalButton->setCheckable(true);
    m_orderButton->setCheckable(true);
    for (QToolButton* button : {m_loop, m_intervalButton, m_orderButton})
        controls->addWidget(button);
    playerLayout->addWidget(m_controlFrame, 1);
    m_closeButton = makeButton(m_playerFrame, "player_close", tr("close player"), QString());
    playerLayout->addWidget(m_closeButton);
    // One effect on the whole bar lets fade change the controls and the close button together. An
    // effect belongs to the widget it is set on.
    m_opacity = new QGraphicsOpacityEffect(m_playerFrame);
    m_opacity->setOpacity(StartOpacity);
    m_playerFrame->setGraphicsEffect(m_opacity);

    m_tipsFrame = Vok::namedFrame(sheetFrame, "tipsFrame");
    auto* tipsLayout = new QHBoxLayout(m_tipsFrame);
    tipsLayout->setContentsMargins(0, 0, 0, 0);
    m_tipLabel = Vok::namedLabel(m_tipsFrame, "playTipLbl");
    m_tipLabel->setAlignment(Qt::AlignCenter);
    m_tipLabel->hide();
    // A pill as wide as its text, not a band across the card.
    tipsLayout->addStretch(1);
    tipsLayout->addWidget(m_tipLabel);
    tipsLayout->addStretch(1);
    // The frame spans the card's width, so without this it would take clicks and mouse moves meant
    // for the card under it.
    m_tipsFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    addCenterWidget(sheetFrame);

    connect(m_first, &QToolButton::clicked, this, &PlaySheet::onToFirstItem);
    connect(m_previous, &QToolButton::clicked, this, &PlaySheet::onToPreItem);
    connect(m_play, &QToolButton::clicked, this, &PlaySheet::onPlayItem);
    connect(m_next, &QToolButton::clicked, this, &PlaySheet::onToNextItem);
    connect(m_last, &QToolButton::clicked, this, &PlaySheet::onToLastItem);
    connect(m_loop, &QToolButton::clicked, this, &PlaySheet::onLoop);
    connect(m_intervalButton, &QToolButton::clicked, this, &PlaySheet::onInterval);
    connect(m_orderButton, &QToolButton::clicked, this, &PlaySheet::onOrder);
    connect(m_closeButton, &QToolButton::clicked, this, &PlaySheet::slotBackButtonClicked);
    // Bound to the sheet rather than to the play button, so that the key can also bring back
    // controls that have faded out.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    connect(space, &QShortcut::activated, this, &PlaySheet::slotHotKeyAction);
}

// ---- Settings ----

QString PlaySheet::loopKey()
{
    // The user's id leads the key, so each user of the program keeps a separate setting; the
    // interval and the order do the same.
    return AppPref::instance()->currentUserId() + QStringLiteral("/play_loop");
}

QString PlaySheet::intervalKey()
{
    return AppPref::instance()->currentUserId() + QStringLiteral("/play_interval");
}

QString PlaySheet::orderKey()
{
    return AppPref::instance()->currentUserId() + QStringLiteral("/play_order");
}

const QVector<int>& PlaySheet::intervalSteps()
{
    // Seconds to wait between items, in the order in which onInterval steps through them.
    static const QVector<int> steps{0, 1, 2, 5, 10};
    return steps;
}

bool PlaySheet::isPictureEdition()
{
    const VokPref* pref = Vok::settings();
    if (!pref)
        return false;
    // An empty key counts as no match, so a program with neither key set is not taken for the
    // picture edition.
    const QString key = pref->value(QStringLiteral("picture_edition_app_key")).toString();
    return !key.isEmpty() && key == pref->appKey();
}

void PlaySheet::loadSettings()
{
    AppPref* pref = AppPref::instance();
    const QSignalBlocker blockLoop(m_loop);
    m_loop->setChecked(pref->value(loopKey(), false).toBool());
    m_loop->setToolTip(m_loop->isChecked() ? tr("Cancel loop") : tr("loop"));
    bool ok = false;
    m_interval = pref->value(intervalKey(), DefaultInterval).toInt(&ok);
    // A stored value that is no number or not one of the steps falls back to the default: 3
    // becomes 2. onInterval looks the value up among the steps and could not move on from any
    // other.
    if (!ok || !intervalSteps().contains(m_interval))
        m_interval = DefaultInterval;
    m_intervalButton->setProperty("index", m_interval);
    restyle(m_intervalButton);
    m_orderMode = pref->value(orderKey(), 0).toInt();
    if (m_orderMode < 0 || m_orderMode >= OrderModes)
        m_orderMode = 0;
    m_orderButton->setProperty("order", QLatin1String(OrderNames[m_orderMode]));
    restyle(m_orderButton);
    // The controller learns the order here, within setActive, and so before startPlay gives it the
    // ids.
    m_controller->setOrder(m_orderMode);
}

void PlaySheet::restyle(QWidget* widget)
{
    // A style sheet rule that tests a property is evaluated when the widget is polished; changing
    // the property alone would leave the old look.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// ---- Starting and stopping ----

void PlaySheet::start(int mode, const QString& bookId, int kbiid, int level, int total)
{
    startPlay(mode, bookId, kbiid, level, total, QVector<int>(), 0);
}

void PlaySheet::startPlay(int mode, const QString& bookId, int kbiid, int level, int total, const QVector<int>& ids,
                          int startPosition, const VokListCursor& idsEnd)
{
    // Comes first because it clears the current item and the time of the last move. Otherwise goTo
    // could ignore the start position as already current or as a double click.
    setActive(true);
    m_controller->setItems(ids, idsEnd);
    m_controller->setTotal(total);
    m_controller->setSource(mode, bookId, kbiid, level);
    show();
    raise();
    // An empty list still gets a page: the template filled with an empty record, progress "0 / 0"
    // and the controls shown, so that the sheet can be closed.
    if (m_controller->count() == 0) {
        m_krecord = VokKrecord();
        m_container->loadTemplate(QLatin1String(TemplateFile));
        renderCard();
        updateProgress();
        updateButtons();
        m_controlFrame->show();
        return;
    }
    // The sheet is not playing yet, so goTo shows the item without speaking it; onPlayItem then
    // switches to playing and speaks it. Were m_playing set before, the item would be started
    // twice.
    goTo(startPosition, true);
    onPlayItem();
}

void PlaySheet::start(int position)
{
    // Plays the list the controller already holds from the given position; with an empty list the
    // sheet is just shown.
    setActive(true);
    show();
    raise();
    if (m_controller->count() > 0) {
        goTo(position, true);
        onPlayItem();
    }
}

void PlaySheet::closeSheet()
{
    // Made inactive before the sound stops, so that onPlayEnded ignores a report of ended speech
    // that the stop may bring.
    setActive(false);
    Vok::stopAllSound();
    userHide();
}

void PlaySheet::setActive(bool active)
{
    // The whole play state is reset on starting as well as on stopping, so a restart of an active
    // sheet does not inherit the item, tip or timers of the previous list.
    m_playing = false;
    m_current = -1;
    m_krecord = VokKrecord();
    m_lastBookId.clear();
    m_tipLabel->hide();
    Speaker* speaker = Speaker::instance();
    speaker->setWaitSpeakFinished(active);
    speaker->cancelSpeakForMe();
    // The page counts once as a user of the controller, however often it
    // is started.
    if (active != m_active)
        m_controller->changePending(active ? 1 : -1);
    m_active = active;
    if (active) {
        loadSettings();
        m_lastActivity = now();
        m_idleTimer->start();
    } else {
        setTitle(QString());
        m_idleTimer->stop();
        setProperty("play_finished", false);
    }
    // The picture edition manages without these controls; fade, the idle check and the mouse moves
    // leave them alone there too.
    if (!isPictureEdition()) {
        m_controlFrame->setVisible(active);
        m_closeButton->setVisible(active);
        if (active)
            m_opacity->setOpacity(1.0);
    }
    // Zero is a second that now() does not return in practice, so the first throttled move after a
    // start passes.
    m_lastMoveSecond = 0;
    m_voiceState = VoiceToSpeak;
    stopItemTimers();
}

void PlaySheet::stopItemTimers()
{
    m_nextTimer->stop();
    m_linkRetryTimer->stop();
    m_soundWaitTimer->stop();
    // Part of stopping the next-item timer: this property remembers that the timer fired during a
    // pause, and left set it would make the next play skip an item.
    setProperty("canPlayNext", false);
}

uint PlaySheet::now() const
{
    return uint(VokClock::instance()->utcNow().toSecsSinceEpoch());
}

// ---- Moving ----

void PlaySheet::goTo(int position, bool throttled)
{
    if (throttled) {
        // Whole clock seconds are compared, and just for throttled moves: first, last and the
        // starts of play. Next and previous are not held back, as the next-item timer uses
        // onToNextItem too.
        const uint second = now();
        // One move a second: a second press within it is a double click.
        if (hasItem() && second == m_lastMoveSecond)
            return;
        m_lastMoveSecond = second;
    }
    // A negative position comes from the last item of an empty list. The current position is
    // ignored as well, so whoever wants the same position shown anew must reset m_current first,
    // as onOrder does.
    if (position < 0 || position == m_current)
        return;
    // Past the ids read so far, the list may go on.
    m_controller->waitForIds(position + 1);
    if (position < m_controller->count()) {
        m_current = position;
        // A tip such as "Play finished." belongs to the place left behind.
        m_tipLabel->hide();
    } else if (!m_loop->isChecked()) {
        // The end of the list without loop: m_current stays on the last item, and play_finished
        // lets onPlayItem begin again from the first.
        m_playing = false;
        if (!m_controlFrame->isVisible())
            fade(true);
        showTip(tr("Play finished."), false);
        updateButtons();
        setProperty("play_finished", true);
        return;
    } else {
        // With loop the list wraps to its first item. In a list of one this shows and speaks the
        // same item again.
        m_current = 0;
    }
    showItem(m_controller->krecordAt(m_current, true));
    updateProgress();
    if (m_playing) {
        // By now m_krecord is the new item, so a late report for the previous one does not match
        // its id in onPlayEnded and cannot advance the list.
        Vok::stopAllSound();
        playItem();
    }
}

void PlaySheet::showItem(const VokKrecord& item)
{
    // Every move leaves the previous item's waits behind: its next-item,
    // sound and linked-content timers would otherwise move on from, or
    // speak, the item that comes now.
    stopItemTimers();
    if (item.bkid != m_lastBookId) {
        m_lastBookId = item.bkid;
        setTitle(VokBooks::instance()->bookById(item.bkid).displayName());
    }
    // Hidden until the show timer fires, so that the frame's dark background is seen instead of a
    // half-loaded page.
    m_container->webView()->hide();
    m_container->loadTemplate(QLatin1String(TemplateFile));
    m_showViewTimer->start();
    m_krecord = item;
    // Fills the sheet's own copy: the notes from the dictionary are for the card and are not
    // written back here.
    if (m_krecord.notes1.isEmpty()) {
        const QString text = VokKrecords::instance()->dictionaryNotes(m_krecord);
        if (!text.isEmpty())
            m_krecord.notes1 = text;
    }
    renderCard();
    // Word and media items may be spoken at once. Others wait until the page sends its speak
    // scheme, which sets m_maySpeak in onBeginSpeak.
    m_maySpeak = VokKbases::instance()->kbaseKind(item.kbiid) == WordKbaseKind
                 || VokKrecords::instance()->cardType(item) == PlayCardTemplate::MediaType;
    // Both halves that scheduleNext waits for start open again. Left over from the previous item,
    // they would end this one early.
    m_speechState = SpeechPending;
    m_animationDone = false;
    updateButtons();
}

void PlaySheet::renderCard()
{
    // The template text stays with the container, so placeOverlays can render the same item again
    // for a new size without loading it.
    const QString text = m_container->templateText();
    const QSize view = m_container->size();
    if (isPictureEdition()) {
        // The comma-separated parts of notes1 are counted to choose a numbered picture: "a,,b"
        // counts as two because empty parts are dropped, while a single part or none gives picture
        // 1.
        const QStringList parts = m_krecord.notes1.split(QLatin1Char(','), Qt::SkipEmptyParts);
        const int number = parts.size() > 1 ? VokRandom::bounded(parts.size()) + 1 : 1;
        const QString path = ImageFrame::imagePath(m_krecord.bkid, m_krecord._id, number, 1);
        m_html = PlayCardTemplate::fillPicture(text, m_krecord, path, QImageReader(path).size(), view);
    } else {
        m_html = PlayCardTemplate::fill(text, m_krecord, VokKrecords::instance()->cardType(m_krecord), view);
    }
    m_container->setHtml(m_html, QUrl());
}

void PlaySheet::onToNextItem()
{
    // Set before goTo, which calls playItem while playing; with the previous item's state the
    // checks for linked content and sound would be skipped.
    m_voiceState = VoiceToSpeak;
    goTo(m_current + 1, false);
}

void PlaySheet::onToPreItem()
{
    m_voiceState = VoiceToSpeak;
    // Wraps whether or not loop is on. Without loop updateButtons disables the button, and its
    // shortcut with it, on the first item.
    if (m_current == 0)
        goToLast();
    else
        goTo(m_current - 1, false);
}

void PlaySheet::onToFirstItem()
{
    m_voiceState = VoiceToSpeak;
    goTo(0, true);
}

void PlaySheet::onToLastItem()
{
    m_voiceState = VoiceToSpeak;
    goToLast();
}

void PlaySheet::goToLast()
{
    // The last position is known once all ids are read, so the wait comes before count().
    m_controller->waitForIds(INT_MAX);
    goTo(m_controller->count() - 1, true);
}

void PlaySheet::onPlayItem()
{
    if (m_playing) {
        // Cleared before the sound stops, so that a report of the stopped speech does not schedule
        // the next item.
        m_playing = false;
        Speaker::instance()->clearWaiting();
        Vok::stopAllSound();
    } else {
        const int total = m_controller->count();
        // Play after the end starts over. m_playing is still false here, so goTo just shows the
        // first item and playItem below speaks it.
        if (property("play_finished").toBool() && m_current == total - 1) {
            goTo(0, true);
            setProperty("play_finished", false);
        } else if (!hasItem()) {
            goTo(0, true);
        }
        m_playing = true;
        // The next-item timer fired during the pause, so the current item is over and play goes on
        // with the next. Otherwise the current item is spoken again from its beginning.
        if (property("canPlayNext").toBool())
            onToNextItem();
        else
            playItem();
        setProperty("canPlayNext", false);
    }
    updateButtons();
}

void PlaySheet::slotHotKeyAction()
{
    if (!isVisible())
        return;
    onPlayItem();
    // A pause by key brings hidden controls back; in the other cases the key counts as activity
    // and delays their fading.
    if (!m_playing && !m_controlFrame->isVisible())
        fade(true);
    else
        touchActivity();
}

// ---- Speaking ----

void PlaySheet::playItem()
{
    // A picture card has no speech, so that half counts as done and the end of the page's
    // animation alone moves on.
    if (isPictureEdition()) {
        m_speechState = SpeechDone;
        return;
    }
    if (!hasItem() || !m_maySpeak)
        return;
    // Each wait happens once per item. An item that lacks linked content and sound goes from
    // VoiceToSpeak to VoiceWaitLink, then to VoiceWaitSound, and on the third call to VoiceIdle,
    // where it is spoken whatever has arrived. So missing content delays the list but does not
    // stop it.
    if (m_voiceState == VoiceToSpeak && m_krecord.needsLinkedContent()) {
        m_voiceState = VoiceWaitLink;
        m_linkRetryTimer->start();
        return;
    }
    if (m_voiceState == VoiceToSpeak || m_voiceState == VoiceWaitLink) {
        if (!Speaker::instance()->canPlay(m_krecord)) {
            m_voiceState = VoiceWaitSound;
            // The connection can outlast the item that made it; the flag keeps a second one from
            // being added, which would call onVoiceArrived twice.
            if (!m_downloaderConnected) {
                connect(Downloader::instance(), &Downloader::downLoadFininshed, this, &PlaySheet::onVoiceArrived);
                m_downloaderConnected = true;
            }
            Downloader::instance()->downLoadAudioFileForKrecord(m_krecord, false);
            // Bounds the wait: playItem runs again when this fires, or earlier when onVoiceArrived
            // sees the download finish.
            m_soundWaitTimer->start();
            // The next item is fetched ahead in both cases, while this one waits for its sound or
            // is about to be spoken.
            m_controller->prefetchNext();
            return;
        }
        m_controller->prefetchNext();
    }
    // In this state a further call goes straight to the speaker, which is how a resume or a
    // request from the page repeats the item.
    m_voiceState = VoiceIdle;
    Speaker::instance()->speakForMe(m_krecord, SpeakTag);
}

void PlaySheet::onVoiceArrived(const QString& krecordId)
{
    // Downloads of other items, prefetched ones among them, report here too; the connection stays
    // until the current item's id comes.
    if (krecordId != m_krecord._id)
        return;
    disconnect(Downloader::instance(), &Downloader::downLoadFininshed, this, &PlaySheet::onVoiceArrived);
    m_downloaderConnected = false;
    if (m_voiceState == VoiceWaitSound) {
        m_soundWaitTimer->stop();
        playItem();
    }
}

void PlaySheet::onDataArrived()
{
    if (!m_active || !hasItem() || !m_krecord.needsLinkedContent())
        return;
    // Reads the record anew and shows it with its content. showItem also stops the link retry
    // timer, so playItem must be called here for an item that was waiting on it.
    showItem(m_controller->krecordAt(m_current, true));
    if (m_playing && m_voiceState == VoiceWaitLink)
        playItem();
}

void PlaySheet::onPlayEnded(const QString& krecordId, bool ok)
{
    if (!m_active)
        return;
    if (!ok)
        showTip(tr("voice file not exists in local machine."), true);
    // Speech of another item, or speech that ends during a pause, does not count towards moving
    // on.
    if (m_playing && krecordId == m_krecord._id) {
        m_speechState = ok ? SpeechDone : SpeechMissing;
        scheduleNext();
    }
}

void PlaySheet::onSchemeChanged(const QString& text)
{
    // Must be tested before the prefix below, which this text also begins with; otherwise the
    // automatic request would speak during a pause or repeat an item already spoken.
    if (text == QLatin1String("_speak_scheme_auto")) {
        // The card is up: an item that waited for it is spoken now, once.
        if (m_playing && !m_maySpeak)
            onBeginSpeak();
    } else if (text.startsWith(QLatin1String("_speak_scheme"))) {
        // The other speak schemes speak the item whether or not the list is playing.
        onBeginSpeak();
    } else if (text.startsWith(QLatin1String("_animation_end_scheme"))) {
        onJSAnimationFinished();
    }
}

void PlaySheet::onBeginSpeak()
{
    m_maySpeak = true;
    playItem();
}

void PlaySheet::onJSAnimationFinished()
{
    m_animationDone = true;
    scheduleNext();
}

void PlaySheet::scheduleNext()
{
    // Called from both sides, speech and animation; whichever comes second passes here and starts
    // the timer.
    if (m_speechState == SpeechPending || !m_animationDone)
        return;
    int delay = m_interval;
    // With an interval of 2, an item without sound waits 3 seconds, or 4 in a text kbase.
    if (m_speechState == SpeechMissing) {
        delay += VokKbases::instance()->kbaseKind(m_krecord.kbiid) == TextKbaseKind ? MissingSoundExtraText
                                                                                      : MissingSoundExtra;
    }
    // This may start during a pause as well; the timer's handler then sets canPlayNext instead of
    // moving.
    m_nextTimer->start(delay == 0 ? ZeroIntervalMs : delay * 1000);
}

// ---- Buttons, progress, tips ----

void PlaySheet::updateButtons()
{
    const int total = m_controller->count();
    const bool items = hasItem() && total > 0;
    // A list of one has nowhere to wrap to, so loop leaves its next and previous buttons disabled.
    const bool wraps = m_loop->isChecked() && total >= 2;
    m_first->setEnabled(items && m_current != 0);
    m_previous->setEnabled(items && (m_current != 0 || wraps));
    m_play->setEnabled(items);
    m_next->setEnabled(items && (m_current != total - 1 || wraps));
    m_last->setEnabled(items && m_current != total - 1);
    // The click has already toggled the button, so it is set to the real state. setChecked does
    // not emit clicked and cannot call onPlayItem again.
    m_play->setChecked(m_playing);
    m_play->setToolTip((m_playing ? tr("Pause") : tr("Play")) + QStringLiteral(";  ") + tr("hotKey: space"));
    updatePlayIcon();
}

QString PlaySheet::playIconName(bool playing)
{
    return playing ? QStringLiteral("audio_pause.png") : QStringLiteral("item_play.png");
}

void PlaySheet::updatePlayIcon()
{
    // Set here, not by a style rule on the checked state: a rule's icon is
    // taken once when the button is polished and would not follow play and
    // pause.
    m_play->setIcon(CardSkin::icon(playIconName(m_playing)));
}

void PlaySheet::updateStepIcons()
{
    const std::pair<QToolButton*, const char*> steps[] = {
        {m_first, "player_first.png"}, {m_previous, "player_prev.png"}, {m_next, "player_next.png"},
        {m_last, "player_last.png"}};
    for (const auto& step : steps)
        step.first->setIcon(CardSkin::withFaintDisabled(CardSkin::icon(QLatin1String(step.second))));
}

void PlaySheet::updateProgress()
{
    const int total = m_controller->count();
    // Plain text: the colour is the skin's, readable on its control bar.
    m_progressLabel->setText(QStringLiteral("%1 / %2").arg(m_current + 1).arg(total));
    // Item 3 of 8 gives 37. Item 1 of 200 would round down to 0 and is raised to the minimum of 2;
    // an empty list shows 0.
    m_progressBar->setValue(total > 0 ? qMax(MinimumProgress, (m_current + 1) * 100 / total) : 0);
}

void PlaySheet::showTip(const QString& text, bool timed)
{
    m_tipLabel->setText(text);
    m_tipLabel->show();
    // Placed after the text is set, since its height is measured from it.
    placeTip();
    if (timed)
        m_tipTimer->start();
    else
        m_tipTimer->stop();
}

void PlaySheet::onLoop()
{
    const bool on = m_loop->isChecked();
    m_loop->setToolTip(on ? tr("Cancel loop") : tr("loop"));
    updateButtons();
    showTip(on ? tr("loop") : tr("No loop"), true);
    AppPref::instance()->setValue(loopKey(), on);
    touchActivity();
}

void PlaySheet::onInterval()
{
    const QVector<int>& steps = intervalSteps();
    const int at = steps.indexOf(m_interval);
    // Goes round the steps: 2 becomes 5, and 10 becomes 0.
    if (at >= 0)
        m_interval = steps.at((at + 1) % steps.size());
    // The click toggled the checked state by itself; here it is made to mean that there is an
    // interval.
    m_intervalButton->setChecked(m_interval != 0);
    m_intervalButton->setProperty("index", m_interval);
    restyle(m_intervalButton);
    AppPref::instance()->setValue(intervalKey(), m_interval);
    // An interval of 0 also ends a wait already running. Other values apply from the next item on.
    if (m_interval == 0 && m_playing && m_nextTimer->isActive()) {
        m_nextTimer->stop();
        onToNextItem();
    }
    showTip(tr("interval %1 second").arg(m_interval), true);
    touchActivity();
}

void PlaySheet::onOrder()
{
    const int mode = (m_orderMode + 1) % OrderModes;
    m_orderButton->setChecked(mode != 0);
    if (mode == m_controller->orderMode())
        return;
    m_orderMode = mode;
    m_orderButton->setProperty("order", QLatin1String(OrderNames[mode]));
    restyle(m_orderButton);
    AppPref::instance()->setValue(orderKey(), mode);
    m_controller->setOrder(mode);
    // Position 0 now means another item, but goTo would ignore it if 0 were current. The move is
    // not throttled, so a change of order right after another move still takes effect.
    m_current = -1;
    m_voiceState = VoiceToSpeak;
    goTo(0, false);
    showTip(tr(OrderNames[mode]), true);
    touchActivity();
}

// ---- Volume ----

void PlaySheet::onVolumeSliderMoved()
{
    // sliderMoved comes when the user drags the slider, not when the program sets its value, so
    // just a drag ends the mute.
    if (VokSoundPlayer* player = m_volume->player())
        player->setMuted(false);
}

void PlaySheet::onMuteChanged(bool muted)
{
    m_volume->setProperty("mute", muted);
    restyle(m_volume);
}

// ---- Fading controls ----

void PlaySheet::touchActivity()
{
    m_lastActivity = now();
}

void PlaySheet::onIdleCheck()
{
    // The controls fade while the list plays; during a pause they stay.
    if (isPictureEdition() || !m_playing || !m_controlFrame->isVisible())
        return;
    if (now() - m_lastActivity < uint(IdleSeconds))
        return;
    // A mouse resting on the controls sends no moves, yet the user may be about to click.
    if (m_controlFrame->underMouse() || m_closeButton->underMouse())
        return;
    fade(false);
}

void PlaySheet::fade(bool show)
{
    if (isPictureEdition())
        return;
    if (!m_fade) {
        m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
        m_fade->setDuration(FadeMs);
        connect(m_fade, &QPropertyAnimation::finished, this, &PlaySheet::onAnimationFinished);
    }
    // Stopping does not emit finished, so a fade-out cut short by a fade-in does not hide the
    // controls afterwards.
    m_fade->stop();
    // Tells onAnimationFinished which way the fade went, as both directions share one animation.
    m_playerFrame->setProperty("show_after_animation", show);
    // Shown before the opacity rises. On the way out they are hidden after it has reached 0, in
    // onAnimationFinished.
    if (show) {
        m_controlFrame->show();
        m_closeButton->show();
    }
    m_fade->setStartValue(show ? 0.0 : 1.0);
    m_fade->setEndValue(show ? 1.0 : 0.0);
    m_fade->start();
}

void PlaySheet::onAnimationFinished()
{
    if (m_playerFrame->property("show_after_animation").toBool()) {
        // The idle time counts from when the controls are fully visible, not from the start of the
        // fade.
        touchActivity();
    } else {
        m_controlFrame->hide();
        m_closeButton->hide();
    }
}

bool PlaySheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_webFrame && event->type() == QEvent::Resize)
        placeOverlays();
    // Not webView(): that makes the view, and making it adds a child here.
    QWidget* view = m_cardView;
    if (view && watched == view && event->type() == QEvent::ChildAdded) {
        // The child may still be under construction when this event comes, so just its QObject
        // side is used.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
    const bool over = watched == m_container || watched == m_playerFrame
                      || (view && (watched == view || (watched->isWidgetType() && watched->parent() == view)));
    if (over && event->type() == QEvent::MouseMove && !isPictureEdition()) {
        // Global, because the moves come from several widgets with their own coordinates.
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPos();
        // Small moves are ignored and do not update the last point, so a slow drift still adds up
        // to the threshold.
        if ((at - m_lastMousePoint).manhattanLength() >= MoveThreshold) {
            if (!m_controlFrame->isVisible())
                fade(true);
            m_lastMousePoint = at;
            touchActivity();
        }
    }
    // The events are only watched here; the card and the controls still get them.
    return VokSheet::eventFilter(watched, event);
}

void PlaySheet::leaveEvent(QEvent* event)
{
    if (m_playing && m_controlFrame->isVisible())
        fade(false);
    VokSheet::leaveEvent(event);
}

void PlaySheet::resizeEvent(QResizeEvent* event)
{
    VokSheet::resizeEvent(event);
    placeOverlays();
}

void PlaySheet::placeOverlays()
{
    // The controls and the tip lie over the bottom of the card; the bar
    // keeps the height of its controls while they are hidden.
    const QRect area = m_webFrame->geometry();
    const QMargins margins = m_playerFrame->layout()->contentsMargins();
    const int barHeight = qMax(m_controlFrame->sizeHint().height(), m_closeButton->sizeHint().height())
                          + margins.top() + margins.bottom();
    // QRect's bottom is its last row inside, hence the + 1: an area from 0 to 599 and a bar of 48
    // put the top at 552. Both frames share the sheet frame as parent, so the geometry needs no
    // mapping.
    m_playerFrame->setGeometry(area.left(), area.bottom() - barHeight + 1, area.width(), barHeight);
    m_playerFrame->raise();
    // Must follow the bar, whose top the tip is placed from.
    placeTip();
    // The view's size is written into the card's HTML, so a new size needs a new render.
    if (m_active)
        renderCard();
}

void PlaySheet::placeTip()
{
    // Measured with the tip's text: a frame placed while the tip was hidden
    // has no height to show it in.
    const QRect area = m_webFrame->geometry();
    const int tipHeight = qMax(m_tipsFrame->sizeHint().height(), m_tipLabel->sizeHint().height());
    // Leaves 12 pixels above the bar: with the bar at 552 and a tip 30 high the top is 510.
    const int top = m_playerFrame->geometry().top() - tipHeight - 12;
    m_tipsFrame->setGeometry(area.left(), top, area.width(), tipHeight);
    m_tipsFrame->raise();
}
