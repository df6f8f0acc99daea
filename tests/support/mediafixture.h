#pragma once

#include <QString>

#include "apppref.h"
#include "downloader.h"
#include "mediaobjectmanager.h"
#include "speaker.h"
#include "vokdownloadqueue.h"
#include "vokneutrallearninghost.h"

// ---- Helpers for the sound tests ----
// Header only: the sound tests link the media layer these helpers touch.
namespace VokTest {

// The program as the speaker and the learn controller see it in tests: no
// server, so a missing sound is reported at once and nothing is downloaded.
struct OfflineLearning : VokNeutralLearningHost
{
    bool offline = true;
    bool isOffline() override { return offline; }
};

// Works offline for the rest of the test process.
inline void workOffline()
{
    static OfflineLearning host;
    VokLearningHost::install(&host);
}

// Where a local sound of a kbase's word lies, the first place the players
// look. Written out here rather than asked of the store, so a test notices
// when the store looks elsewhere.
inline QString localVoicePath(int kbiid, const QString& name)
{
    return AppPref::instance()->packsDirs().first()
           + QStringLiteral("/books/voices/%1/voice/%2.mp3").arg(kbiid).arg(name);
}

} // namespace VokTest
