#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QString>

// The narrow sound output every speaking and playing part of the program
// goes through: one source at a time, played, paused, stopped and sought,
// with the state and end reported by signal. The program makes these over
// Phonon; tests make quiet ones that they drive by hand.
class VokSoundPlayer : public QObject
{
    Q_OBJECT
public:
    // The same values and meanings as the media framework's states.
    enum State { LoadingState, StoppedState, PlayingState, BufferingState, PausedState, ErrorState };
    Q_ENUM(State)

    using Factory = std::function<VokSoundPlayer*(QObject* parent)>;

    explicit VokSoundPlayer(QObject* parent = nullptr);
    ~VokSoundPlayer() override;

    // A new player from the installed factory; null when none is installed.
    static VokSoundPlayer* create(QObject* parent = nullptr);
    static void setFactory(const Factory& factory);
    static bool hasFactory();

    // A sound file becomes the current source (not yet played).
    virtual void setSource(const QString& file) = 0;
    // A whole sound file held in memory becomes the current source.
    virtual void setSourceData(const QByteArray& data) = 0;
    virtual void clearSource() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 msecs) = 0;
    virtual State state() const = 0;
    // Milliseconds; -1 while unknown.
    virtual qint64 totalTime() const = 0;
    virtual qint64 currentTime() const = 0;

    // The output's loudness, 0 (silent) to 1 (full), and its mute switch;
    // both survive a change of source. A player over a real output passes
    // them on to it.
    virtual void setVolume(qreal volume);
    virtual qreal volume() const { return m_volume; }
    virtual void setMuted(bool muted);
    virtual bool isMuted() const { return m_muted; }

signals:
    void stateChanged(VokSoundPlayer::State newState, VokSoundPlayer::State oldState);
    // The source has played to its end.
    void finished();
    void totalTimeChanged(qint64 msecs);
    // The position while playing, a few times a second.
    void tick(qint64 msecs);
    void volumeChanged(qreal volume);
    void mutedChanged(bool muted);

private:
    qreal m_volume = 1.0;
    bool m_muted = false;
};

Q_DECLARE_METATYPE(VokSoundPlayer::State)
