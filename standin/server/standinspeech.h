#pragma once

#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib
class StandinServer;

// The speech program (espeak-ng) behind the stand-in's "/tts" and the
// recorded voices it has no file of. It runs without a shell, the text as
// one argument, and is killed after a time limit.
namespace standinspeech {

enum class Result { Spoken, Missing, Failed };

// Speaks text in the voice (a language code) with program; the WAV bytes in
// wav. Missing: the program is not installed.
Result speak(const std::string& program, const std::string& voice, std::string text, std::string& wav);

// Answers request with text spoken in voice by the server's speech program:
// the WAV, 503 when no program is installed, 500 when speaking failed.
void answer(StandinServer& server, const httplib::Request& request, httplib::Response& response,
            const std::string& voice, const std::string& text);

} // namespace standinspeech
