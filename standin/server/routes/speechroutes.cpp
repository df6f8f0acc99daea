// Text-to-speech for the speaker's online fallback: "/tts?tl=LANG&q=TEXT"
// answers a WAV file spoken by the speech program (espeak-ng), 503 when the
// program is not installed.
#include <regex>

#include <httplib.h>

#include "standinroutes.h"
#include "standinserver.h"
#include "standinspeech.h"

namespace {

constexpr size_t MaxTextBytes = 600;

} // namespace

void addSpeechRoutes(StandinServer& server)
{
    server.http().Get("/tts", [&server](const httplib::Request& request, httplib::Response& response) {
        static const std::regex language("[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})?");
        std::string voice = request.get_param_value("tl");
        if (!std::regex_match(voice, language))
            voice = "en";
        const std::string text = request.get_param_value("q");
        if (text.empty() || text.size() > MaxTextBytes) {
            response.status = 400;
            response.set_content("no text to speak", "text/plain");
            return;
        }
        standinspeech::answer(server, request, response, voice, text);
    });
}
