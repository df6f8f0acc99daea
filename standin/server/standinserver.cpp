#include "standinserver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <httplib.h>

#include "standinfiles.h"
#include "standinroutes.h"
#include "standintext.h"
#include "standinupdates.h"
#include "standinweibo.h"
#include "vokreplylimit.h"

const size_t StandinServer::MaxBodyBytes = static_cast<size_t>(VokReplyLimits::LargestRequestBytes);

namespace {

const char* const SessionCookie = "VOKSESSION";
// Longer than the program's idle limit on a transfer: the client, not the
// server, decides that a reply has stalled.
constexpr time_t ClientPaceSeconds = 90;
// Padding goes out in pieces this large: a client's size limit, not the
// server's pace on a busy machine, is what a padded reply is about.
constexpr unsigned long long PadPieceBytes = 1024 * 1024;

// The fault in force for the request this worker thread is answering: the
// switch handler picks it before routing, send() applies what is left.
thread_local std::optional<StandinSwitch> t_fault;

std::string cookieValue(const httplib::Request& request, const std::string& name)
{
    const std::string cookies = request.get_header_value("Cookie");
    size_t at = 0;
    while (at < cookies.size()) {
        size_t end = cookies.find(';', at);
        if (end == std::string::npos)
            end = cookies.size();
        std::string pair = cookies.substr(at, end - at);
        const size_t first = pair.find_first_not_of(' ');
        pair = first == std::string::npos ? std::string() : pair.substr(first);
        if (pair.compare(0, name.size() + 1, name + "=") == 0)
            return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return std::string();
}

// A client that holds a connection open without a whole request on it (the
// web engine opens connections ahead of its requests) keeps a worker in its
// read, and a stop would wait out the read time for it. The
// stop ends at once every connection accepted on the port: a socket of this
// process whose own end is the port and that has a peer (the listening
// socket has none).
void endConnectionsOnPort(int port)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != port)
            continue;
        sockaddr_in peer{};
        length = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0)
            shutdown(fd, SHUT_RDWR);
    }
}

bool hasCredentials(const httplib::Request& request, const StandinSwitch& fault)
{
    const std::string expected = "Basic " + standintext::base64(fault.user + ":" + fault.password);
    return request.get_header_value("Authorization") == expected;
}

// Answers the faults that replace the whole reply; false lets the request
// through to its route.
bool answerFault(const StandinSwitch& fault, const httplib::Request& request, httplib::Response& response)
{
    switch (fault.kind) {
    case StandinSwitch::Redirect:
        response.status = 302;
        response.set_header("Location", fault.location);
        // A body the client must never mistake for the file.
        response.set_content("<html><body>Moved to " + fault.location + "</body></html>", "text/html");
        return true;
    case StandinSwitch::Unauthorized:
        if (hasCredentials(request, fault))
            return false;
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"vok stand-in\"");
        response.set_content("authorization required", "text/plain");
        return true;
    case StandinSwitch::NotFound:
        response.status = 404;
        response.set_content("not found", "text/plain");
        return true;
    case StandinSwitch::ServerError:
        response.status = 500;
        response.set_content("internal error", "text/plain");
        return true;
    default:
        return false;
    }
}

} // namespace

StandinServer::StandinServer(std::string root)
    : StandinServer([&root] {
        StandinOptions options;
        options.root = std::move(root);
        return options;
    }())
{
}

StandinServer::StandinServer(StandinOptions options)
    : m_options(std::move(options))
{
    if (!m_options.certificateFile.empty() && !m_options.keyFile.empty())
        m_server = std::make_unique<httplib::SSLServer>(m_options.certificateFile.c_str(), m_options.keyFile.c_str());
    else
        m_server = std::make_unique<httplib::Server>();
    // A reply's headers and body go out in separate writes: with Nagle's
    // delay the body would wait for the client's delayed acknowledgement of
    // the headers (about 40 ms on a kept-alive connection). Accepted sockets
    // take the option from the listening one.
    m_server->set_tcp_nodelay(true);
    // A client reads a large reply at its own pace (a busy computer, a slow
    // network) and gives up on it only after its own idle limit, seventy
    // seconds. The library's five seconds would close the connection on a
    // reader that is merely slow, and hand it a reply cut short.
    m_server->set_read_timeout(ClientPaceSeconds, 0);
    m_server->set_write_timeout(ClientPaceSeconds, 0);
    // Larger bodies are answered 413 before a route runs.
    m_server->set_payload_max_length(MaxBodyBytes);
    // The library's own options let a second server bind the same port
    // (SO_REUSEPORT), which then shares the connections with the first:
    // only a port left in TIME_WAIT may be taken again.
    m_server->set_socket_options([receive = m_options.receiveBufferBytes](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        // Accepted connections take it from the listening socket.
        if (receive > 0)
            setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &receive, sizeof(receive));
    });
    m_store = std::make_unique<StandinStore>(m_options.dataDir);
    installSwitchHandler();
    m_updates = std::make_unique<StandinUpdates>(*m_server, m_options.root);
    m_weibo = std::make_unique<StandinWeibo>(*m_server);
    addStandinRoutes(*this);
}

bool StandinServer::readFile(const std::filesystem::path& path, std::string& content)
{
    return standinfiles::readFile(path, content);
}

StandinServer::~StandinServer()
{
    stop();
}

void StandinServer::installSwitchHandler()
{
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        t_fault = m_switches.take(request.path);
        if (!t_fault)
            return httplib::Server::HandlerResponse::Unhandled;
        if (m_options.announceFaults)
            std::cout << "fault: " << request.path << std::endl;
        if (t_fault->kind == StandinSwitch::Stall)
            pause(t_fault->delayMs);
        if (answerFault(*t_fault, request, response)) {
            // The request's body was never read: the connection cannot
            // carry another request.
            response.set_header("Connection", "close");
            t_fault.reset();
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

void StandinServer::send(const httplib::Request&, httplib::Response& response, std::string body,
                         const std::string& contentType)
{
    const std::optional<StandinSwitch> fault = t_fault;
    t_fault.reset();
    if (!fault) {
        response.set_content(body, contentType.c_str());
        return;
    }
    switch (fault->kind) {
    case StandinSwitch::Malformed:
        body = standintext::malformed(body);
        break;
    case StandinSwitch::MissPart:
        body = standintext::withoutPart(body, fault->part);
        break;
    case StandinSwitch::IgnoreRange: {
        // A chunked reply carries no ranges: the whole body, status 200.
        auto shared = std::make_shared<std::string>(std::move(body));
        response.status = 200;
        response.set_chunked_content_provider(contentType.c_str(), [shared](size_t offset, httplib::DataSink& sink) {
            if (offset < shared->size())
                sink.write(shared->data() + offset, shared->size() - offset);
            else
                sink.done();
            return true;
        });
        return;
    }
    case StandinSwitch::Trickle: {
        auto shared = std::make_shared<std::string>(std::move(body));
        const int delay = fault->delayMs;
        // A type the server library never compresses: a compressor would
        // hold the bytes back instead of trickling them.
        const auto provider = [this, shared, delay](size_t offset, httplib::DataSink& sink) {
            return trickleByte(*shared, offset, delay, sink);
        };
        response.set_chunked_content_provider("application/octet-stream", provider);
        return;
    }
    case StandinSwitch::Lie: {
        auto shared = std::make_shared<std::string>(std::move(body));
        const int delay = fault->delayMs;
        // More than will ever come: a client that plans its wait by the
        // announced length waits as long as the length allows.
        const size_t Announced = static_cast<size_t>(fault->padBytes);
        // A type the server library never compresses, as for a trickle.
        response.set_content_provider(Announced, "application/octet-stream",
                                      [this, shared, delay](size_t offset, size_t, httplib::DataSink& sink) {
                                          return trickleByte(*shared, offset, delay, sink);
                                      });
        return;
    }
    case StandinSwitch::Pad: {
        // Made as it is sent, so a reply of hundreds of megabytes costs the
        // server no memory.
        std::string head = std::move(body);
        std::string tail;
        char fill = ' ';
        if (!head.empty() && head.front() == '{' && head.back() == '}') {
            head.pop_back();
            head += head.size() > 1 ? ",\"pad\":\"" : "\"pad\":\"";
            tail = "\"}";
            fill = 'x';
        }
        auto parts = std::make_shared<std::pair<std::string, std::string>>(std::move(head), std::move(tail));
        const unsigned long long padding = static_cast<unsigned long long>(fault->padBytes);
        const auto provider = [this, parts, padding, fill](size_t offset, httplib::DataSink& sink) {
            const std::string& first = parts->first;
            const std::string& last = parts->second;
            const unsigned long long end = first.size() + padding + last.size();
            if (offset >= end) {
                sink.done();
                return true;
            }
            std::string piece;
            if (offset < first.size()) {
                piece = first.substr(offset);
            } else if (offset < first.size() + padding) {
                piece.assign(
                    static_cast<size_t>(std::min<unsigned long long>(PadPieceBytes, first.size() + padding - offset)),
                    fill);
            } else {
                piece = last.substr(offset - first.size() - padding);
            }
            return sink.write(piece.data(), piece.size()) && !isStopping();
        };
        response.set_chunked_content_provider(contentType.c_str(), provider);
        return;
    }
    case StandinSwitch::Slow:
    case StandinSwitch::Truncate: {
        auto shared = std::make_shared<std::string>(std::move(body));
        const bool truncate = fault->kind == StandinSwitch::Truncate;
        const int delay = fault->delayMs;
        const size_t total = shared->size();
        response.set_content_provider(
            total, contentType.c_str(),
            [this, shared, truncate, delay, total](size_t offset, size_t length, httplib::DataSink& sink) {
                // Closing before the announced length is what a dropped
                // connection looks like to the client; held open first
                // without a byte, a stalled one.
                if (truncate && offset >= total / 2) {
                    if (delay > 0)
                        pause(delay);
                    return false;
                }
                size_t piece = std::min<size_t>(length, truncate ? total / 2 - offset : 512);
                if (piece == 0)
                    piece = std::min<size_t>(length, 1);
                sink.write(shared->data() + offset, piece);
                if (!truncate && delay > 0)
                    pause(delay);
                return true;
            });
        return;
    }
    default:
        break;
    }
    response.set_content(body, contentType.c_str());
}

// One byte of a trickled body (a blank past its end), then a pause: a byte
// now and then keeps any idle limit from ever firing.
bool StandinServer::trickleByte(const std::string& body, size_t offset, int delayMs, httplib::DataSink& sink)
{
    if (!sink.is_writable())
        return false;
    const char byte = offset < body.size() ? body.at(offset) : ' ';
    sink.write(&byte, 1);
    pause(delayMs);
    return !isStopping();
}

bool StandinServer::isStopping()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping;
}

void StandinServer::pause(int msecs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stopped.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return m_stopping; });
}

std::string StandinServer::sessionToken(const httplib::Request& request, httplib::Response& response)
{
    const std::string token = cookieValue(request, SessionCookie);
    if (!token.empty() && m_store->session(token))
        return token;
    const std::string fresh = m_store->createSession(0);
    response.set_header("Set-Cookie", std::string(SessionCookie) + "=" + fresh + "; Path=/; HttpOnly");
    return fresh;
}

std::string StandinServer::signedInUser(const httplib::Request& request)
{
    const std::string token = cookieValue(request, SessionCookie);
    if (token.empty())
        return std::string();
    const std::optional<StandinStore::Session> session = m_store->session(token);
    if (!session || session->uid.empty())
        return std::string();
    if (session->expires != 0 && session->expires <= static_cast<long long>(std::time(nullptr)))
        return std::string();
    return session->uid;
}

long long StandinServer::now() const
{
    const long long fixed = m_time;
    return fixed != 0 ? fixed : static_cast<long long>(std::time(nullptr));
}

long long StandinServer::sessionExpiry() const
{
    return m_options.sessionSeconds > 0 ? static_cast<long long>(std::time(nullptr)) + m_options.sessionSeconds : 0;
}

std::string StandinServer::lastCaptchaCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastCaptcha;
}

void StandinServer::setLastCaptchaCode(const std::string& code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastCaptcha = code;
}

std::string StandinServer::lastTicket(const std::string& email)
{
    std::string ticket;
    for (const StandinStore::Mail& mail : m_store->mails()) {
        if (mail.email == email)
            ticket = standintext::ticketOf(mail.body);
    }
    return ticket;
}

std::string StandinServer::baseUrl() const
{
    const bool secure = !m_options.certificateFile.empty() && !m_options.keyFile.empty();
    return std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/";
}

bool StandinServer::start(int port)
{
    m_error.clear();
    if (!m_store->isOpen()) {
        m_error = "cannot open the store in \"" + m_options.dataDir + "\" (" + m_store->error() + ")";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    errno = 0;
    bool bound = false;
    if (port == 0) {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        bound = m_port >= 0;
    } else {
        bound = m_server->bind_to_port("127.0.0.1", port);
    }
    if (!bound) {
        const int error = errno;
        m_port = 0;
        const std::string address = "127.0.0.1:" + std::to_string(port);
        m_error = error == EADDRINUSE ? address + " is already in use (is another server running there?)"
                                      : "cannot listen on " + address
                                            + (error != 0 ? std::string(" (") + std::strerror(error) + ")" : "");
        return false;
    }
    if (port != 0)
        m_port = port;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Requests that arrive before the loop runs wait in the listen backlog,
    // but callers expect a running server when start() returns, and a stop()
    // before the loop runs would be lost (the join after it would wait for
    // ever): on a busy machine the thread may take seconds to get there.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return m_server->is_running();
}

void StandinServer::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    if (m_server->is_running())
        m_server->stop();
    if (m_port > 0)
        endConnectionsOnPort(m_port);
    if (m_thread.joinable())
        m_thread.join();
}
