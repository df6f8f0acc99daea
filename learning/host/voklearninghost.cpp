#include "voklearninghost.h"

void VokLearningHost::downloadImages(const VokKrecord&)
{
    Vok::logUnanswered("VokLearningHost::downloadImages", "nothing fetched");
}

bool VokLearningHost::canPlay(const VokKrecord&)
{
    Vok::logUnanswered("VokLearningHost::canPlay", "true");
    return true;
}

void VokLearningHost::downloadAudio(const VokKrecord&, bool)
{
    Vok::logUnanswered("VokLearningHost::downloadAudio", "nothing fetched");
}

bool VokLearningHost::isOffline()
{
    Vok::logUnanswered("VokLearningHost::isOffline", "false");
    return false;
}
