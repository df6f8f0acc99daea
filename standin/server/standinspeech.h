#pragma once

#include <string>

// The speech program (espeak-ng) behind the stand-in's "/tts" and the
// recorded voices it has no file of. It runs without a shell, the text as
// one argument, and is killed after a time limit.
namespace standinspeech {

enum class Result { Spoken, Missing, Failed };

// Speaks text in the voice (a language code) with program; the WAV bytes in
// wav. Missing: the program is not installed.
Result speak(const std::string& program, const std::string& voice, std::string text, std::string& wav);

} // namespace standinspeech
