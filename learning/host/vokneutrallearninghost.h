#pragma once

#include "voklearninghost.h"

// The learning layer's answers while the program installed none, each
// written down beside its question; the first time each is given, it names
// itself in the log (Vok::logUnanswered). Tests derive their fakes from it
// and override what they need.
class VokNeutralLearningHost : public VokLearningHost
{
public:
    // Nothing fetched.
    void downloadImages(const VokKrecord& krecord) override;
    // True, so nothing is fetched.
    bool canPlay(const VokKrecord& krecord) override;
    // Nothing fetched.
    void downloadAudio(const VokKrecord& krecord, bool tts) override;
    // False.
    bool isOffline() override;
};
