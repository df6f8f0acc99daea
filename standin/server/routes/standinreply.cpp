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
    server.http().Post(withMode(path), bound(server, handler));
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
    if (standintext::requestForm(query, request.body, zlib, form))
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
