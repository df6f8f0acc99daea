/*
 * Answers update queries and hands out package files from a folder on disk, spoiling the delivery
 * as the switches ask. The constructor registers both routes. Their handlers run on the server's
 * worker threads while a test may change the switches or read the request log, so one mutex guards
 * both. A package request is logged, then checked, then sent down the digest or the package path
 * by the ending of its name.
 */
#include "standinupdates.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <httplib.h>

#include "standinserver.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t ChunkBytes = 8192;

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. An empty pattern would match everywhere and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Only plain names of the updates folder are served.
bool isPlainName(const std::string& name)
{
    // The route pattern also matches slashes and the empty string, so "sub/a.zip", ".." and a bare
    // "/updates/" have to be turned away here.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The length test goes first because the unsigned difference would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void serveDigest(std::string content, StandinUpdateSwitches::Digest digest, httplib::Response& response)
{
    using Digest = StandinUpdateSwitches::Digest;
    switch (digest) {
    case Digest::Missing:
        response.status = 404;
        return;
    case Digest::ErrorPage:
        response.set_content("<html><body><h1>Service Unavailable</h1><p>Please try again later.</p></body></html>",
                             "text/html");
        return;
    case Digest::UpperCase:
        std::transform(content.begin(), content.end(), content.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        break;
    case Digest::TrailingNewline:
        content += "\n";
        break;
    case Digest::Served:
        break;
    }
    response.set_content(content, "text/plain");
}

void servePackage(const std::shared_ptr<std::string>& content, const StandinUpdateSwitches& switches,
                  httplib::Response& response)
{
    // With dropHalfway a package of 20000 bytes stops at 10000: pieces of 8192 and 1808 bytes go
    // out, then the provider fails.
    const size_t stopAt = switches.dropHalfway ? content->size() / 2 : content->size();
    const int pauseMs = switches.slowChunkMs;
    // The provider runs after the route handler has returned, so it shares ownership of the
    // content and copies the two numbers instead of referring to the switches.
    auto provide = [content, stopAt, pauseMs](size_t offset, httplib::DataSink& sink) {
        if (offset >= stopAt)
            return false;
        const size_t length = std::min(ChunkBytes, stopAt - offset);
        if (!sink.write(content->data() + offset, length))
            return false;
        if (pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        return true;
    };
    if (switches.noContentLength) {
        response.set_chunked_content_provider(
            "application/octet-stream", [content, provide](size_t offset, httplib::DataSink& sink) {
                // Without a total length the end has to be declared with done(). The test uses the
                // full size, not stopAt, so a dropped package reaches the failure in provide
                // instead of ending like a complete one.
                if (offset >= content->size()) {
                    sink.done();
                    return true;
                }
                return provide(offset, sink);
            });
        return;
    }
    // With a Content-Length the provider is asked for the rest until the
    // total is sent; a drop stops it halfway.
    response.set_content_provider(content->size(), "application/octet-stream",
                                  [provide](size_t offset, size_t, httplib::DataSink& sink) {
                                      return provide(offset, sink);
                                  });
}
} // namespace

StandinUpdates::StandinUpdates(httplib::Server& server, std::string root)
    : m_root(std::move(root))
{
    addInformationRoute(server);
    addPackageRoute(server);
}

void StandinUpdates::setSwitches(const StandinUpdateSwitches& switches)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switches = switches;
}

StandinUpdateSwitches StandinUpdates::switches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_switches;
}

std::vector<std::string> StandinUpdates::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void StandinUpdates::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void StandinUpdates::record(const httplib::Request& request)
{
    std::string query;
    // Parameters arrive decoded and sorted by name, so "?b=2&a=1" is logged as "?a=1&b=2".
    for (const auto& [key, value] : request.params)
        query += (query.empty() ? "?" : "&") + key + "=" + value;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(request.path + query);
}

void StandinUpdates::addInformationRoute(httplib::Server& server)
{
    server.Get("/ols/update", [this](const httplib::Request& request, httplib::Response& response) {
        std::string content;
        // An offer file that cannot be read falls through to the ordinary information file, as if
        // the switch were off.
        if (switches().offer && StandinServer::readFile(fs::path(m_root) / "updates" / "offer.json", content)) {
            // The offer names the package on this very server, whatever port it has.
            replaceAll(content, "{server}", "http://" + request.get_header_value("Host"));
        } else if (!StandinServer::readFile(fs::path(m_root) / "ols" / "update.json", content)) {
            // No file means "no update": the service answers with an empty version.
            content = "{\"number\":\"0\"}";
        }
        response.set_content(content, "application/json");
    });
}

void StandinUpdates::addPackageRoute(httplib::Server& server)
{
    server.Get("/updates/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
        // Logged before the checks, so requests that end in 404 count too.
        record(request);
        const std::string name = request.matches[1];
        std::string content;
        const fs::path file = fs::path(m_root) / "updates" / name;
        if (!isPlainName(name) || !fs::is_regular_file(file) || !StandinServer::readFile(file, content)) {
            response.status = 404;
            return;
        }
        // One copy serves the whole request, so new switches do not affect a download already
        // running.
        const StandinUpdateSwitches current = switches();
        if (endsWith(name, ".md5")) {
            serveDigest(content, current.digest, response);
            return;
        }
        servePackage(std::make_shared<std::string>(std::move(content)), current, response);
    });
}
