#pragma once

#include <QString>
#include <QtGlobal>

// What the reply of one kind of request to the sync server may be: the most
// bytes it can honestly have. A session refuses a reply that announces more
// than its kind's bytes as soon as its headers come and cuts one that grows
// past them, so no reply larger than its kind is read, kept or parsed; a
// server that lies about a length is refused at once, and one that sends a
// byte now and then falls below the pace of every transfer
// (VokTransferLimits). Time is never a kind's limit: a transfer that keeps
// the pace finishes however slow the line.
struct VokReplyLimit
{
    // The whole reply's bytes; a resumed download counts what is on disk.
    qint64 maxBytes = 0;

    bool isSet() const { return maxBytes > 0; }
};

namespace VokReplyLimits {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

// The account's answers (login, registration, comments, the password
// forms, the check-code address, logout): a small JSON object; a check-code
// picture the server keeps under its sync paths is as small.
constexpr VokReplyLimit Account{64 * KiB};
// The user's record and preferences, read on the GUI thread at a login.
constexpr VokReplyLimit UserInfo{256 * KiB};
// An md5 file: 32 hex digits.
constexpr VokReplyLimit Digest{4 * KiB};
// The learning data: every memory row changed since the last sync, on a
// new computer all of them (some 180 bytes a row: 350,000 rows).
constexpr VokReplyLimit LearningData{64 * MiB};
// The extended user information, the base data and linked items.
constexpr VokReplyLimit SyncData{16 * MiB};
// The zips of the book list, the book apps and the pack md5 list.
constexpr VokReplyLimit Archive{64 * MiB};
// A picture, a sound, a check-code image: anything else.
constexpr VokReplyLimit File{8 * MiB};
// A request's body carries no more than the server could send back of the
// same rows: a server takes every body up to the largest kind's bytes (the
// learning data of every row), as sent and once inflated.
constexpr qint64 LargestRequestBytes = LearningData.maxBytes;
// A pack the catalogue gives no size for.
constexpr qint64 UnsizedPackBytes = qint64(2048) * MiB;

// The limit of a request by what its address asks for: the sync paths by
// name, then md5 files, zips and anything else.
VokReplyLimit forUrl(const QString& url);
// A pack zip: the catalogue's size with a quarter more and a megabyte for
// the zip's own bytes (a packed file can come out a little larger than it
// went in); without a size, UnsizedPackBytes.
VokReplyLimit forPack(qint64 catalogueBytes);

} // namespace VokReplyLimits
