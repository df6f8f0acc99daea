#pragma once

#include <QFrame>
#include <QPointer>

#include "voksoundplayer.h"

class QSlider;
class QToolButton;

// A mute button ("muteBtn") beside a volume slider ("playVolume") over one
// sound player: the slider sets the player's volume, the button its mute
// switch, and both follow the player when something else changes it.
class VokVolumeControl : public QFrame
{
    Q_OBJECT
public:
    explicit VokVolumeControl(QWidget* parent = nullptr);

    void setPlayer(VokSoundPlayer* player);
    VokSoundPlayer* player() const { return m_player; }
    QToolButton* muteButton() const { return m_mute; }
    QSlider* slider() const { return m_slider; }

private:
    void onSliderMoved(int value);
    void onMuteClicked();
    void showPlayer();

    QPointer<VokSoundPlayer> m_player;
    QToolButton* m_mute = nullptr;
    QSlider* m_slider = nullptr;
};
