#include "vokphononplayer.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>
#include <phonon/AudioOutput>
#include <phonon/MediaObject>
#include <phonon/MediaSource>
#include <phonon/Path>

namespace {
constexpr int DefaultStartTimeout = 4000;
constexpr int TickInterval = 200;

VokSoundPlayer::State fromPhonon(Phonon::State state)
{
    switch (state) {
    case Phonon::LoadingState:
        return VokSoundPlayer::LoadingState;
    case Phonon::StoppedState:
        return VokSoundPlayer::StoppedState;
    case Phonon::PlayingState:
        return VokSoundPlayer::PlayingState;
    case Phonon::BufferingState:
        return VokSoundPlayer::BufferingState;
    case Phonon::PausedState:
        return VokSoundPlayer::PausedState;
    case Phonon::ErrorState:
        break;
    }
    return VokSoundPlayer::ErrorState;
}
} // namespace

VokPhononPlayer::VokPhononPlayer(QObject* parent)
    : VokSoundPlayer(parent)
    , m_media(new Phonon::MediaObject(this))
    , m_output(new Phonon::AudioOutput(Phonon::MusicCategory, this))
    , m_startTimeout(DefaultStartTimeout)
{
    Phonon::createPath(m_media, m_output);
    m_media->setTickInterval(TickInterval);
    m_startWatch.setSingleShot(true);
    connect(&m_startWatch, &QTimer::timeout, this, &VokPhononPlayer::onStartTimedOut);
    connect(m_media, &Phonon::MediaObject::stateChanged, this,
            [this](Phonon::State newState, Phonon::State oldState) { onMediaStateChanged(newState, oldState); });
    connect(m_media, &Phonon::MediaObject::finished, this, &VokPhononPlayer::finished);
    connect(m_media, &Phonon::MediaObject::tick, this, &VokPhononPlayer::tick);
    connect(m_media, &Phonon::MediaObject::totalTimeChanged, this, [this](qint64 msecs) {
        // The backend reports -1 when a source ends; that is no length.
        if (msecs >= 0)
            emit totalTimeChanged(msecs);
    });
}

VokPhononPlayer::~VokPhononPlayer()
{
    m_startWatch.stop();
    m_media->stop();
}

void VokPhononPlayer::resetError()
{
    m_startWatch.stop();
    m_failed = false;
    m_missing = false;
}

void VokPhononPlayer::setSource(const QString& file)
{
    resetError();
    m_missing = !QFileInfo(file).isFile();
    m_media->setCurrentSource(Phonon::MediaSource(QUrl::fromLocalFile(file)));
}

void VokPhononPlayer::setSourceData(const QByteArray& data)
{
    resetError();
    m_media->stop();
    m_media->setCurrentSource(Phonon::MediaSource());
    m_buffer.close();
    m_buffer.setData(data);
    m_buffer.open(QIODevice::ReadOnly);
    m_media->setCurrentSource(Phonon::MediaSource(&m_buffer));
}

void VokPhononPlayer::clearSource()
{
    resetError();
    m_media->stop();
    m_media->setCurrentSource(Phonon::MediaSource());
    m_buffer.close();
}

void VokPhononPlayer::play()
{
    if (m_failed)
        return;
    if (m_missing) {
        failLater();
        return;
    }
    m_media->play();
    if (m_media->state() != Phonon::PlayingState)
        m_startWatch.start(m_startTimeout);
}

void VokPhononPlayer::pause()
{
    m_startWatch.stop();
    m_media->pause();
}

void VokPhononPlayer::stop()
{
    m_startWatch.stop();
    m_media->stop();
}

void VokPhononPlayer::seek(qint64 msecs)
{
    m_media->seek(msecs);
}

VokSoundPlayer::State VokPhononPlayer::state() const
{
    return m_failed ? ErrorState : fromPhonon(m_media->state());
}

qint64 VokPhononPlayer::totalTime() const
{
    return m_media->totalTime();
}

qint64 VokPhononPlayer::currentTime() const
{
    return m_media->currentTime();
}

void VokPhononPlayer::onMediaStateChanged(int newState, int oldState)
{
    const State next = fromPhonon(static_cast<Phonon::State>(newState));
    if (next == PlayingState || next == ErrorState)
        m_startWatch.stop();
    if (m_failed)
        return;
    emit stateChanged(next, fromPhonon(static_cast<Phonon::State>(oldState)));
}

void VokPhononPlayer::failLater()
{
    // Reported from the event loop, as the backend would, so callers have
    // returned from play() first.
    m_startWatch.start(0);
}

void VokPhononPlayer::onStartTimedOut()
{
    if (m_failed)
        return;
    const State before = state();
    qWarning() << "VokPhononPlayer: the sound did not start:" << m_media->currentSource().url();
    m_media->stop();
    m_failed = true;
    emit stateChanged(ErrorState, before);
}

void VokPhononPlayer::setVolume(qreal volume)
{
    VokSoundPlayer::setVolume(volume);
    m_output->setVolume(VokSoundPlayer::volume());
}

void VokPhononPlayer::setMuted(bool muted)
{
    VokSoundPlayer::setMuted(muted);
    m_output->setMuted(muted);
}
