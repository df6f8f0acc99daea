/*
 * Defines the private constructor that the befriended singleton template uses.
 */
#include "voklinkdatarelay.h"

VokLinkDataRelay::VokLinkDataRelay() = default;
