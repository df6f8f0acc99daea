#pragma once

#include <string>

#include <QJsonObject>
#include <QString>

#include "standintext.h"

class StandinServer;
namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// What the account and sync routes share: registering a path: JSON replies, the error object
// with its per-field texts, the request's form, and the signed-in user.
namespace standinreply {

using Handler = void (*)(StandinServer&, const httplib::Request&, httplib::Response&);
// Registers a handler of a sync-server path (a pattern). Outside online
// mode the client appends "/init_mode:1" to its paths: that form is
// answered too.
void get(StandinServer& server, const std::string& path, Handler handler);
void post(StandinServer& server, const std::string& path, Handler handler);

void sendJson(StandinServer& server, const httplib::Request& request, httplib::Response& response,
              const QJsonObject& reply);
// {"error":0,"rtv":true}: the account forms' success.
QJsonObject success();
// {"error":code,"errmsg":message}, with "errors" {field: [text]} when given.
QJsonObject failure(int code, const QString& message, const QJsonObject& fieldErrors = QJsonObject());
void addFieldError(QJsonObject& errors, const QString& field, const QString& text);

// The request's fields: query and body, a zlib body inflated. False (and a
// failure sent) when the body cannot be read.
bool readForm(StandinServer& server, const httplib::Request& request, httplib::Response& response,
              standintext::Form& form);
// The signed-in user; without one {"error":-1} is sent and "" returned.
std::string signedIn(StandinServer& server, const httplib::Request& request, httplib::Response& response);
// Both: the form of a request that needs a signed-in user; "" (the reply
// sent) when the body cannot be read or nobody is signed in.
std::string signedInForm(StandinServer& server, const httplib::Request& request, httplib::Response& response,
                         standintext::Form& form);

} // namespace standinreply
