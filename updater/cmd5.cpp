/*
 * Computes MD5 digests as hex text with QCryptographicHash, from memory in the constructor or by
 * streaming a device.
 */
#include "cmd5.h"

#include <QCryptographicHash>
#include <QIODevice>

CMD5::CMD5(const void* data, int length)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Null data or a length below one adds nothing, so the digest is that of empty input.
    if (data && length > 0)
        hash.addData(static_cast<const char*>(data), length);
    m_hex = hash.result().toHex();
    m_computed = true;
}

CMD5::~CMD5() = default;

const char* CMD5::hexDigest() const
{
    return m_computed ? m_hex.constData() : nullptr;
}

QByteArray CMD5::hexDigestOf(QIODevice* device)
{
    if (!device || !device->isReadable())
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(device) || !device->atEnd())
        return QByteArray();
    return hash.result().toHex();
}
