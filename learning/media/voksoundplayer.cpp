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
