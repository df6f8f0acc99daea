/*
 * Declares the Qt plugin through which a host obtains Phonon outputs behind the VokSoundLibrary
 * interface.
 */
#pragma once

#include <QObject>

#include "voksoundlibrary.h"

// The library's entry: makes the outputs.
class VokPhononLibrary : public QObject, public VokSoundLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VokSoundLibrary_iid)
    Q_INTERFACES(VokSoundLibrary)
public:
    VokSoundOutput* createOutput(VokSoundOutput::Listener* listener) override;
};
