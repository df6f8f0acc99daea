// vokserver: the local stand-in server for development and the demo run.
//   vokserver [--port N] [--root DIR]
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "standinserver.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    int port = VOK_SERVER_PORT;
    std::string root = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--root") == 0)
            root = argv[i + 1];
    }
    StandinServer server(root);
    if (!server.start(port)) {
        std::cerr << "vokserver: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "vokserver: serving " << root << " on http://127.0.0.1:" << server.port() << "/" << std::endl;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.stop();
    return 0;
}
