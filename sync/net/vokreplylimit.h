#pragma once

#include <QString>
#include <QtGlobal>

// What the reply of one kind of request to the sync server may be: the most
// bytes it can honestly have, and the longest its request may take in all.
// A session refuses a reply that announces more than its kind's bytes as
// soon as its headers come, cuts one that grows past them, and ends every
// request at its kind's ceiling whatever length the reply announced: a
// server that lies about a length, or sends a byte now and then, keeps
// nobody waiting longer than that, and no reply larger than its kind is
// read, kept or parsed.
struct VokReplyLimit
{
    // The whole reply's bytes; a resumed download counts what is on disk.
    qint64 maxBytes = 0;
    // The longest the request may take, redirects included.
    int ceilingMs = 0;

    bool isSet() const { return maxBytes > 0 && ceilingMs > 0; }
};

namespace VokReplyLimits {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

// A reply of a few kilobytes that has not come within two minutes is not
// coming; a bulk reply gets five.
constexpr int ShortReplyCeilingMs = 2 * 60 * 1000;
constexpr int BulkReplyCeilingMs = 5 * 60 * 1000;
// A pack download resumes where it was cut, so it may take longer.
constexpr int PackCeilingMs = 30 * 60 * 1000;

// The account's answers (login, registration, comments, the password
// forms, the check-code address, logout): a small JSON object; a check-code
// picture the server keeps under its sync paths is as small.
constexpr VokReplyLimit Account{64 * KiB, ShortReplyCeilingMs};
// The user's record and preferences, read on the GUI thread at a login.
constexpr VokReplyLimit UserInfo{256 * KiB, ShortReplyCeilingMs};
// An md5 file: 32 hex digits.
constexpr VokReplyLimit Digest{4 * KiB, ShortReplyCeilingMs};
// The learning data: every memory row changed since the last sync, on a
// new computer all of them (some 180 bytes a row: 350,000 rows).
constexpr VokReplyLimit LearningData{64 * MiB, BulkReplyCeilingMs};
// The extended user information, the base data and linked items.
constexpr VokReplyLimit SyncData{16 * MiB, BulkReplyCeilingMs};
// The zips of the book list, the book apps and the pack md5 list.
constexpr VokReplyLimit Archive{64 * MiB, BulkReplyCeilingMs};
// A picture, a sound, a check-code image: anything else.
constexpr VokReplyLimit File{8 * MiB, BulkReplyCeilingMs};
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
