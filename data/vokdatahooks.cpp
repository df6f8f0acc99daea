/*
 * Keeps one set of hooks for the process; reset() empties it.
 */
#include "vokdatahooks.h"

VokDataHooks& VokDataHooks::instance()
{
    static VokDataHooks hooks;
    return hooks;
}

void VokDataHooks::reset()
{
    instance() = VokDataHooks();
}
