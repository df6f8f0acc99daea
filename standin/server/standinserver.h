#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "standinstore.h"
#include "standinswitch.h"

namespace httplib {
class Server;
struct Request;
struct Response;
class DataSink;
} // namespace httplib
class StandinUpdates;
class StandinWeibo;

// How a stand-in server runs.
struct StandinOptions
{
    // The folder of files it serves (packs, md5 files, apps, pages).
    std::string root = ".";
    // The folder of its own SQLite store; empty: a store in memory.
    std::string dataDir;
    // Seconds a signed-in web session lasts; 0: until logout.
    int sessionSeconds = 0;
    // The speech program answering "/tts"; not found: 503.
    std::string speechProgram = "espeak-ng";
    // Both set: it speaks HTTPS with this certificate.
    std::string certificateFile;
    std::string keyFile;
    // The receive buffer of its connections; 0: the system's, which on
    // loopback holds megabytes. A small one lets a route that reads a body
    // slowly hold the client back, as a slow line does.
    int receiveBufferBytes = 0;
    // Each fault it plays is announced on its standard output, as
    // "fault: <path>", before it is played: a caller outside the process
    // sees when a request met its switch (a stall under way).
    bool announceFaults = false;
};

// The local stand-in of the sync and content servers, written from what the
// program expects of them. It binds to loopback only. Its routes live in
// routes/, one file per area (files, account, sync, site pages, speech),
// registered through standinroutes.cpp, in StandinUpdates (the update
// information and packages, with switches of their own) and in StandinWeibo
// (the microblog service the share dialog posts to). Tests start it
// in-process on a free port and set faults with switches(); vokserver runs
// it for the demo.
class StandinServer
{
public:
    // The largest request body it takes, as sent and once inflated: every
    // body the program may send (VokReplyLimits::LargestRequestBytes).
    static const size_t MaxBodyBytes;

    explicit StandinServer(std::string root);
    explicit StandinServer(StandinOptions options);
    ~StandinServer();

    // Binds 127.0.0.1 on the port (0 picks a free one); false when it cannot,
    // a port another server listens on included, with error() saying why.
    bool start(int port);
    const std::string& error() const { return m_error; }
    void stop();
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/" (https when it has a certificate).
    std::string baseUrl() const;
    const std::string& root() const { return m_options.root; }
    const StandinOptions& options() const { return m_options; }
    httplib::Server& http() { return *m_server; }
    StandinStore& store() { return *m_store; }
    StandinSwitches& switches() { return m_switches; }
    StandinUpdates& updates() { return *m_updates; }
    StandinWeibo& weibo() { return *m_weibo; }

    // A whole file; false when it cannot be read.
    static bool readFile(const std::filesystem::path& path, std::string& content);

    // What a test reads instead of the picture and the mail: the check code
    // issued last and the last recovery ticket of an address.
    std::string lastCaptchaCode() const;
    void setLastCaptchaCode(const std::string& code);
    std::string lastTicket(const std::string& email);
    // Ends every signed-in session: the next sync request answers
    // {"error":-1}.
    void expireSessions() { m_store->expireSessions(); }

    // The server's time of the sync paths (seconds since 1970): the stamps
    // of stored rows, sync_ts and serverTime. A test that plays several
    // computers sets it, so that which change is newer does not depend on
    // how fast the test runs; 0 goes back to the system clock.
    long long now() const;
    void setTime(long long seconds) { m_time = seconds; }

    // Sends a body through the fault in force for this request (slow,
    // truncated, without ranges, malformed, a part missing); every route
    // answers through it.
    void send(const httplib::Request& request, httplib::Response& response, std::string body,
              const std::string& contentType);
    // Waits, returning early when the server stops.
    void pause(int msecs);
    bool trickleByte(const std::string& body, size_t offset, int delayMs, httplib::DataSink& sink);
    bool isStopping();

    // The request's web session token; a new session (and its cookie) when
    // the request has none or an unknown one.
    std::string sessionToken(const httplib::Request& request, httplib::Response& response);
    // The signed-in user of the request's session, empty when there is none
    // or it expired; the sync and account routes answer {"error":-1} then.
    std::string signedInUser(const httplib::Request& request);
    long long sessionExpiry() const;

private:
    void installSwitchHandler();

    StandinOptions m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<StandinStore> m_store;
    std::unique_ptr<StandinUpdates> m_updates;
    std::unique_ptr<StandinWeibo> m_weibo;
    StandinSwitches m_switches;
    std::thread m_thread;
    int m_port = 0;
    std::string m_error;
    mutable std::mutex m_mutex;
    std::string m_lastCaptcha;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    std::atomic<long long> m_time{0};
};
