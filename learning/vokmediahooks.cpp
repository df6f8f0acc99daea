#include "vokmediahooks.h"

#include "downloader.h"
#include "mediaobjectmanager.h"
#include "speaker.h"
#include "voklearncontroller.h"
#include "vokphononplayer.h"

void installMediaHooks()
{
    VokSoundPlayer::setFactory([](QObject* parent) -> VokSoundPlayer* { return new VokPhononPlayer(parent); });

    VokLearnController::MediaHooks& learn = VokLearnController::mediaHooks();
    learn.downloadImages = [](const VokKrecord& krecord) {
        Downloader::instance()->downLoadImageFilesForKrecord(krecord);
    };
    learn.canPlay = [](const VokKrecord& krecord) { return Speaker::instance()->canPlay(krecord); };
    learn.downloadAudio = [](const VokKrecord& krecord, bool tts) {
        Downloader::instance()->downLoadAudioFileForKrecord(krecord, tts);
    };
}
