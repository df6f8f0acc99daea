/*
 * Supplies the fallback host, a single instance built on first use.
 */
#include "voklearninghost.h"

#include "vokneutrallearninghost.h"

VokLearningHost& VokLearningHost::neutral()
{
    static VokNeutralLearningHost host;
    return host;
}
