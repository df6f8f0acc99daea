#include "standinreply.h"

#include <QJsonArray>

#include <httplib.h>

#include "standinmessages.h"
#include "standinserver.h"

namespace standinreply {

namespace {
std::string withMode(const std::string& path)
{
    return path + "(?:/init_mode:1)?";
}
httplib::Server::Handler bound(StandinServer& server, Handler handler)
{
    return [&server, handler](const httplib::Request& request, httplib::Response& response) {
        handler(server, request, response);
    };
}
} // namespace

void get(StandinServer& server, const std::string& path, Handler handler)
{
    server.http().Get(withMode(path), bound(server, handler));
}

void post(StandinServer& server, const std::string& path, Handler handler)
{
    // Read here rather than by the HTTP library, which would refuse a form
    // body above its fixed 8 KiB with 413 before the route runs: the
    // program sends its learning data plain up to 10 KiB. The body stays
    // bounded by the server's payload limit (StandinServer::MaxBodyBytes).
    server.http().Post(withMode(path), [&server, handler](const httplib::Request& request, httplib::Response& response,
                                                          const httplib::ContentReader& content) {
        std::string body;
        const bool read = content([&body](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        // The library answered a body beyond the limit, or one cut short.
        if (!read)
            return;
        // Where the library keeps a body it reads, so that a logger of the
        // server sees it too.
        const_cast<httplib::Request&>(request).body = std::move(body);
        handler(server, request, response);
    });
}

void sendJson(StandinServer& server, const httplib::Request& request, httplib::Response& response,
              const QJsonObject& reply)
{
    server.send(request, response, standintext::json(reply), "application/json");
}

QJsonObject success()
{
    return {{QStringLiteral("error"), 0}, {QStringLiteral("rtv"), true}};
}

QJsonObject failure(int code, const QString& message, const QJsonObject& fieldErrors)
{
    QJsonObject reply{{QStringLiteral("error"), code}, {QStringLiteral("errmsg"), message}};
    if (!fieldErrors.isEmpty())
        reply.insert(QStringLiteral("errors"), fieldErrors);
    return reply;
}

void addFieldError(QJsonObject& errors, const QString& field, const QString& text)
{
    QJsonArray texts = errors.value(field).toArray();
    texts.append(text);
    errors.insert(field, texts);
}

bool readForm(StandinServer& server, const httplib::Request& request, httplib::Response& response,
              standintext::Form& form)
{
    const size_t mark = request.target.find('?');
    const std::string query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
    const bool zlib = standintext::value(standintext::parseForm(query), "enc") == "zlib";
    if (standintext::requestForm(query, request.body, zlib, form, StandinServer::MaxBodyBytes))
        return true;
    sendJson(server, request, response,
             failure(400, standinmessages::text(request, standinmessages::Message::UnreadableBody)));
    return false;
}

std::string signedIn(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    const std::string uid = server.signedInUser(request);
    if (uid.empty())
        sendJson(server, request, response,
                 failure(-1, standinmessages::text(request, standinmessages::Message::SessionExpired)));
    return uid;
}

std::string signedInForm(StandinServer& server, const httplib::Request& request, httplib::Response& response,
                         standintext::Form& form)
{
    if (!readForm(server, request, response, form))
        return std::string();
    return signedIn(server, request, response);
}

} // namespace standinreply
