#pragma once

// Qt's HTTP connections keep Nagle's algorithm on, and a request's body is
// written after its headers (it reaches the connection's thread through the
// GUI thread). On a kept-alive connection the body then waits until the
// server acknowledges the headers, which a server delays by up to 40 ms
// while it waits for the rest of the request: every sync request lost that
// much. The network manager sends on these connections without the delay.
class VokLowDelaySockets
{
public:
    // Turns the delay off on every connected TCP socket of this process (all
    // of them carry requests and their answers); returns how many it set.
    // Safe on any thread: a socket closed meanwhile is skipped.
    static int applyToOpenConnections();
    // Whether the connected TCP socket fd sends without the delay.
    static bool isLowDelay(int fd);
};
