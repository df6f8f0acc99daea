#pragma once

#include <QByteArray>

class QIODevice;

// The MD5 digest (RFC 1321) of a block of memory, as 32 lower-case hex
// digits. The digest is computed when the object is made; the data only has
// to live that long.
class CMD5
{
public:
    CMD5(const void* data, int length);
    virtual ~CMD5();

    // The zero-terminated 32-character text; null when nothing was computed.
    const char* hexDigest() const;

    // The digest of everything a device still has to read, read piece by
    // piece so that a large file never sits in memory whole; empty when the
    // device could not be read to its end.
    static QByteArray hexDigestOf(QIODevice* device);

private:
    bool m_computed = false;
    QByteArray m_hex;
};
