#include "vokstorespace.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QVariant>

namespace VokStoreSpace {

namespace {

qint64 pragmaValue(const QSqlDatabase& db, const char* name)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

} // namespace

bool isFull(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    const qint64 pages = pragmaValue(db, "page_count");
    const qint64 maxPages = pragmaValue(db, "max_page_count");
    if (pages >= 0 && maxPages > 0 && maxPages - pages < LowPages)
        return true;
    const QStorageInfo storage(QFileInfo(db.databaseName()).absolutePath());
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0
           && storage.bytesAvailable() < LowBytes;
}

} // namespace VokStoreSpace
