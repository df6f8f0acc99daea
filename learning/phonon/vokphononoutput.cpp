/*
 * Plays sound through one Phonon media object: the calls go straight to it, and its state, finish,
 * tick and length signals go back to the listener given at construction. The listener is called
 * through a plain pointer, so it must stay alive as long as the output.
 */
#include "vokphononoutput.h"

#include <QUrl>
#include <phonon/AudioOutput>
#include <phonon/MediaObject>
#include <phonon/MediaSource>
#include <phonon/Path>

namespace {
// Milliseconds between position reports, so about five a second while playing.
constexpr int TickInterval = 200;
} // namespace

VokPhononOutput::VokPhononOutput(Listener* listener)
    : m_listener(listener)
    , m_media(new Phonon::MediaObject(this))
    , m_output(new Phonon::AudioOutput(Phonon::MusicCategory, this))
{
    Phonon::createPath(m_media, m_output);
    m_media->setTickInterval(TickInterval);
    connect(m_media, &Phonon::MediaObject::stateChanged, this, [this](Phonon::State newState, Phonon::State oldState) {
        m_listener->outputStateChanged(newState, oldState);
    });
    connect(m_media, &Phonon::MediaObject::finished, this, [this] { m_listener->outputFinished(); });
    connect(m_media, &Phonon::MediaObject::tick, this, [this](qint64 msecs) { m_listener->outputTick(msecs); });
    connect(m_media, &Phonon::MediaObject::totalTimeChanged, this,
            [this](qint64 msecs) { m_listener->outputTotalTimeChanged(msecs); });
}

VokPhononOutput::~VokPhononOutput()
{
    // No report reaches the listener once its output goes.
    m_media->disconnect(this);
    // Stopping follows the disconnect, since the state change it causes would otherwise still be
    // reported.
    m_media->stop();
}

void VokPhononOutput::setSource(const QUrl& url)
{
    m_media->setCurrentSource(Phonon::MediaSource(url));
}

void VokPhononOutput::setSourceDevice(QIODevice* device)
{
    // The media source does not take over the device, which must stay alive while it is the
    // source.
    m_media->setCurrentSource(Phonon::MediaSource(device));
}

void VokPhononOutput::clearSource()
{
    m_media->setCurrentSource(Phonon::MediaSource());
}

QUrl VokPhononOutput::sourceUrl() const
{
    return m_media->currentSource().url();
}

void VokPhononOutput::play()
{
    m_media->play();
}

void VokPhononOutput::pause()
{
    m_media->pause();
}

void VokPhononOutput::stop()
{
    m_media->stop();
}

void VokPhononOutput::seek(qint64 msecs)
{
    m_media->seek(msecs);
}

int VokPhononOutput::state() const
{
    // The number is Phonon's own State value, passed on without mapping.
    return m_media->state();
}

qint64 VokPhononOutput::totalTime() const
{
    return m_media->totalTime();
}

qint64 VokPhononOutput::currentTime() const
{
    return m_media->currentTime();
}

void VokPhononOutput::setVolume(qreal volume)
{
    m_output->setVolume(volume);
}

void VokPhononOutput::setMuted(bool muted)
{
    m_output->setMuted(muted);
}
