/*
 * Plays no sound: calls from the code under test are recorded in public fields, and the test takes
 * the device's part through finish(), fail(), setTotal() and advance(). The state is written in
 * setState() alone, which signals real changes only. Living players stand in one shared list kept
 * by the constructor and destructor.
 */
#include "fakesoundplayer.h"

#include <QFile>

FakeSoundPlayer::FakeSoundPlayer(QObject* parent)
    : VokSoundPlayer(parent)
{
    made().append(this);
}

FakeSoundPlayer::~FakeSoundPlayer()
{
    made().removeAll(this);
}

QList<FakeSoundPlayer*>& FakeSoundPlayer::made()
{
    static QList<FakeSoundPlayer*> players;
    return players;
}

void FakeSoundPlayer::install()
{
    VokSoundPlayer::setFactory([](QObject* parent) -> VokSoundPlayer* { return new FakeSoundPlayer(parent); });
}

void FakeSoundPlayer::uninstall()
{
    VokSoundPlayer::setFactory(Factory());
}

void FakeSoundPlayer::setSource(const QString& file)
{
    source = file;
    sources << file;
    QFile in(file);
    // A file that cannot be opened adds an empty array, so sourceBytes keeps the same indexes as
    // sources.
    sourceBytes << (in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray());
    m_total = -1;
    m_position = 0;
}

void FakeSoundPlayer::setSourceData(const QByteArray& data)
{
    source = QStringLiteral("<data>");
    sources << source;
    sourceBytes << data;
}

void FakeSoundPlayer::clearSource()
{
    source.clear();
    setState(StoppedState);
}

void FakeSoundPlayer::play()
{
    ++playCount;
    setState(PlayingState);
}

void FakeSoundPlayer::pause()
{
    ++pauseCount;
    if (m_state == PlayingState)
        setState(PausedState);
}

void FakeSoundPlayer::stop()
{
    setState(StoppedState);
}

void FakeSoundPlayer::seek(qint64 msecs)
{
    seeks << msecs;
    m_position = msecs;
}

void FakeSoundPlayer::finish()
{
    // The state changes first, so a slot on finished() already finds the player stopped.
    setState(StoppedState);
    emit finished();
}

void FakeSoundPlayer::fail()
{
    setState(ErrorState);
}

void FakeSoundPlayer::setTotal(qint64 msecs)
{
    m_total = msecs;
    emit totalTimeChanged(msecs);
}

void FakeSoundPlayer::advance(qint64 msecs)
{
    m_position = msecs;
    emit tick(msecs);
}

void FakeSoundPlayer::setState(State state)
{
    if (state == m_state)
        return;
    const State old = m_state;
    // Set before the signal, so that a slot calling state() gets the new value.
    m_state = state;
    emit stateChanged(state, old);
}
