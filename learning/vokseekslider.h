#pragma once

#include <QPointer>
#include <QSlider>

#include "voksoundplayer.h"

// A seek slider over a sound player: follows the position while the sound
// plays and seeks where the user lets go of the handle.
class VokSeekSlider : public QSlider
{
    Q_OBJECT
public:
    explicit VokSeekSlider(QWidget* parent = nullptr);

    void setPlayer(VokSoundPlayer* player);

private:
    void onTick(qint64 msecs);
    void onTotalTime(qint64 msecs);
    void onStateChanged(VokSoundPlayer::State state);
    void onReleased();

    QPointer<VokSoundPlayer> m_player;
};
