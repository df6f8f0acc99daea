// Files: packs, md5 files, apps and their pictures, voices and images, at
// the server's root and under the content servers' prefixes. Ranges are
// answered with 206.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <httplib.h>

#include "standinfiles.h"
#include "standinroutes.h"
#include "standinserver.h"

namespace fs = std::filesystem;

namespace {

// Serves the first of the folders that holds the request's path.
void serveFrom(StandinServer& server, const std::vector<fs::path>& bases, const httplib::Request& request,
               httplib::Response& response)
{
    for (const fs::path& base : bases) {
        fs::path file;
        std::string content;
        if (standinfiles::resolveBelow(base, request.matches[1], file) && fs::is_regular_file(file)
            && standinfiles::readFile(file, content)) {
            server.send(request, response, std::move(content), standinfiles::contentType(file));
            return;
        }
    }
    response.status = 404;
    response.set_content("not found", "text/plain");
}

} // namespace

void addContentRoutes(StandinServer& server)
{
    const fs::path root(server.root());
    // The content servers' prefixes: their own folder first, then the root,
    // so every file is served at both addresses.
    for (const char* folder : {"static", "voice", "image"}) {
        const std::vector<fs::path> bases{root / folder, root};
        server.http().Get(std::string("/") + folder + "/(.*)",
                          [&server, bases](const httplib::Request& request, httplib::Response& response) {
                              serveFrom(server, bases, request, response);
                          });
    }
    // Without load balancing the program asks the sync server itself for
    // voice files and pictures by their plain "/books/..." paths; packs and
    // book-app pictures live under the same prefix.
    const std::vector<fs::path> books{root / "voice" / "books", root / "image" / "books", root / "books"};
    server.http().Get("/books/(.*)", [&server, books](const httplib::Request& request, httplib::Response& response) {
        serveFrom(server, books, request, response);
    });
    const std::vector<fs::path> downloads{root / "download"};
    server.http().Get("/download/(.*)",
                      [&server, downloads](const httplib::Request& request, httplib::Response& response) {
                          serveFrom(server, downloads, request, response);
                      });
}
