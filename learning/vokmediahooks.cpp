#include "vokmediahooks.h"

#include "downloader.h"
#include "mediaobjectmanager.h"
#include "speaker.h"
#include "voklearncontroller.h"
#include "vokphononplayer.h"
#include "voksessioncontroller.h"
#include "vokwidgethooks.h"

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

    // Without the server the speaker reports a missing sound at once
    // instead of asking for a download.
    Speaker::hooks().isOffline = [] {
        return VokSessionController::instance()->loginState() == VokSessionController::LocalData;
    };

    // Vok::stopAllSound(): the speaker's speech and every pooled player.
    VokWidgetHooks& widgets = VokWidgetHooks::instance();
    widgets.cancelSpeech = [] { Speaker::instance()->cancelSpeakForMe(); };
    widgets.pauseAllMedia = [] { MediaObjectManager::instance()->pauseAll(); };
}
