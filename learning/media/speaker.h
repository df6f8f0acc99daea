#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "speakrequest.h"
#include "voksingleton.h"
#include "voksoundplayer.h"

class QFile;

// The one voice that pronounces krecords. It finds a sound for a krecord in
// this order: a local sound file, the kbase's voice pack (an index plus one
// data file holding every sound of the kbase back to back), and, online, a
// download of the voice file with a text-to-speech request as the last
// resort. It plays the sounds of one krecord after another through one
// sound player and reports when a krecord is done or had no sound.
class Speaker : public QObject, public VokSingleton<Speaker>
{
    Q_OBJECT
    friend class VokSingleton<Speaker>;
public:
    // The player all speaking goes through, made on first use.
    VokSoundPlayer* player();
    // Whether a sound can be played without any download.
    bool canPlay(const VokKrecord& krecord);
    // The krecord's slice in its kbase's voice-pack index.
    bool kbaseVoice(const VokKrecord& krecord, int& pos, int& len);
    // Cuts one sound out of a voice-pack data file into a temporary file and
    // makes it the player's source.
    bool playVoiceSlice(int kbiid, int pos, int len, VokSoundPlayer* player);
    // Path of an existing local sound file of the krecord, or empty.
    QString localVoiceFile(const VokKrecord& krecord);

    bool isOffline() const;
    QString currentId() const { return m_currentId; }
    QList<QVariantMap> playList() const { return m_playList; }
    int waitingCount() const { return m_waiting.size(); }

signals:
    void soundSourceError(const QString& krecordId);
    void autoReadChanged(bool on);
    void beginSpeak();
    void speakFinished(const QString& krecordId, bool played);

public slots:
    void speakForMe(const VokKrecord& krecord, int tag);
    void cancelSpeakForMe();
    void soundSourceArrived(const QString& krecordId, int index, bool ok);
    void prepareGainSoundSource(const VokKrecord& krecord);
    void clearWaiting();
    void setAutoRead(bool on);
    void setWaitSpeakFinished(bool on);
    void speaked();
    void stateChanged(VokSoundPlayer::State newState, VokSoundPlayer::State oldState);
    void speak();
    void tryUseGoogleTTS(const QString& krecordId);

private:
    Speaker();
    void ensureMediaObject();
    bool buildPlayList(const VokKrecord& krecord);
    bool appendWordItem(const VokKrecord& krecord, int voiceKbiid, const QString& word);
    void playCurrentItem();
    QFile* kbaseVoiceFile(int kbiid);
    bool isPlaying() const;

    QList<SpeakRequest> m_waiting;
    QString m_currentId;
    VokSoundPlayer* m_player = nullptr;
    QList<QVariantMap> m_playList;
    int m_playIndex = -1;
    // Voice-pack data files opened so far; null records a kbase without one.
    QMap<int, QFile*> m_voiceFiles;
    bool m_waitSpeakFinished = false;
};
