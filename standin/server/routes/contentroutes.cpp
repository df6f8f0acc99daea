// Files: packs, md5 files, apps and their pictures, voices and images, at
// the server's root and under the content servers' prefixes. Ranges are
// answered with 206. A recorded voice of the demo's words that has no file
// is spoken when it is asked for (StandinRecordings).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <httplib.h>

#include "standinfiles.h"
#include "standinrecordings.h"
#include "standinroutes.h"
#include "standinserver.h"
#include "standinspeech.h"

namespace fs = std::filesystem;

namespace {

// Serves the first of the folders that holds the request's path; false
// when none does.
bool serveFrom(StandinServer& server, const std::vector<fs::path>& bases, const httplib::Request& request,
               httplib::Response& response)
{
    for (const fs::path& base : bases) {
        fs::path file;
        std::string content;
        if (standinfiles::resolveBelow(base, request.matches[1], file) && fs::is_regular_file(file)
            && standinfiles::readFile(file, content)) {
            server.send(request, response, std::move(content), standinfiles::contentType(file));
            return true;
        }
    }
    return false;
}

void notFound(httplib::Response& response)
{
    response.status = 404;
    response.set_content("not found", "text/plain");
}

// A listed voice is spoken as its recording; false when the list does not
// name the path. The sound is a WAV under the name the program asked for,
// which its players read by content.
bool serveRecording(StandinServer& server, const StandinRecordings& recordings, const std::string& path,
                    const httplib::Request& request, httplib::Response& response)
{
    StandinRecordings::Recording recording;
    if (!recordings.find(path, recording))
        return false;
    standinspeech::answer(server, request, response, recording.language, recording.text);
    return true;
}

} // namespace

void addContentRoutes(StandinServer& server)
{
    const fs::path root(server.root());
    const auto recordings = std::make_shared<const StandinRecordings>(root / "voice" / "recordings.tsv");
    // The content servers' prefixes: their own folder first, then the root,
    // so every file is served at both addresses. The voice server also has
    // the listed recordings.
    for (const char* folder : {"static", "voice", "image"}) {
        const std::vector<fs::path> bases{root / folder, root};
        const bool voices = std::string(folder) == "voice";
        server.http().Get(
            std::string("/") + folder + "/(.*)",
            [&server, bases, voices, recordings](const httplib::Request& request, httplib::Response& response) {
                if (!serveFrom(server, bases, request, response)
                    && !(voices && serveRecording(server, *recordings, request.matches[1], request, response)))
                    notFound(response);
            });
    }
    // Without load balancing the program asks the sync server itself for
    // voice files and pictures by their plain "/books/..." paths; packs and
    // book-app pictures live under the same prefix.
    const std::vector<fs::path> books{root / "voice" / "books", root / "image" / "books", root / "books"};
    server.http().Get(
        "/books/(.*)", [&server, books, recordings](const httplib::Request& request, httplib::Response& response) {
            if (!serveFrom(server, books, request, response)
                && !serveRecording(server, *recordings, "books/" + std::string(request.matches[1]), request, response))
                notFound(response);
        });
    const std::vector<fs::path> downloads{root / "download"};
    server.http().Get("/download/(.*)",
                      [&server, downloads](const httplib::Request& request, httplib::Response& response) {
                          if (!serveFrom(server, downloads, request, response))
                              notFound(response);
                      });
}
