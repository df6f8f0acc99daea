#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}
class StandinUpdates;

// The local stand-in of the sync and content servers. It binds to loopback
// only and serves what the programs expect of the real servers, from a
// folder of files:
//   /static/..., /voice/..., /image/...  files under <root>/static, voice, image
//   /ols/update, /updates/...            update information and packages (StandinUpdates)
//   /books/...                           media under the sync server's own address:
//                                        <root>/voice/books/..., else <root>/image/books/...
// Further routes are added by the parts of the program that need them.
class StandinServer
{
public:
    explicit StandinServer(std::string root);
    ~StandinServer();

    // Binds 127.0.0.1 on the port (0 picks a free one); false when it cannot.
    bool start(int port);
    void stop();
    int port() const { return m_port; }
    const std::string& root() const { return m_root; }
    httplib::Server& http() { return *m_server; }
    StandinUpdates& updates() { return *m_updates; }

    // A whole file; false when it cannot be read.
    static bool readFile(const std::filesystem::path& path, std::string& content);

private:
    void addContentRoutes();
    void addUpdateRoutes();
    void addMediaRoutes();

    std::string m_root;
    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<StandinUpdates> m_updates;
    std::thread m_thread;
    int m_port = 0;
};
