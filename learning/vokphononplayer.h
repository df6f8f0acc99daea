#pragma once

#include <QBuffer>
#include <QTimer>

#include "voksoundplayer.h"

namespace Phonon {
class AudioOutput;
class MediaObject;
}

// The program's sound player: a Phonon media object joined to its own audio
// output (music category). The GStreamer backend says nothing about a
// missing or broken file, so a play that has not started within a time-out
// ends in the error state.
class VokPhononPlayer : public VokSoundPlayer
{
    Q_OBJECT
public:
    explicit VokPhononPlayer(QObject* parent = nullptr);
    ~VokPhononPlayer() override;

    void setSource(const QString& file) override;
    void setSourceData(const QByteArray& data) override;
    void clearSource() override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 msecs) override;
    State state() const override;
    qint64 totalTime() const override;
    qint64 currentTime() const override;
    void setVolume(qreal volume) override;
    void setMuted(bool muted) override;

    // Milliseconds a play may take to start before it counts as failed.
    void setStartTimeout(int msecs) { m_startTimeout = msecs; }
    Phonon::MediaObject* mediaObject() const { return m_media; }
    Phonon::AudioOutput* audioOutput() const { return m_output; }

private:
    void onMediaStateChanged(int newState, int oldState);
    void onStartTimedOut();
    void failLater();
    void resetError();

    Phonon::MediaObject* m_media = nullptr;
    Phonon::AudioOutput* m_output = nullptr;
    QBuffer m_buffer;
    QTimer m_startWatch;
    int m_startTimeout;
    bool m_failed = false;
    bool m_missing = false;
};
