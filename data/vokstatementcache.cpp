#include "vokstatementcache.h"

#include <memory>

#include <QHash>
#include <QThreadStorage>

namespace {
// Enough for the hot statements of a thread; a full cache starts again.
constexpr int MaxStatements = 64;

struct Cache
{
    QHash<QString, std::shared_ptr<QSqlQuery>> statements;
};

// Owned by Qt's per-thread storage, like the thread's connections, so that
// the two are torn down by the same mechanism when the thread ends; either
// may go first.
QThreadStorage<Cache*>& storage()
{
    static QThreadStorage<Cache*> caches;
    return caches;
}

Cache& cache()
{
    if (!storage().hasLocalData())
        storage().setLocalData(new Cache);
    return *storage().localData();
}

QString keyOf(const QSqlDatabase& db, const QString& sql)
{
    return db.connectionName() + QChar(0x1f) + sql;
}
} // namespace

QSqlQuery* VokStatementCache::query(const QSqlDatabase& db, const QString& sql)
{
    if (!db.isOpen())
        return nullptr;
    Cache& own = cache();
    const QString key = keyOf(db, sql);
    auto it = own.statements.find(key);
    if (it != own.statements.end()) {
        it.value()->finish();
        return it.value().get();
    }
    auto statement = std::make_shared<QSqlQuery>(db);
    statement->setForwardOnly(true);
    if (!statement->prepare(sql))
        return nullptr;
    if (own.statements.size() >= MaxStatements)
        own.statements.clear();
    own.statements.insert(key, statement);
    return statement.get();
}

void VokStatementCache::forget(const QString& connectionName)
{
    if (!storage().hasLocalData())
        return;
    Cache& own = *storage().localData();
    const QString prefix = connectionName + QChar(0x1f);
    for (auto it = own.statements.begin(); it != own.statements.end();) {
        if (it.key().startsWith(prefix))
            it = own.statements.erase(it);
        else
            ++it;
    }
}

QStringList VokStatementCache::statements(const QString& connectionName)
{
    QStringList texts;
    if (!storage().hasLocalData())
        return texts;
    const QString prefix = connectionName + QChar(0x1f);
    const Cache& own = *storage().localData();
    for (auto it = own.statements.cbegin(); it != own.statements.cend(); ++it) {
        if (it.key().startsWith(prefix))
            texts << it.key().mid(prefix.size());
    }
    texts.sort();
    return texts;
}
