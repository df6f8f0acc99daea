#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Server time, object ids and the field escapes of the comma-separated row
// text exchanged with the server.
namespace vokutils {

// Current UTC time plus the server time offset.
QDateTime serverNowUtc();
// Current local time plus the server time offset.
QDateTime serverNow();
// serverNowUtc() as seconds since 1970, the "now" of every time stamp.
uint serverNowSecs();

// A new 24-hex-digit object id: 4 bytes of server time, 5 bytes fixed for
// the process, 3 bytes of a counter. Safe to call from any thread.
QString newObjectId();
uint objectIdTime(const QString& id);
QString objectIdDate(const QString& id);
// Exactly 24 lower-case hex digits: the only object id that may become part
// of a file name or a path.
bool isObjectId(const QString& id);

void escapeField(QByteArray& field);
QString unescapeField(const QString& text);
QString sqlEscape(const QString& text);

// Sets the id counter; lets a test reach the wrap of the three counter bytes
// without making sixteen million ids.
void setObjectIdCounter(quint32 value);

} // namespace vokutils
