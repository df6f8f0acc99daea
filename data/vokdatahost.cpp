/*
 * Makes the shared neutral host when it is first asked for.
 */
#include "vokdatahost.h"

#include "vokneutraldatahost.h"

VokDataHost& VokDataHost::neutral()
{
    static VokNeutralDataHost host;
    return host;
}
