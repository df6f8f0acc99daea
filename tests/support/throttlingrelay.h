#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QString>

#include "apppref.h"
#include "networkaccessmanager.h"

namespace VokTest {

// A loopback TCP relay in front of a server (the stand-in) that hands the
// server's replies on as a slow or broken network would: once armed, after
// the next so many bytes of replies it stops reading from the server for a
// while (the server's writes back up behind a reader that is still there),
// or it closes both ends of that connection (the client gets a reply cut
// short). Requests pass as they are. The settings' sync server points at
// the relay.
class ThrottlingRelay
{
public:
    explicit ThrottlingRelay(int targetPort)
        : m_targetPort(targetPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
            && ::listen(m_listener, 16) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
        AppPref::instance()->setServerDomain(baseUrl());
    }
    ~ThrottlingRelay()
    {
        // The client's kept-alive connections go first.
        NetworkAccessManager::destroyInstance();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_acceptor.join();
        for (std::thread& pipe : m_pipes)
            pipe.join();
        ::close(m_listener);
    }

    bool started() const { return m_port > 0; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

    // After the next afterBytes bytes of replies, the connection carrying
    // them stops reading from the server for pauseMs, once.
    void pauseReplies(long long afterBytes, int pauseMs) { arm(afterBytes, pauseMs, false); }
    // After the next afterBytes bytes of replies, that connection closes.
    void cutReplies(long long afterBytes) { arm(afterBytes, 0, true); }
    // Whether an armed pause or cut took place.
    bool fired()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fired;
    }

private:
    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void arm(long long afterBytes, int pauseMs, bool cut)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_left = afterBytes;
        m_pauseMs = pauseMs;
        m_cut = cut;
        m_fired = false;
    }

    bool stopping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopping;
    }

    void acceptLoop()
    {
        while (!stopping()) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            // A small window of its own, so that the server's writes back up
            // soon once the relay stops reading.
            const int window = 16 * 1024;
            ::setsockopt(server, SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
            const sockaddr_in target = loopback(m_targetPort);
            if (::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
                ::close(server);
                ::close(client);
                continue;
            }
            m_pipes.emplace_back([this, client, server] { relay(client, server); });
        }
    }

    // How many of the bytes read may go on before the armed fault, and
    // whether it fires with them.
    long long allowance(long long bytes, bool& fire, int& pauseMs, bool& cut)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fire = false;
        if (!m_armed || bytes < m_left) {
            if (m_armed)
                m_left -= bytes;
            return bytes;
        }
        const long long before = m_left;
        m_armed = false;
        m_fired = true;
        fire = true;
        pauseMs = m_pauseMs;
        cut = m_cut;
        return before;
    }

    static bool sendAll(int fd, const char* data, long long size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    void relay(int client, int server)
    {
        std::vector<char> buffer(16 * 1024);
        bool open = true;
        while (open && !stopping()) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(ends, 2, 50) <= 0)
                continue;
            if (ends[0].revents) {
                const ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
                open = got > 0 && sendAll(server, buffer.data(), got);
            }
            if (open && ends[1].revents) {
                const ssize_t got = ::recv(server, buffer.data(), buffer.size(), 0);
                if (got <= 0)
                    break;
                bool fire = false;
                int pauseMs = 0;
                bool cut = false;
                const long long passing = allowance(got, fire, pauseMs, cut);
                open = sendAll(client, buffer.data(), passing);
                if (fire && cut)
                    break;
                if (fire) {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_wake.wait_for(lock, std::chrono::milliseconds(pauseMs), [this] { return m_stopping; });
                }
                open = open && sendAll(client, buffer.data() + passing, got - passing);
            }
        }
        ::close(server);
        ::close(client);
    }

    int m_targetPort = 0;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::vector<std::thread> m_pipes;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_armed = false;
    long long m_left = 0;
    int m_pauseMs = 0;
    bool m_cut = false;
    bool m_fired = false;
};

} // namespace VokTest
