#pragma once

// Sound and voice-file helpers that pages of every subsystem share. What they
// reach above the framework goes through VokFrameworkHost.
namespace Vok {

// Stops the speaker's current and queued speech, then pauses every pooled
// media object that is playing. The main window calls it when it closes.
void stopAllSound();

// Moves the voice folder of every kbase from its old name (the kbase's object
// id) to its new one (the kbase's integer iid) under the data directory's
// "books/voices". A failed move is ignored. Called once at start-up.
void renameVoiceFiles();

} // namespace Vok
