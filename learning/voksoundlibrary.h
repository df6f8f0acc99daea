#pragma once

#include <QtPlugin>

class QIODevice;
class QUrl;

// One media object joined to its audio output, made by the sound library.
// States are the values of VokSoundPlayer::State, which are the media
// framework's own.
class VokSoundOutput
{
public:
    // What an output reports to the player that owns it, on the GUI thread.
    class Listener
    {
    public:
        virtual void outputStateChanged(int newState, int oldState) = 0;
        virtual void outputFinished() = 0;
        virtual void outputTick(qint64 msecs) = 0;
        virtual void outputTotalTimeChanged(qint64 msecs) = 0;

    protected:
        ~Listener() = default;
    };

    virtual ~VokSoundOutput() = default;

    virtual void setSource(const QUrl& url) = 0;
    // The device stays the caller's and open while it is the source.
    virtual void setSourceDevice(QIODevice* device) = 0;
    virtual void clearSource() = 0;
    virtual QUrl sourceUrl() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 msecs) = 0;
    virtual int state() const = 0;
    virtual qint64 totalTime() const = 0;
    virtual qint64 currentTime() const = 0;
    virtual void setVolume(qreal volume) = 0;
    virtual void setMuted(bool muted) = 0;
};

// The sound library, loaded the first time a sound is wanted: linked into
// the program, the media framework and the sound server's libraries it
// brings were loaded and set up before the first window appeared, on every
// start.
class VokSoundLibrary
{
public:
    virtual ~VokSoundLibrary() = default;

    // A new output reporting to listener, which outlives it.
    virtual VokSoundOutput* createOutput(VokSoundOutput::Listener* listener) = 0;
};

#define VokSoundLibrary_iid "vok.VokSoundLibrary/1.0"
Q_DECLARE_INTERFACE(VokSoundLibrary, VokSoundLibrary_iid)
