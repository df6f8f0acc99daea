/*
 * Plays sounds through an output that is created on first need, and turns plays that never start
 * into an error state. A source is set first, then play() starts the output and, unless it is
 * playing at once, the m_startWatch timer. The output's reports come back through the listener
 * methods and go on as signals. When the timer runs out, m_failed is set and holds the player in
 * ErrorState until a source is set or cleared.
 */
#include "vokphononplayer.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

#include "voksoundlibraryloader.h"

namespace {
// In milliseconds.
constexpr int DefaultStartTimeout = 4000;

// Passes the five known states through by value; any other number counts as an error.
VokSoundPlayer::State fromOutput(int state)
{
    switch (state) {
    case VokSoundPlayer::LoadingState:
    case VokSoundPlayer::StoppedState:
    case VokSoundPlayer::PlayingState:
    case VokSoundPlayer::BufferingState:
    case VokSoundPlayer::PausedState:
        return static_cast<VokSoundPlayer::State>(state);
    default:
        break;
    }
    return VokSoundPlayer::ErrorState;
}
} // namespace

VokPhononPlayer::VokPhononPlayer(QObject* parent)
    : VokSoundPlayer(parent)
    , m_startTimeout(DefaultStartTimeout)
{
    m_startWatch.setSingleShot(true);
    connect(&m_startWatch, &QTimer::timeout, this, &VokPhononPlayer::onStartTimedOut);
}

VokPhononPlayer::~VokPhononPlayer()
{
    // Members are destroyed in reverse order of declaration, so m_output would outlive m_buffer
    // and the timer. Releasing it here ends it while its source device and listener are still
    // whole.
    m_startWatch.stop();
    // The output stops as it goes and reports nothing more.
    m_output.reset();
}

VokSoundOutput* VokPhononPlayer::output()
{
    // The library is asked for once only: after a failed load the output stays null and every
    // later play fails.
    if (!m_outputTried) {
        m_outputTried = true;
        if (VokSoundLibrary* library = VokSoundLibraryLoader::library()) {
            m_output.reset(library->createOutput(this));
            // Volume and mute may have been set before there was an output; the base class kept
            // them, and they are applied now.
            m_output->setVolume(volume());
            m_output->setMuted(isMuted());
        }
    }
    return m_output.get();
}

// Gives a new source a fresh start. Stopping the timer also drops a failure that was still waiting
// to be reported for the old source.
void VokPhononPlayer::resetError()
{
    m_startWatch.stop();
    m_failed = false;
    m_missing = false;
}

void VokPhononPlayer::setSource(const QString& file)
{
    resetError();
    // Only noted here; the error is reported when play() is called.
    m_missing = !QFileInfo(file).isFile();
    if (VokSoundOutput* out = output())
        out->setSource(QUrl::fromLocalFile(file));
}

void VokPhononPlayer::setSourceData(const QByteArray& data)
{
    resetError();
    VokSoundOutput* out = output();
    if (out) {
        // The output has to let go of m_buffer before it is refilled. The buffer is closed first
        // as well, because QBuffer ignores setData() while open.
        out->stop();
        out->clearSource();
    }
    m_buffer.close();
    m_buffer.setData(data);
    m_buffer.open(QIODevice::ReadOnly);
    if (out)
        out->setSourceDevice(&m_buffer);
}

void VokPhononPlayer::clearSource()
{
    resetError();
    // Uses m_output rather than output(), so clearing an unused player does not load the library.
    // The other controls and the queries do the same.
    if (m_output) {
        m_output->stop();
        m_output->clearSource();
    }
    m_buffer.close();
}

void VokPhononPlayer::play()
{
    // A failed player does not try again until resetError() has run through a source call.
    if (m_failed)
        return;
    VokSoundOutput* out = output();
    if (m_missing || !out) {
        failLater();
        return;
    }
    out->play();
    if (out->state() != PlayingState)
        m_startWatch.start(m_startTimeout);
}

void VokPhononPlayer::pause()
{
    // Also cancels a failure queued by failLater(), so a play that is paused or stopped in time
    // reports no error.
    m_startWatch.stop();
    if (m_output)
        m_output->pause();
}

void VokPhononPlayer::stop()
{
    m_startWatch.stop();
    if (m_output)
        m_output->stop();
}

void VokPhononPlayer::seek(qint64 msecs)
{
    if (m_output)
        m_output->seek(msecs);
}

// Before its first use a player is what a new media object is: stopped,
// of unknown length, at its start.
VokSoundPlayer::State VokPhononPlayer::state() const
{
    if (m_failed)
        return ErrorState;
    return m_output ? fromOutput(m_output->state()) : StoppedState;
}

qint64 VokPhononPlayer::totalTime() const
{
    return m_output ? m_output->totalTime() : -1;
}

qint64 VokPhononPlayer::currentTime() const
{
    return m_output ? m_output->currentTime() : 0;
}

void VokPhononPlayer::outputStateChanged(int newState, int oldState)
{
    const State next = fromOutput(newState);
    // Loading and buffering leave the timer running, since a sound may get stuck in either.
    if (next == PlayingState || next == ErrorState)
        m_startWatch.stop();
    // The error has been announced already; what the output does afterwards must not appear as a
    // change away from it.
    if (m_failed)
        return;
    emit stateChanged(next, fromOutput(oldState));
}

void VokPhononPlayer::outputFinished()
{
    emit finished();
}

void VokPhononPlayer::outputTick(qint64 msecs)
{
    emit tick(msecs);
}

void VokPhononPlayer::outputTotalTimeChanged(qint64 msecs)
{
    // The backend reports -1 when a source ends; that is no length.
    if (msecs >= 0)
        emit totalTimeChanged(msecs);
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
    // Read before m_failed is set, as state() returns ErrorState from then on.
    const State before = state();
    qWarning() << "VokPhononPlayer: the sound did not start:" << (m_output ? m_output->sourceUrl() : QUrl())
               << VokSoundLibraryLoader::errorString();
    if (m_output)
        m_output->stop();
    m_failed = true;
    emit stateChanged(ErrorState, before);
}

void VokPhononPlayer::setVolume(qreal volume)
{
    VokSoundPlayer::setVolume(volume);
    // Hands on the value the base class holds, not the argument, so the two agree.
    if (m_output)
        m_output->setVolume(VokSoundPlayer::volume());
}

void VokPhononPlayer::setMuted(bool muted)
{
    VokSoundPlayer::setMuted(muted);
    if (m_output)
        m_output->setMuted(muted);
}
