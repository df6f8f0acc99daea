#pragma once

#include <memory>

#include <QBuffer>
#include <QTimer>

#include "voksoundlibrary.h"
#include "voksoundplayer.h"

// The program's sound player: a Phonon media object joined to its own audio
// output (music category), made by the sound library when the player is
// first used, so a player made early (a page's, at start) loads nothing yet.
// The GStreamer backend says nothing about a missing or broken file, so a
// play that has not started within a time-out ends in the error state, as
// does every play when the sound library cannot be loaded.
class VokPhononPlayer : public VokSoundPlayer, private VokSoundOutput::Listener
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

private:
    void outputStateChanged(int newState, int oldState) override;
    void outputFinished() override;
    void outputTick(qint64 msecs) override;
    void outputTotalTimeChanged(qint64 msecs) override;

    // The output, made on first use; null without a sound library.
    VokSoundOutput* output();
    void onStartTimedOut();
    void failLater();
    void resetError();

    std::unique_ptr<VokSoundOutput> m_output;
    bool m_outputTried = false;
    QBuffer m_buffer;
    QTimer m_startWatch;
    int m_startTimeout;
    bool m_failed = false;
    bool m_missing = false;
};
