/*
 * Keeps one set of hooks for the program, created on first use.
 */
#include "vokwidgethooks.h"

VokWidgetHooks& VokWidgetHooks::instance()
{
    static VokWidgetHooks hooks;
    return hooks;
}

void VokWidgetHooks::reset()
{
    instance() = VokWidgetHooks();
}
