#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

// A fault the stand-in server plays on a path, so that the client's handling
// of it can be tried: set in-process by a test, or given to vokserver as
// "--switch PATH=KIND[:ARG]".
//
//   redirect:LOCATION   302 to LOCATION, with a body of its own
//   auth:USER:PASSWORD  401 Basic until the request carries these credentials
//   404, 500            that status, with a short body
//   stall:MS            waits MS milliseconds before it answers
//   slow:MS             sends the body in small pieces, MS apart
//   trickle:MS          sends one byte every MS milliseconds and never
//                       ends: the body, then blanks (no announced length)
//   lie:MS[:BYTES]      announces a length of BYTES (10^12 without it),
//                       then sends the body and blanks after it, one byte
//                       every MS milliseconds
//   pad:BYTES           the body with BYTES more, without an announced
//                       length: a JSON object gets one more member of that
//                       length, any other body that many blanks after it
//   truncate[:MS]       closes the connection after half the body; with
//                       MS, holds it open that long without a byte first
//   norange             answers a Range request with the whole body (200)
//   malformed           a row line of the reply that fits no header, or a
//                       JSON reply cut in half
//   miss:KIND           leaves the part KIND out of a "&|" reply
//
// PATH is a request path; one ending in "*" covers every path it begins.
struct StandinSwitch
{
    enum Kind {
        Redirect,
        Unauthorized,
        NotFound,
        ServerError,
        Stall,
        Slow,
        Trickle,
        Lie,
        Pad,
        Truncate,
        IgnoreRange,
        Malformed,
        MissPart,
    };

    Kind kind = ServerError;
    std::string location;
    std::string user;
    std::string password;
    int delayMs = 0;
    // pad: the bytes added; lie: the length announced.
    long long padBytes = 0;
    std::string part;
    // How many requests it answers before it goes; -1: until cleared.
    int times = -1;

    // Reads "KIND[:ARG]"; false for an unknown kind or a missing argument.
    static bool parse(const std::string& text, StandinSwitch& result);
    // Reads "PATH=KIND[:ARG]".
    static bool parseAssignment(const std::string& text, std::string& path, StandinSwitch& result);
};

// The switches in force, by path. Shared by the server's worker threads.
class StandinSwitches
{
public:
    void set(const std::string& path, const StandinSwitch& fault);
    void remove(const std::string& path);
    void clear();
    // The switch for a request path (an exact path before a prefix); counts
    // the use and drops a switch whose times ran out.
    std::optional<StandinSwitch> take(const std::string& path);
    // Whether the switch set for exactly this path is still in force: one
    // set for a number of requests goes once they have come.
    bool contains(const std::string& path);

private:
    std::mutex m_mutex;
    std::map<std::string, StandinSwitch> m_switches;
};
