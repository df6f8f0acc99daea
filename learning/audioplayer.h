#pragma once

#include <QFrame>

#include "vokkrecord.h"
#include "voksoundplayer.h"

class QLabel;
class QTimer;
class QToolButton;
class VokSeekSlider;

// A small frame that plays the sound of one krecord: play/pause, loop, a
// seek slider and the remaining time. Its sound player comes from the media
// pool, which can pause every player at once. In manual-start mode a loaded
// sound waits for the play button and loop changes are not broadcast.
class AudioPlayer : public QFrame
{
    Q_OBJECT
public:
    explicit AudioPlayer(bool manualStart, QWidget* parent = nullptr);
    ~AudioPlayer() override;

    void setKrecord(const VokKrecord& krecord);
    void pause();

    bool isPlaying() const { return m_playing; }
    VokSoundPlayer* mediaObject() const { return m_media; }

signals:
    void soundSourceError();

public slots:
    void onPlayItem();
    void onLoop();
    void onLoopChanged(bool on);
    void play();
    void onDurationChanged(qint64 msecs);
    void onTick(qint64 msecs);
    void onFinished();
    void onStateChanged(VokSoundPlayer::State newState, VokSoundPlayer::State oldState);
    void soundSourceArrived(const QString& krecordId, int index, bool ok);
    void soundSourceError(const QString& krecordId);

private:
    void buildWidgets();
    void connectSources();
    void loadSound();
    void updatePlayButton();
    void showSoundMissing(bool missing);
    bool ownsSource() const;
    QString loopKey() const;

    QFrame* m_headerFrame = nullptr;
    QToolButton* m_playButton = nullptr;
    QLabel* m_tipLabel = nullptr;
    QToolButton* m_loopButton = nullptr;
    QLabel* m_timeLabel = nullptr;
    VokSeekSlider* m_seekSlider = nullptr;
    bool m_playing = false;
    qint64 m_totalTime = 0;
    VokKrecord m_krecord;
    bool m_manualStart = false;
    VokSoundPlayer* m_media = nullptr;
    QTimer* m_repeatTimer = nullptr;
};
