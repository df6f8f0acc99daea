/*
 * Picks a reply's byte limit from the request's address, or from the catalogue's size for a pack.
 * The address tests run in order and the first match wins, so a sync path is judged by its name
 * before any file ending counts.
 */
#include "vokreplylimit.h"

#include <QUrl>

namespace VokReplyLimits {

namespace {

// The name after "sync3/" in a path ("userInfo" of "/base/sync3/userInfo/x").
QString syncPathName(const QString& path)
{
    static const QLatin1String marker("sync3/");
    const int at = path.indexOf(marker);
    if (at < 0)
        return QString();
    const QString rest = path.mid(at + marker.size());
    return rest.section(QLatin1Char('/'), 0, 0);
}

} // namespace

VokReplyLimit forUrl(const QString& url)
{
    // Only the path is compared, so "a.zip?v=1" still ends in ".zip".
    const QString path = QUrl(url).path();
    const QString name = syncPathName(path);
    if (name == QLatin1String("userInfo"))
        return UserInfo;
    if (name == QLatin1String("dynamicData"))
        return LearningData;
    if (name == QLatin1String("userExtendInfo") || name == QLatin1String("baseData")
        || name == QLatin1String("linkData")) {
        return SyncData;
    }
    if (!name.isEmpty() || path.endsWith(QLatin1String("site/logout")))
        return Account;
    if (path.endsWith(QLatin1String(".md5")))
        return Digest;
    if (path.endsWith(QLatin1String(".zip")))
        return Archive;
    return File;
}

VokReplyLimit forPack(qint64 catalogueBytes)
{
    if (catalogueBytes <= 0)
        return {UnsizedPackBytes};
    // For 4 MiB this gives 4 + 1 + 1 = 6 MiB.
    return {catalogueBytes + catalogueBytes / 4 + MiB};
}

} // namespace VokReplyLimits
