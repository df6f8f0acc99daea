// vokserver: the local stand-in server for development and the demo run.
//   vokserver [--port N] [--root DIR] [--data DIR] [--session-seconds S]
//             [--speech PROGRAM] [--cert FILE --key FILE]
//             [--switch PATH=KIND[:ARG]]... [--offer-update] [--announce-faults]
// --offer-update makes the update information offer the demo update package;
// --announce-faults prints "fault: <path>" as a switch meets a request.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

#include "standinserver.h"
#include "standinupdates.h"

namespace {
// The handler does nothing but set this flag, since little else may be done inside a signal
// handler; the loop at the end of main polls it.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int)
{
    g_stop = 1;
}

// Returns the exit code 2, so that main can end with it directly; a server that fails to start
// gives 1 and a normal stop 0.
int usage()
{
    std::cerr << "usage: vokserver [--port N] [--root DIR] [--data DIR] [--session-seconds S]\n"
                 "                 [--speech PROGRAM] [--cert FILE --key FILE] [--switch PATH=KIND[:ARG]]...\n"
                 "                 [--offer-update] [--announce-faults]\n"
                 "switch kinds: redirect:URL, auth:USER:PASSWORD, 404, 500, stall:MS, slow:MS, trickle:MS,\n"
                 "              truncate, norange, malformed, miss:KIND\n";
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    int port = VOK_SERVER_PORT;
    StandinOptions options;
    std::vector<std::pair<std::string, StandinSwitch>> faults;
    bool offerUpdate = false;
    // Options are read as pairs of name and value, hence the step of 2. A flag without a value
    // takes one back: in "--offer-update --port 8080" the flag at 1 sets i to 0, the step makes it
    // 2, and "--port" is read there with its value at 3.
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--offer-update") {
            offerUpdate = true;
            --i;
            continue;
        }
        if (name == "--announce-faults") {
            options.announceFaults = true;
            --i;
            continue;
        }
        // Past the flags each name needs a value, so a name that stands last ends in the usage
        // text.
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[i + 1];
        if (name == "--port") {
            port = std::atoi(value.c_str());
        } else if (name == "--root") {
            options.root = value;
        } else if (name == "--data") {
            options.dataDir = value;
        } else if (name == "--session-seconds") {
            options.sessionSeconds = std::atoi(value.c_str());
        } else if (name == "--speech") {
            options.speechProgram = value;
        } else if (name == "--cert") {
            options.certificateFile = value;
        } else if (name == "--key") {
            options.keyFile = value;
        } else if (name == "--switch") {
            std::string path;
            StandinSwitch fault;
            if (!StandinSwitch::parseAssignment(value, path, fault)) {
                std::cerr << "vokserver: cannot read the switch \"" << value << "\"\n";
                return usage();
            }
            // Switches are collected here because the server is made only after all options are
            // known.
            faults.emplace_back(path, fault);
        } else {
            return usage();
        }
    }
    StandinServer server(options);
    // Switches and update settings are in place before start, so the first request already meets
    // them.
    for (const auto& fault : faults)
        server.switches().set(fault.first, fault.second);
    StandinUpdateSwitches updates;
    updates.offer = offerUpdate;
    server.updates().setSwitches(updates);
    if (!server.start(port)) {
        std::cerr << "vokserver: " << server.error() << "\n";
        return 1;
    }
    std::cout << "vokserver: serving " << options.root << " on " << server.baseUrl() << std::endl;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // The main thread only waits here; a signal is noticed after about 200 ms at most, and stop
    // then runs outside the handler.
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.stop();
    return 0;
}
