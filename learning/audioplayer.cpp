/*
 * Plays the recorded sound of one krecord, with a play button, seek slider, time label and loop
 * button. setKrecord() stops the old sound, then loads the new one or asks the downloader for it,
 * whose signals lead back to loading or to the missing-sound tip. The media player comes from a
 * shared manager, and a property on it records whose sound it holds. Its signals drive the label
 * and the button. m_playing is what the button shows, and it stays set between two rounds of a
 * looped sound.
 */
#include "audioplayer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "downloader.h"
#include "mediaobjectmanager.h"
#include "speaker.h"
#include "vokcontent.h"
#include "vokkbases.h"
#include "vokseekslider.h"

namespace {
// Pause before a looped sound starts again: a word of a kind-0 kbase is
// heard twice with a breath between; longer recordings follow at once.
constexpr int WordRepeatDelay = 2000;
constexpr int RecordingRepeatDelay = 10;

// Set on the media player to the id of the krecord whose sound it holds; empty when it holds none.
const char* const KrecordIdProperty = "krecordId";
} // namespace

// The order matters: the slider needs the media player, and connectSources() needs the buttons.
AudioPlayer::AudioPlayer(bool manualStart, QWidget* parent)
    : QFrame(parent)
    , m_manualStart(manualStart)
{
    m_media = MediaObjectManager::instance()->acquire();
    buildWidgets();
    connectSources();
    m_timeLabel->setText(Vok::formatTime(0));
    updatePlayButton();
    onLoopChanged(false);
}

AudioPlayer::~AudioPlayer()
{
    // The player was acquired from the manager, so it is handed back and not deleted here.
    MediaObjectManager::instance()->release(m_media);
}

void AudioPlayer::buildWidgets()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_headerFrame = new QFrame(this);
    m_headerFrame->setObjectName(QStringLiteral("audioPlayerHeaderFrame"));
    layout->addWidget(m_headerFrame);

    m_playButton = new QToolButton(m_headerFrame);
    m_playButton->setObjectName(QStringLiteral("audio_player_play"));
    m_playButton->setCheckable(true);
    m_playButton->setFocusPolicy(Qt::NoFocus);
    m_tipLabel = new QLabel(tr("voice file not exists."), m_headerFrame);
    m_tipLabel->setObjectName(QStringLiteral("playTipLbl"));
    m_tipLabel->setAlignment(Qt::AlignCenter);
    m_tipLabel->hide();
    m_loopButton = new QToolButton(m_headerFrame);
    m_loopButton->setObjectName(QStringLiteral("audio_loop"));
    m_loopButton->setCheckable(true);
    m_loopButton->setFocusPolicy(Qt::NoFocus);
    m_timeLabel = new QLabel(m_headerFrame);
    m_timeLabel->setObjectName(QStringLiteral("playTimeLbl"));
    m_seekSlider = new VokSeekSlider(m_headerFrame);
    m_seekSlider->setPlayer(m_media);

    auto* header = new QHBoxLayout(m_headerFrame);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    header->addWidget(m_playButton, 0);
    // The tip and the slider have the same stretch because they take turns in one place, see
    // showSoundMissing().
    header->addWidget(m_tipLabel, 100);
    header->addWidget(m_seekSlider, 100);
    header->addWidget(m_timeLabel, 0);
    header->addWidget(m_loopButton, 0);
}

void AudioPlayer::connectSources()
{
    // clicked is emitted for the user's clicks but not for setChecked(), so updating a button from
    // code does not run these slots again.
    connect(m_playButton, &QToolButton::clicked, this, &AudioPlayer::onPlayItem);
    connect(m_loopButton, &QToolButton::clicked, this, &AudioPlayer::onLoop);
    if (m_media) {
        connect(m_media, &VokSoundPlayer::totalTimeChanged, this, &AudioPlayer::onDurationChanged);
        connect(m_media, &VokSoundPlayer::tick, this, &AudioPlayer::onTick);
        connect(m_media, &VokSoundPlayer::finished, this, &AudioPlayer::onFinished);
        connect(m_media, &VokSoundPlayer::stateChanged, this, &AudioPlayer::onStateChanged);
    }
    Downloader* downloader = Downloader::instance();
    connect(downloader, &Downloader::downLoadFininshed, this, &AudioPlayer::soundSourceArrived);
    // soundSourceError is also a signal without arguments; the overload picks the slot that takes
    // the krecord id.
    connect(downloader, &Downloader::downLoadError, this,
            qOverload<const QString&>(&AudioPlayer::soundSourceError));
}

QString AudioPlayer::loopKey() const
{
    // The loop choice is kept per user: for the id 42 the key is "42/audio_play_loop".
    return QStringLiteral("%1/audio_play_loop").arg(AppPref::instance()->currentUserId());
}

bool AudioPlayer::ownsSource() const
{
    return m_media && !m_krecord._id.isEmpty() && m_media->property(KrecordIdProperty).toString() == m_krecord._id;
}

void AudioPlayer::updatePlayButton()
{
    // A click has already toggled the checkable button; this sets it back to m_playing when
    // nothing could be played.
    m_playButton->setChecked(m_playing);
    m_playButton->setToolTip(m_playing ? QCoreApplication::translate("PlaySheet", "Pause")
                                       : QCoreApplication::translate("VokKrecordView", "Play"));
}

void AudioPlayer::onLoopChanged(bool on)
{
    // Changes only the button; onLoop() is what saves the choice.
    m_loopButton->setChecked(on);
    m_loopButton->setToolTip(on ? tr("Cancel loop") : tr("loop"));
}

void AudioPlayer::showSoundMissing(bool missing)
{
    m_tipLabel->setVisible(missing);
    m_seekSlider->setVisible(!missing);
}

void AudioPlayer::setKrecord(const VokKrecord& krecord)
{
    if (m_media)
        m_media->stop();
    m_playing = false;
    m_krecord = krecord;
    m_totalTime = 0;
    showSoundMissing(false);
    // A repeat still waiting for the previous krecord would otherwise start the new sound.
    if (m_repeatTimer)
        m_repeatTimer->stop();
    if (!Speaker::instance()->canPlay(krecord)) {
        if (m_media) {
            m_media->clearSource();
            // With the id empty, the play button does nothing and ownsSource() is false until a
            // sound is loaded.
            m_media->setProperty(KrecordIdProperty, QString());
        }
        m_timeLabel->setText(Vok::formatTime(0));
        updatePlayButton();
        // canPlay() has just looked for the file in the pack folders.
        Downloader::instance()->downLoadMissingVoice(krecord);
    } else {
        loadSound();
    }
    onLoopChanged(AppPref::instance()->value(loopKey(), false).toBool());
}

void AudioPlayer::loadSound()
{
    if (!m_media)
        return;
    Speaker* speaker = Speaker::instance();
    bool loaded = false;
    // A voice file of its own wins; only without one is the krecord's slice, given by position and
    // length, taken from the kbase voice.
    const QString local = speaker->localVoiceFile(m_krecord);
    int pos = 0;
    int len = 0;
    if (!local.isEmpty()) {
        m_media->setSource(local);
        loaded = true;
    } else if (speaker->kbaseVoice(m_krecord, pos, len)) {
        loaded = speaker->playVoiceSlice(m_krecord.kbiid, pos, len, m_media);
    }
    // Marked only after loading, so a slice that failed to load leaves the id empty.
    m_media->setProperty(KrecordIdProperty, loaded ? m_krecord._id : QString());
    if (loaded && !m_manualStart)
        m_media->play();
}

void AudioPlayer::onPlayItem()
{
    if (m_playing) {
        m_playing = false;
        if (m_media)
            m_media->pause();
    } else if (m_media && !m_media->property(KrecordIdProperty).toString().isEmpty()) {
        m_playing = true;
        m_media->play();
    }
    updatePlayButton();
}

void AudioPlayer::onDurationChanged(qint64 msecs)
{
    // Ignores a length that arrives while the player is marked for another krecord or for none.
    if (!ownsSource())
        return;
    m_totalTime = msecs;
    m_timeLabel->setText(Vok::formatTime(msecs));
    // A player that starts by itself shows as playing once the length is known, without waiting
    // for the state change.
    if (!m_playing && !m_manualStart) {
        m_playing = true;
        updatePlayButton();
    }
}

void AudioPlayer::onTick(qint64 msecs)
{
    if (!isVisible() || !m_media)
        return;
    if (m_totalTime == 0)
        m_totalTime = qMax<qint64>(0, m_media->totalTime());
    // The label counts down: with a total of 65000 ms and a tick at 5000 it shows 60000 ms. A tick
    // beyond the total gives 0.
    m_timeLabel->setText(Vok::formatTime(qMax<qint64>(0, m_totalTime - msecs)));
}

void AudioPlayer::onStateChanged(VokSoundPlayer::State newState, VokSoundPlayer::State oldState)
{
    if (newState == VokSoundPlayer::PlayingState) {
        if (!m_playing) {
            m_playing = true;
            updatePlayButton();
        }
        return;
    }
    // Only leaving the playing state matters here; a change such as paused to stopped keeps the
    // button as it is.
    if (oldState != VokSoundPlayer::PlayingState)
        return;
    // A looped sound that ended still counts as playing until it repeats.
    const bool stillPlaying = newState != VokSoundPlayer::PausedState && m_loopButton->isChecked();
    if (!stillPlaying && m_playing) {
        m_playing = false;
        updatePlayButton();
    }
}

void AudioPlayer::onFinished()
{
    if (!ownsSource()) {
        qDebug() << "my id:" << m_krecord._id;
        qDebug() << "media object id:" << (m_media ? m_media->property(KrecordIdProperty).toString() : QString());
        return;
    }
    m_timeLabel->setText(Vok::formatTime(m_totalTime));
    // Stopped and rewound so that the next play(), by button or repeat timer, starts at the
    // beginning.
    m_media->stop();
    m_media->seek(0);
    if (!m_loopButton->isChecked()) {
        m_playing = false;
        updatePlayButton();
        return;
    }
    // Paused in the meantime: the loop is still on, but no repeat is scheduled.
    if (!m_playing)
        return;
    if (!m_repeatTimer) {
        m_repeatTimer = new QTimer(this);
        m_repeatTimer->setObjectName(QStringLiteral("audioRepeatTimer"));
        m_repeatTimer->setSingleShot(true);
        connect(m_repeatTimer, &QTimer::timeout, this, &AudioPlayer::play);
    }
    // Kind 0 waits 2000 ms before the repeat, any other kind 10 ms.
    const bool word = VokKbases::instance()->kbaseKind(m_krecord.kbiid) == 0;
    m_repeatTimer->setInterval(word ? WordRepeatDelay : RecordingRepeatDelay);
    m_repeatTimer->start();
}

void AudioPlayer::play()
{
    // Asked again when the timer fires, since a pause or a switched-off loop may have come during
    // the wait.
    if (m_playing && m_loopButton->isChecked() && m_media)
        m_media->play();
}

void AudioPlayer::onLoop()
{
    const bool on = m_loopButton->isChecked();
    m_loopButton->setToolTip(on ? tr("Cancel loop") : tr("loop"));
    AppPref::instance()->setValue(loopKey(), on);
    // Only a player that starts by itself announces the change through the shared manager.
    if (!m_manualStart)
        emit MediaObjectManager::instance()->loopChanged(on);
}

void AudioPlayer::pause()
{
    if (m_media && m_media->state() == VokSoundPlayer::PlayingState)
        m_media->pause();
    m_playing = false;
    // The button follows at once; a pause of a sound that already ended
    // brings no state change that would update it.
    updatePlayButton();
    // Without this, a looped sound between two rounds would keep its repeat pending after the
    // pause.
    if (m_repeatTimer)
        m_repeatTimer->stop();
}

void AudioPlayer::soundSourceArrived(const QString& krecordId, int index, bool ok)
{
    // Pictures of the same krecord are no sound.
    if (krecordId.isEmpty() || krecordId != m_krecord._id || index >= 0)
        return;
    // A sound that arrived brings the slider back and is loaded, which also plays it unless the
    // start is manual.
    showSoundMissing(!ok);
    if (ok)
        loadSound();
    else
        emit soundSourceError();
}

void AudioPlayer::soundSourceError(const QString& krecordId)
{
    // Errors of other krecords are dropped; an empty id would otherwise match a player that has no
    // krecord yet.
    if (krecordId.isEmpty() || krecordId != m_krecord._id)
        return;
    showSoundMissing(true);
    emit soundSourceError();
}
