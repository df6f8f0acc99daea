#pragma once

#include <string>

#include <QString>

namespace httplib {
struct Request;
} // namespace httplib

// The texts the account and sync routes answer a person with, in the
// language the client asks for in its Accept-Language header: Chinese,
// Japanese or English; English when it asks for none of them or sends no
// header. Only the texts change: the fields and codes of a reply stay the
// same in every language.
namespace standinmessages {

enum class Message {
    WrongCheckCode,
    PasswordLength,
    PasswordsDiffer,
    BadEmail,
    EmailTaken,
    UsernameBlank,
    UsernameTaken,
    AccountNotStored,
    WrongLogin,
    TextBlank,
    NoAccountForEmail,
    WrongTicket,
    WrongCurrentPassword,
    SessionExpired,
    UnreadableBody,
    RowsNotStored,
    UnknownAccount,
};

enum class Language { English, Chinese, Japanese };

// The language of an Accept-Language value: the known language of the
// highest weight ("zh-CN,zh;q=0.9,en;q=0.8" is Chinese); English when the
// value names none.
Language languageOf(const std::string& acceptLanguage);
// The language's primary tag: "en", "zh" or "ja".
QString code(Language language);
// The language a request asks for.
Language languageOf(const httplib::Request& request);
QString text(Message message, Language language);
// The text in the language the request asks for.
QString text(const httplib::Request& request, Message message);

} // namespace standinmessages
