/*
 * Finds the process's TCP connections by walking its open descriptors and sets TCP_NODELAY on
 * those that lack it. A descriptor must pass isConnectedTcp before isLowDelay reads its option,
 * and only then is the option written. Nothing is kept between calls, so each call scans afresh.
 */
#include "voklowdelaysockets.h"

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

bool isConnectedTcp(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;
    int type = 0;
    socklen_t length = sizeof(type);
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage peer;
    length = sizeof(peer);
    // Fails for a listening or unconnected socket, which has no peer.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    return peer.ss_family == AF_INET || peer.ss_family == AF_INET6;
}

} // namespace

int VokLowDelaySockets::applyToOpenConnections()
{
    // The process's open descriptors; the network manager's sockets are
    // not reachable through its interface.
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return 0;
    const int own = ::dirfd(folder);
    int count = 0;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Drops "." and "..", which are not numbers, and the descriptor this scan itself holds
        // open.
        if (end == entry->d_name || *end != '\0' || fd == own || !isConnectedTcp(static_cast<int>(fd)))
            continue;
        // Sockets already set are not counted, so a repeated call over the same connections
        // returns 0.
        if (isLowDelay(static_cast<int>(fd)))
            continue;
        const int on = 1;
        if (::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == 0)
            ++count;
    }
    ::closedir(folder);
    return count;
}

bool VokLowDelaySockets::isLowDelay(int fd)
{
    int on = 0;
    socklen_t length = sizeof(on);
    return ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0 && on != 0;
}
