/*
 * Hands out Phonon sound outputs, each bound to its caller's listener.
 */
#include "vokphononlibrary.h"

#include "vokphononoutput.h"

VokSoundOutput* VokPhononLibrary::createOutput(VokSoundOutput::Listener* listener)
{
    // The new output has no parent, so whoever receives it must delete it.
    return new VokPhononOutput(listener);
}
