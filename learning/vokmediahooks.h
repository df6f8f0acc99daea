#pragma once

// Puts the program's sound output (Phonon) under the speaker and the media
// pool, and connects the layers around them: the learn controller's
// prefetching of sounds and pictures, the speaker's question whether the
// program works without the server, and the framework's stopping of all
// sound (Vok::stopAllSound). Called once at start-up.
void installMediaHooks();
