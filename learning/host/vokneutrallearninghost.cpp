/*
 * Gives each host question a fixed answer, after passing the question's name and that answer to
 * the log.
 */
#include "vokneutrallearninghost.h"

void VokNeutralLearningHost::downloadImages(const VokKrecord&)
{
    Vok::logUnanswered("VokLearningHost::downloadImages", "nothing fetched");
}

bool VokNeutralLearningHost::canPlay(const VokKrecord&)
{
    // The logged text repeats the value returned below, so change both together.
    Vok::logUnanswered("VokLearningHost::canPlay", "true");
    return true;
}

void VokNeutralLearningHost::downloadAudio(const VokKrecord&, bool)
{
    Vok::logUnanswered("VokLearningHost::downloadAudio", "nothing fetched");
}

bool VokNeutralLearningHost::isOffline()
{
    Vok::logUnanswered("VokLearningHost::isOffline", "false");
    return false;
}
