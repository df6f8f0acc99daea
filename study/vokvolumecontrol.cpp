/*
 * Keeps a slider and a mute button in step with one player, which holds the real state. User input
 * goes to the player through the two handlers, and the player's change signals come back through
 * showPlayer().
 */
#include "vokvolumecontrol.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>

#include "voksoundplayer.h"

namespace {
constexpr int SliderSteps = 100;
constexpr int SliderWidth = 80;
} // namespace

VokVolumeControl::VokVolumeControl(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_mute = new QToolButton(this);
    m_mute->setObjectName(QStringLiteral("muteBtn"));
    m_mute->setCheckable(true);
    m_mute->setToolTip(tr("Mute"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("playVolume"));
    m_slider->setRange(0, SliderSteps);
    m_slider->setFixedWidth(SliderWidth);
    m_slider->setToolTip(tr("Volume"));
    layout->addWidget(m_mute);
    layout->addWidget(m_slider);
    connect(m_slider, &QSlider::valueChanged, this, &VokVolumeControl::onSliderMoved);
    // clicked, unlike toggled, is not emitted by setChecked(), so showPlayer() can set the button
    // without calling the handler.
    connect(m_mute, &QToolButton::clicked, this, &VokVolumeControl::onMuteClicked);
    setEnabled(false);
}

void VokVolumeControl::setPlayer(VokSoundPlayer* player)
{
    // Also keeps a player that is set twice from being connected twice.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    setEnabled(player != nullptr);
    if (!player)
        return;
    connect(player, &VokSoundPlayer::volumeChanged, this, &VokVolumeControl::showPlayer);
    connect(player, &VokSoundPlayer::mutedChanged, this, &VokVolumeControl::showPlayer);
    // The signals report only later changes, so the present state is read once here.
    showPlayer();
}

void VokVolumeControl::showPlayer()
{
    if (!m_player)
        return;
    // Without the block, a volume of 0.333 would show as 33 and be written back as 0.33.
    const QSignalBlocker blockSlider(m_slider);
    m_slider->setValue(qRound(m_player->volume() * SliderSteps));
    m_mute->setChecked(m_player->isMuted());
}

void VokVolumeControl::onSliderMoved(int value)
{
    if (m_player)
        m_player->setVolume(qreal(value) / SliderSteps);
}

void VokVolumeControl::onMuteClicked()
{
    if (m_player)
        m_player->setMuted(m_mute->isChecked());
}
