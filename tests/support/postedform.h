#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace VokTest {

// The value of one field of a posted form body
// (application/x-www-form-urlencoded), decoded as UTF-8; empty when absent.
inline QString formField(const QByteArray& body, const QString& name)
{
    const QList<QByteArray> pairs = body.split('&');
    for (const QByteArray& pair : pairs) {
        const int equals = pair.indexOf('=');
        QByteArray key = pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        key.replace('+', ' ');
        value.replace('+', ' ');
        if (QUrl::fromPercentEncoding(key) == name)
            return QUrl::fromPercentEncoding(value);
    }
    return QString();
}

} // namespace VokTest
