// vokserver: the local stand-in server for development and the demo run.
//   vokserver [--port N] [--root DIR] [--offer-update]
// --offer-update makes the update information offer the demo update package.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "standinserver.h"
#include "standinupdates.h"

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
    bool offerUpdate = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offer-update") == 0)
            offerUpdate = true;
        else if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc)
            root = argv[++i];
    }
    StandinServer server(root);
    StandinUpdateSwitches updates;
    updates.offer = offerUpdate;
    server.updates().setSwitches(updates);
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
