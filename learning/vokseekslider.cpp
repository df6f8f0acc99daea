/*
 * Links a slider and a sound player both ways, with slider values in milliseconds. The player's
 * ticks move the handle, and letting go of the handle seeks the player.
 */
#include "vokseekslider.h"

VokSeekSlider::VokSeekSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
    // There is nothing to seek in until a player reports a length and a playing or paused state.
    setRange(0, 0);
    setEnabled(false);
    connect(this, &QSlider::sliderReleased, this, &VokSeekSlider::onReleased);
}

void VokSeekSlider::setPlayer(VokSoundPlayer* player)
{
    // Otherwise the former player's ticks would go on moving the handle.
    if (m_player)
        m_player->disconnect(this);
    m_player = player;
    if (!player)
        return;
    connect(player, &VokSoundPlayer::tick, this, &VokSeekSlider::onTick);
    connect(player, &VokSoundPlayer::totalTimeChanged, this, &VokSeekSlider::onTotalTime);
    connect(player, &VokSoundPlayer::stateChanged, this,
            [this](VokSoundPlayer::State state, VokSoundPlayer::State) { onStateChanged(state); });
}

void VokSeekSlider::onTick(qint64 msecs)
{
    // Ticks are ignored during a drag, or they would pull the handle away from the user.
    if (!isSliderDown())
        setValue(static_cast<int>(msecs));
}

void VokSeekSlider::onTotalTime(qint64 msecs)
{
    // An unknown length of -1 becomes an empty range.
    setRange(0, static_cast<int>(qMax<qint64>(0, msecs)));
}

void VokSeekSlider::onStateChanged(VokSoundPlayer::State state)
{
    setEnabled(maximum() > 0 && (state == VokSoundPlayer::PlayingState || state == VokSoundPlayer::PausedState));
}

void VokSeekSlider::onReleased()
{
    if (m_player)
        m_player->seek(value());
}
