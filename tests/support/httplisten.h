#pragma once

#include <chrono>
#include <thread>

#include <httplib.h>

namespace VokTest {

// Runs the server's accept loop on `thread` and returns once it runs. A
// stop() that comes before the loop has started is lost (the server is not
// running yet, so there is nothing to stop), and the join after it waits for
// ever: on a busy machine a test that never calls its server gets there
// first.
inline bool listenInBackground(httplib::Server& server, std::thread& thread)
{
    thread = std::thread([&server] { server.listen_after_bind(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!server.is_running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return server.is_running();
}

} // namespace VokTest
