#pragma once

// Puts the program's sound output (Phonon) under the speaker and the media
// pool, and connects the layers below to them: the learn controller's
// prefetching of sounds and pictures, and the framework's stopping of all
// sound. Called once at start-up.
void installMediaHooks();
