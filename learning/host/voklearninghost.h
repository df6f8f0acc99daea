#pragma once

#include "vokhost.h"
#include "vokkrecord.h"

// What the learning layer's parts without widgets ask of the program: the
// learn controller prefetches the pictures and sounds of the coming items
// through the media layer (which the engine does not link), and the speaker
// asks whether the program works without the server (the account
// controller). The program answers every question (app/programhosts.cpp),
// and VokNeutralLearningHost holds the answers given while nothing is
// installed.
class VokLearningHost : public VokHost<VokLearningHost>
{
public:
    // Queues the download of the krecord's pictures
    // (Downloader::downLoadImageFilesForKrecord).
    virtual void downloadImages(const VokKrecord& krecord) = 0;
    // Whether the krecord's sound plays without a download
    // (Speaker::canPlay).
    virtual bool canPlay(const VokKrecord& krecord) = 0;
    // Queues the download of the krecord's sound, from the text-to-speech
    // service when tts (Downloader::downLoadAudioFileForKrecord).
    virtual void downloadAudio(const VokKrecord& krecord, bool tts) = 0;

    // True while the program works without the server (login state 3): the
    // speaker then reports a missing sound at once instead of asking for a
    // download.
    virtual bool isOffline() = 0;

    // The neutral answers (VokNeutralLearningHost).
    static VokLearningHost& neutral();
};
