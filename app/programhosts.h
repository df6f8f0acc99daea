#pragma once

// Installs the program's answers to what the layers below ask of it
// (VokFrameworkHost, VokDataHost, VokLearningHost) and the Phonon sound
// output under the speaker and the media pool. Called once at start-up,
// after the settings object exists; uninstallProgramHosts() at the end of
// shutdown goes back to the neutral answers.
void installProgramHosts();
void uninstallProgramHosts();
