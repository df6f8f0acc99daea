#pragma once

#include <QObject>
#include <QQueue>

#include "voksingleton.h"

class VokSoundPlayer;

// The pool of sound players of the embedded audio players: a player is
// handed from card to card instead of being made and destroyed with each,
// and every player in use can be paused at once.
class MediaObjectManager : public QObject, public VokSingleton<MediaObjectManager>
{
    Q_OBJECT
    friend class VokSingleton<MediaObjectManager>;
public:
    // A free player, or a new one from the installed factory (null when no
    // factory is installed).
    VokSoundPlayer* acquire();
    // Gives a player back; it is stopped and its source dropped, so that a
    // sound of a card that is gone never goes on playing.
    void release(VokSoundPlayer* player);
    // Pauses every player in use that is playing.
    void pauseAll();

    int inUseCount() const { return m_inUse.size(); }
    int freeCount() const { return m_free.size(); }

signals:
    void loopChanged(bool on);

private:
    MediaObjectManager() = default;
    ~MediaObjectManager() override;

    QQueue<VokSoundPlayer*> m_inUse;
    QQueue<VokSoundPlayer*> m_free;
};
