/*
 * Plays a microblog service: a sign-in that ends in a redirect, and two ways to post. The
 * authorisation page links to allow and deny; allow issues a token and hands it over in the
 * redirect address. The text and picture routes each build a Post and pass it to accept, which
 * checks the token against those issued and records the post. One mutex guards switches, tokens
 * and posts. Issued tokens stay known as long as the object lives: their lifetime is reported to
 * the client but not enforced.
 */
#include "standinweibo.h"

#include <httplib.h>

#include <QByteArray>
#include <QJsonObject>

#include "standintext.h"

namespace {

const char* const HtmlType = "text/html; charset=utf-8";

std::string percentEncoded(const std::string& text)
{
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

// Like the real service, which only sends a token to the address the
// program registered, the stand-in only redirects back to this machine.
bool isLoopbackAddress(const std::string& url)
{
    // Each prefix ends in ":" or "/", so a longer host name that merely starts with the same
    // digits does not match. "localhost" is refused as well.
    for (const char* prefix : {"http://127.0.0.1:", "http://127.0.0.1/", "https://127.0.0.1:", "https://127.0.0.1/"}) {
        if (url.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
            return true;
    }
    return false;
}

// The title is escaped here but the body goes in as it is, so callers must escape any request text
// they put into it.
std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + standintext::htmlEscaped(title)
           + "</title><style>body{font-family:sans-serif;margin:1.2em;color:#223}"
             "a.button{display:inline-block;padding:.5em 1.6em;margin:.4em;border-radius:4px;"
             "text-decoration:none;color:#fff;background:#e6162d}a#deny{background:#888}</style></head><body>"
           + body + "</body></html>";
}

// Several refusals share status 400; the error_code in the JSON body tells them apart.
void sendError(httplib::Response& response, int status, const std::string& error, int code)
{
    QJsonObject reply;
    reply["error"] = QString::fromStdString(error);
    reply["error_code"] = code;
    response.status = status;
    response.set_content(standintext::json(reply), "application/json");
}

} // namespace

StandinWeibo::StandinWeibo(httplib::Server& server)
{
    server.Get("/weibo/oauth2/authorize", [this](const httplib::Request& request, httplib::Response& response) {
        authorizePage(request, response);
    });
    server.Get("/weibo/oauth2/authorize/allow", [this](const httplib::Request& request, httplib::Response& response) {
        allow(request, response);
    });
    server.Get("/weibo/oauth2/authorize/deny", [this](const httplib::Request& request, httplib::Response& response) {
        deny(request, response);
    });
    server.Post("/weibo/2/statuses/update.json", [this](const httplib::Request& request, httplib::Response& response) {
        update(request, response);
    });
    server.Post("/weibo/2/statuses/upload.json", [this](const httplib::Request& request, httplib::Response& response) {
        upload(request, response);
    });
}

void StandinWeibo::setSwitches(const StandinWeiboSwitches& switches)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switches = switches;
}

StandinWeiboSwitches StandinWeibo::switches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_switches;
}

std::vector<StandinWeibo::Post> StandinWeibo::posts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posts;
}

std::vector<std::string> StandinWeibo::issuedTokens() const
{
    // The set sorts tokens as text, not by time of issue: the one ending in "standin10" comes
    // before the one ending in "standin2".
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<std::string>(m_tokens.begin(), m_tokens.end());
}

void StandinWeibo::authorizePage(const httplib::Request& request, httplib::Response& response)
{
    const std::string clientId = request.get_param_value("client_id");
    const std::string redirect = request.get_param_value("redirect_uri");
    // A missing parameter reads as an empty string, so it is refused here too.
    if (clientId.empty() || !isLoopbackAddress(redirect)) {
        response.status = 400;
        response.set_content(page("Authorisation", "<p>invalid_request: the program is not registered for "
                                                    "this address.</p>"),
                             HtmlType);
        return;
    }
    // Both links carry the redirect address along, because nothing is remembered on the server
    // between this page and the click.
    const std::string query = "?redirect_uri=" + percentEncoded(redirect) + "&client_id=" + percentEncoded(clientId);
    response.set_content(
        page("Authorisation",
             "<h1>Connect your account</h1><p>The program <b>" + standintext::htmlEscaped(clientId)
                 + "</b> asks to post on your behalf.</p><p><a class=\"button\" id=\"allow\" href=\"/weibo/oauth2/"
                   "authorize/allow"
                 + query + "\">Allow</a><a class=\"button\" id=\"deny\" href=\"/weibo/oauth2/authorize/deny" + query
                 + "\">Deny</a></p>"),
        HtmlType);
}

void StandinWeibo::allow(const httplib::Request& request, httplib::Response& response)
{
    const std::string redirect = request.get_param_value("redirect_uri");
    // Checked again because this route can be opened directly, without the page before it.
    if (!isLoopbackAddress(redirect)) {
        response.status = 400;
        response.set_content(page("Authorisation", "<p>redirect_uri_mismatch</p>"), HtmlType);
        return;
    }
    std::string fragment;
    {
        // Numbering the token, storing it and reading the switches share one lock, so parallel
        // requests cannot get the same token.
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string token = "2.00standin" + std::to_string(m_nextToken++);
        m_tokens.insert(token);
        fragment = "#access_token=" + token;
        // Zero is still sent as a lifetime; only a negative value leaves the field out.
        if (m_switches.expiresIn >= 0)
            fragment += "&expires_in=" + std::to_string(m_switches.expiresIn);
        fragment += "&remind_in=" + std::to_string(m_switches.expiresIn) + "&uid=1000001";
    }
    // A browser keeps the part after "#" to itself, so the client has to take the token from the
    // redirect address, not from a request it receives.
    response.set_redirect(redirect + fragment);
}

void StandinWeibo::deny(const httplib::Request& request, httplib::Response& response)
{
    const std::string redirect = request.get_param_value("redirect_uri");
    if (!isLoopbackAddress(redirect)) {
        response.status = 400;
        response.set_content(page("Authorisation", "<p>redirect_uri_mismatch</p>"), HtmlType);
        return;
    }
    response.set_redirect(redirect + "?error_uri=%2Foauth2%2Fauthorize&error=access_denied&error_code=21330");
}

void StandinWeibo::update(const httplib::Request& request, httplib::Response& response)
{
    const standintext::Form form = standintext::parseForm(request.body);
    Post post;
    post.token = standintext::value(form, "access_token");
    post.status = standintext::value(form, "status");
    accept(post, response);
}

void StandinWeibo::upload(const httplib::Request& request, httplib::Response& response)
{
    if (!request.is_multipart_form_data()) {
        sendError(response, 400, "not a multipart form", 10001);
        return;
    }
    Post post;
    // A missing part yields empty content; an empty token was never issued, so accept refuses it.
    post.token = request.get_file_value("access_token").content;
    post.status = request.get_file_value("status").content;
    const httplib::MultipartFormData picture = request.get_file_value("pic");
    // The picture is checked before the token, so an upload lacking both is answered with 20015,
    // not 21327.
    if (picture.content.empty() || picture.filename.empty()) {
        sendError(response, 400, "pic is null!", 20015);
        return;
    }
    post.pictureName = picture.filename;
    post.picture = picture.content;
    accept(post, response);
}

void StandinWeibo::accept(const Post& post, httplib::Response& response)
{
    // Held to the end so that the checks, the new post and its id belong together. The mutex is
    // not recursive: calling switches() or posts() from here would deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    // The order decides which error wins: a bad token comes before refusePosts, and that before an
    // empty text.
    if (m_switches.rejectTokens || m_tokens.count(post.token) == 0) {
        sendError(response, 401, "expired_token", 21327);
        return;
    }
    if (m_switches.refusePosts) {
        sendError(response, 400, "repeat content!", 20019);
        return;
    }
    if (post.status.empty()) {
        sendError(response, 400, "content is null!", 20008);
        return;
    }
    m_posts.push_back(post);
    QJsonObject reply;
    // The id is the count after adding, so the first post gets 1. Refused posts use up no number.
    reply["id"] = static_cast<qint64>(m_posts.size());
    reply["text"] = QString::fromStdString(post.status);
    response.set_content(standintext::json(reply), "application/json");
}
