/*
 * Moves players between a list of those in use and a list of free ones; the pool owns both and
 * deletes them at its end.
 */
#include "mediaobjectmanager.h"

#include <QVariant>

#include "voksoundplayer.h"

MediaObjectManager::~MediaObjectManager()
{
    qDeleteAll(m_inUse);
    qDeleteAll(m_free);
}

VokSoundPlayer* MediaObjectManager::acquire()
{
    VokSoundPlayer* player = m_free.isEmpty() ? VokSoundPlayer::create() : m_free.dequeue();
    if (player)
        m_inUse.enqueue(player);
    return player;
}

void MediaObjectManager::release(VokSoundPlayer* player)
{
    // A player already free is ignored, so a second release cannot hand it to two cards.
    if (!player || m_free.contains(player))
        return;
    m_inUse.removeAll(player);
    player->stop();
    player->clearSource();
    player->setProperty("krecordId", QString());
    // The player's former owner no longer hears it.
    player->disconnect();
    m_free.enqueue(player);
}

void MediaObjectManager::pauseAll()
{
    for (VokSoundPlayer* player : qAsConst(m_inUse)) {
        if (player->state() == VokSoundPlayer::PlayingState)
            player->pause();
    }
}
