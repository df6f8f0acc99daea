#include "standinserver.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <httplib.h>

#include "standinupdates.h"

namespace fs = std::filesystem;

bool StandinServer::readFile(const fs::path& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    content = out.str();
    return true;
}

namespace {

// A request path below a served folder; ".." and absolute parts never leave it.
bool resolveBelow(const fs::path& base, const std::string& relative, fs::path& result)
{
    const fs::path candidate = (base / fs::path(relative).relative_path()).lexically_normal();
    const fs::path normalBase = base.lexically_normal();
    const auto mismatch = std::mismatch(normalBase.begin(), normalBase.end(), candidate.begin(), candidate.end());
    if (mismatch.first != normalBase.end())
        return false;
    result = candidate;
    return true;
}

std::string contentType(const fs::path& path)
{
    const std::string ext = path.extension().string();
    if (ext == ".json")
        return "application/json";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".mp3")
        return "audio/mpeg";
    if (ext == ".wav")
        return "audio/wav";
    if (ext == ".html")
        return "text/html; charset=utf-8";
    if (ext == ".txt" || ext == ".md5")
        return "text/plain";
    return "application/octet-stream";
}
} // namespace

StandinServer::StandinServer(std::string root)
    : m_root(std::move(root))
    , m_server(std::make_unique<httplib::Server>())
{
    addContentRoutes();
    addUpdateRoutes();
    addMediaRoutes();
}

StandinServer::~StandinServer()
{
    stop();
}

void StandinServer::addContentRoutes()
{
    for (const char* folder : {"static", "voice", "image"}) {
        const std::string prefix = std::string("/") + folder + "/";
        const fs::path base = fs::path(m_root) / folder;
        m_server->Get(prefix + "(.*)", [base](const httplib::Request& request, httplib::Response& response) {
            fs::path file;
            std::string content;
            if (!resolveBelow(base, request.matches[1], file) || !fs::is_regular_file(file)
                || !readFile(file, content)) {
                response.status = 404;
                return;
            }
            response.set_content(content, contentType(file).c_str());
        });
    }
}

void StandinServer::addUpdateRoutes()
{
    m_updates = std::make_unique<StandinUpdates>(*m_server, m_root);
}

void StandinServer::addMediaRoutes()
{
    // Without load balancing the program asks the sync server itself for
    // voice files and pictures, by their plain "/books/..." paths.
    const fs::path voice = fs::path(m_root) / "voice" / "books";
    const fs::path image = fs::path(m_root) / "image" / "books";
    m_server->Get("/books/(.*)", [voice, image](const httplib::Request& request, httplib::Response& response) {
        for (const fs::path& base : {voice, image}) {
            fs::path file;
            std::string content;
            if (resolveBelow(base, request.matches[1], file) && fs::is_regular_file(file) && readFile(file, content)) {
                response.set_content(content, contentType(file).c_str());
                return;
            }
        }
        response.status = 404;
    });
}

bool StandinServer::start(int port)
{
    if (port == 0) {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port < 0)
            return false;
    } else {
        if (!m_server->bind_to_port("127.0.0.1", port))
            return false;
        m_port = port;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Requests that arrive before the loop runs wait in the listen backlog,
    // but callers expect a running server when start() returns.
    for (int i = 0; i < 500 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return m_server->is_running();
}

void StandinServer::stop()
{
    if (m_server->is_running())
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}
