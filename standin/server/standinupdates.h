#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
} // namespace httplib

// How the stand-in delivers update packages; tests switch these to play a
// server or a network that misbehaves.
struct StandinUpdateSwitches
{
    enum class Digest {
        // The ".md5" file as it is on disk.
        Served,
        // 404 Not Found.
        Missing,
        // An HTML error page with status 200.
        ErrorPage,
        // The digest in upper case.
        UpperCase,
        // The digest followed by a line end.
        TrailingNewline,
    };

    // The update information offers the package of <root>/updates/offer.json.
    bool offer = false;
    // Packages go out chunked, without a Content-Length.
    bool noContentLength = false;
    Digest digest = Digest::Served;
    // The connection closes after half of the package.
    bool dropHalfway = false;
    // A pause after every 8 KB of a package.
    int slowChunkMs = 0;
};

// The update part of the stand-in:
//   /ols/update          the update information: <root>/ols/update.json, or
//                        with the offer switch <root>/updates/offer.json, in
//                        which "{server}" becomes this server's address
//   /updates/<file>      packages and their ".md5" files under <root>/updates
class StandinUpdates
{
public:
    StandinUpdates(httplib::Server& server, std::string root);

    void setSwitches(const StandinUpdateSwitches& switches);
    StandinUpdateSwitches switches() const;
    // Every /updates request as path and query, oldest first.
    std::vector<std::string> requests() const;
    void clearRequests();

private:
    void addInformationRoute(httplib::Server& server);
    void addPackageRoute(httplib::Server& server);
    void record(const httplib::Request& request);

    std::string m_root;
    mutable std::mutex m_mutex;
    StandinUpdateSwitches m_switches;
    std::vector<std::string> m_requests;
};
