/*
 * Picks the language of a reply from the request's Accept-Language header and looks the text up in
 * a constant table. A request passes through languageOf, which weighs the header entry by entry
 * with parseEntry, and the resulting Language selects the column in text. English is the fallback
 * when the header names no known language. Nothing here changes state, so the functions can be
 * called in any order.
 */
#include "standinmessages.h"

#include <QStringList>

#include <httplib.h>

namespace standinmessages {

namespace {

// One message in each language. A new Message needs a row in the table, and a new Language needs a
// column here plus a case in languageOf, code and text.
struct Texts
{
    Message message;
    const char* english;
    const char* chinese;
    const char* japanese;
};

// UTF-8 throughout.
const Texts Table[] = {
    {Message::WrongCheckCode, "The verification code is incorrect.", "验证码不正确。",
     "確認コードが正しくありません。"},
    {Message::PasswordLength, "Password should be 6 to 16 characters.", "密码应为 6 到 16 个字符。",
     "パスワードは 6～16 文字にしてください。"},
    {Message::PasswordsDiffer, "The passwords do not match.", "两次输入的密码不一致。", "パスワードが一致しません。"},
    {Message::BadEmail, "Email is not a valid email address.", "邮箱地址无效。", "メールアドレスが正しくありません。"},
    {Message::EmailTaken, "Email has already been taken.", "该邮箱已被注册。",
     "このメールアドレスはすでに登録されています。"},
    {Message::UsernameBlank, "Username cannot be blank.", "用户名不能为空。", "ユーザー名を入力してください。"},
    {Message::UsernameTaken, "Username has already been taken.", "该用户名已被使用。",
     "このユーザー名はすでに使われています。"},
    {Message::AccountNotStored, "The account could not be stored.", "账号未能保存。",
     "アカウントを保存できませんでした。"},
    {Message::WrongLogin, "Incorrect email or password.", "邮箱或密码不正确。",
     "メールアドレスまたはパスワードが正しくありません。"},
    {Message::TextBlank, "Text cannot be blank.", "内容不能为空。", "本文を入力してください。"},
    {Message::NoAccountForEmail, "There is no account with this e-mail address.", "没有使用该邮箱的账号。",
     "このメールアドレスのアカウントはありません。"},
    {Message::WrongTicket, "The ticket code is wrong or used.", "校验码错误或已使用。",
     "チケットコードが違うか、すでに使われています。"},
    {Message::WrongCurrentPassword, "The current password is wrong.", "当前密码不正确。",
     "現在のパスワードが正しくありません。"},
    {Message::SessionExpired, "Your session has expired, please log in.", "会话已过期，请重新登录。",
     "セッションの有効期限が切れました。もう一度ログインしてください。"},
    {Message::UnreadableBody, "The compressed body cannot be read.", "无法读取压缩的请求内容。",
     "圧縮されたリクエストを読み取れません。"},
    {Message::RowsNotStored, "The rows were not stored.", "数据未能保存。", "データを保存できませんでした。"},
    {Message::UnknownAccount, "Unknown account.", "未知的账号。", "不明なアカウントです。"},
};

// One entry of the header: its primary language and its weight (1 without
// a "q"); weight 0 means "not this one".
bool parseEntry(const QString& entry, QString& primary, double& weight)
{
    // "zh-CN;q=0.9" gives "zh-CN" and "q=0.9". Even an empty entry gives one part, so first()
    // below has something to return.
    const QStringList parts = entry.split(QLatin1Char(';'));
    // The region is cut off and the case folded, so "zh-CN" and "ZH-tw" both become "zh".
    primary = parts.first().trimmed().section(QLatin1Char('-'), 0, 0).toLower();
    weight = 1.0;
    for (int i = 1; i < parts.size(); ++i) {
        const QString parameter = parts.at(i).trimmed();
        if (!parameter.startsWith(QLatin1String("q="), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // Skips the two characters of "q=". A weight that is no number, as in "q=high", counts as
        // 0, which makes the caller pass the entry over.
        weight = parameter.mid(2).toDouble(&ok);
        if (!ok)
            weight = 0.0;
    }
    // Fails for the empty entries that stray commas leave, as in "en,,ja".
    return !primary.isEmpty();
}

} // namespace

Language languageOf(const std::string& acceptLanguage)
{
    Language best = Language::English;
    double bestWeight = 0.0;
    const QStringList entries = QString::fromStdString(acceptLanguage).split(QLatin1Char(','));
    for (const QString& entry : entries) {
        QString primary;
        double weight = 0.0;
        // Starting from 0, the strict comparison drops entries of weight 0 and lets the earlier of
        // two equal ones stand: "ja,en" is Japanese.
        if (!parseEntry(entry, primary, weight) || weight <= bestWeight)
            continue;
        if (primary == QLatin1String("zh"))
            best = Language::Chinese;
        else if (primary == QLatin1String("ja"))
            best = Language::Japanese;
        else if (primary == QLatin1String("en"))
            best = Language::English;
        else
            continue;
        // Reached only for a known language. In "fr,ja;q=0.8" the French entry must not raise the
        // bar to 1, or Japanese at 0.8 would lose to the English default.
        bestWeight = weight;
    }
    return best;
}

QString code(Language language)
{
    switch (language) {
    case Language::Chinese:
        return QStringLiteral("zh");
    case Language::Japanese:
        return QStringLiteral("ja");
    case Language::English:
        break;
    }
    return QStringLiteral("en");
}

Language languageOf(const httplib::Request& request)
{
    // A request without the header gives an empty string here, which ends as English.
    return languageOf(request.get_header_value("Accept-Language"));
}

QString text(Message message, Language language)
{
    for (const Texts& texts : Table) {
        if (texts.message != message)
            continue;
        switch (language) {
        case Language::Chinese:
            return QString::fromUtf8(texts.chinese);
        case Language::Japanese:
            return QString::fromUtf8(texts.japanese);
        case Language::English:
            break;
        }
        return QString::fromUtf8(texts.english);
    }
    // Reached only by a message that has no row in the table; each present Message has one.
    return QString();
}

QString text(const httplib::Request& request, Message message)
{
    // Calls the overload above; the two differ in the order of their arguments as well as in their
    // types.
    return text(message, languageOf(request));
}

} // namespace standinmessages
