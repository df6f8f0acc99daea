#pragma once

// Does once, on a thread of its own, the set-up that the first network
// access manager of the process does on the thread that makes it: Qt loads
// its bearer plugins and asks the connection managers about the network
// over D-Bus, which takes 10-30 ms on a quiet machine and up to a quarter
// of a second on a busy one. Qt keeps what it set up for every manager made
// later, so the program's own manager (NetworkAccessManager), made on the
// GUI thread at the first request, then costs a fraction of a millisecond.
// Nothing changes but when the work is done: a manager made while the
// set-up runs waits for it, as it would have done the work itself.
//
// The pages that are about to fetch sounds and pictures start it; it is
// never started before the first page has drawn.
class VokNetworkWarmUp
{
public:
    // Starts the set-up unless it has started before. GUI thread.
    static void start();
    // Whether the set-up ran to its end.
    static bool isDone();
};
