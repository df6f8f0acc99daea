#pragma once

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

// How a spoken text names its recorded voice file on the voice servers. The
// program asks for files by these names; the stand-in's builder lists the
// files its voice server keeps by the same names.
namespace VokVoiceFileName {

// The file name (without ".mp3") of a spoken text: line breaks dropped,
// every run of blanks and punctuation one "_", lower case, percent-encoded
// unless plain (the English kbase's names are not), and a name longer than
// 64 characters cut to 64 followed by "_" and the MD5 of the whole.
inline QString of(QString text, bool percentEncoded)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]|<br *\\/{0,1}>"));
    static const QRegularExpression separators(QStringLiteral("[ \\-,.?!:;'\"`()\\[\\]{}*/]+"));
    text.remove(breaks);
    text.replace(separators, QStringLiteral("_"));
    text = text.toLower();
    if (percentEncoded)
        text = QString::fromLatin1(QUrl::toPercentEncoding(text));
    if (text.size() > 64)
        text = text.left(64) + "_"
               + QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    return text;
}

// The path below a voice server of a name of the English kbase kbiid: filed
// under the name's first character. Empty for an empty name.
inline QString englishPath(int kbiid, const QString& name)
{
    if (name.isEmpty())
        return QString();
    return QStringLiteral("/books/voices/%1/voice/%2/%3.mp3").arg(kbiid).arg(name.at(0)).arg(name);
}

} // namespace VokVoiceFileName
