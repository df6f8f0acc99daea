#pragma once

#include "vokkrecord.h"

// A krecord waiting to be spoken, with the caller's tag (the krecord list
// passes 1, the auto-play page 7, a question card its display mode). The
// speaker keeps the tag and never reads it.
struct SpeakRequest
{
    VokKrecord krecord;
    int tag = 0;
};
