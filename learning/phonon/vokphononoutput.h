/*
 * Declares the sound output that runs on Phonon. Callers drive it through the VokSoundOutput
 * interface, and playback reports return through the listener.
 */
#pragma once

#include <QObject>

#include "voksoundlibrary.h"

namespace Phonon {
class AudioOutput;
class MediaObject;
} // namespace Phonon

// A Phonon media object joined to its own audio output (music category).
class VokPhononOutput : public QObject, public VokSoundOutput
{
    Q_OBJECT
public:
    explicit VokPhononOutput(Listener* listener);
    ~VokPhononOutput() override;

    void setSource(const QUrl& url) override;
    void setSourceDevice(QIODevice* device) override;
    void clearSource() override;
    QUrl sourceUrl() const override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 msecs) override;
    int state() const override;
    qint64 totalTime() const override;
    qint64 currentTime() const override;
    void setVolume(qreal volume) override;
    void setMuted(bool muted) override;

private:
    // Not owned: the output never deletes it.
    Listener* m_listener;
    // Both Phonon objects are children of this output and are deleted with it.
    Phonon::MediaObject* m_media;
    Phonon::AudioOutput* m_output;
};
