/*
 * Makes the shared neutral host on the first call and returns it.
 */
#include "vokframeworkhost.h"

#include "vokneutralframeworkhost.h"

VokFrameworkHost& VokFrameworkHost::neutral()
{
    static VokNeutralFrameworkHost host;
    return host;
}
