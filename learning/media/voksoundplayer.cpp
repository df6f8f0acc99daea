/*
 * Keeps one factory for the whole program and the base volume and mute values, which are announced
 * only when they change.
 */
#include "voksoundplayer.h"

namespace {
VokSoundPlayer::Factory& factoryRef()
{
    static VokSoundPlayer::Factory factory;
    return factory;
}
} // namespace

VokSoundPlayer::VokSoundPlayer(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<VokSoundPlayer::State>("VokSoundPlayer::State");
}

VokSoundPlayer::~VokSoundPlayer() = default;

VokSoundPlayer* VokSoundPlayer::create(QObject* parent)
{
    const Factory& factory = factoryRef();
    return factory ? factory(parent) : nullptr;
}

void VokSoundPlayer::setFactory(const Factory& factory)
{
    factoryRef() = factory;
}

bool VokSoundPlayer::hasFactory()
{
    return static_cast<bool>(factoryRef());
}

void VokSoundPlayer::setVolume(qreal volume)
{
    volume = qBound(0.0, volume, 1.0);
    // The 1.0 is added because qFuzzyCompare() does not work against zero. At full volume, a
    // request for 1.4 is bounded to 1.0 and emits nothing.
    if (qFuzzyCompare(volume + 1.0, m_volume + 1.0))
        return;
    m_volume = volume;
    emit volumeChanged(volume);
}

void VokSoundPlayer::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    emit mutedChanged(muted);
}
