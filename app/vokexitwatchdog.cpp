#include "vokexitwatchdog.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <unistd.h>

void VokExitWatchdog::arm(int limitMs, int code)
{
    // Shares nothing with the rest of the program: the teardown it guards
    // may destroy any object, static ones included.
    std::thread([limitMs, code] {
        std::this_thread::sleep_for(std::chrono::milliseconds(limitMs));
        std::fprintf(stderr, "vok: the exit did not end within %d ms; the process ends now.\n", limitMs);
        std::fflush(nullptr);
        ::_exit(code);
    }).detach();
}
