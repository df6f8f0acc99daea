#include "vokattachedbookpack.h"

#include <QHash>
#include <QMutex>

#include "vokpackdatabases.h"

#include "vokdatabase.h"
#include "vokkrecords.h"

VokAttachedBookPack::VokAttachedBookPack(VokKrecords* krecords, const QString& bkid)
    : m_krecords(krecords)
    , m_bkid(bkid)
    , m_attached(krecords->attachBookPack(bkid, m_packId, m_alias))
    , m_guard(m_packId, m_attached)
{
    if (!m_attached)
        return;
    m_db = VokDatabase::instance()->connection();
    // The columns of an attached pack are read once per connection and file.
    static QMutex mutex;
    static QHash<QString, QStringList> columns;
    const QString key = QStringLiteral("%1\n%2\n%3")
                            .arg(m_db.connectionName(), m_alias)
                            .arg(VokPackDatabases::instance()->generation(m_packId));
    {
        QMutexLocker lock(&mutex);
        m_columns = columns.value(key);
    }
    if (!m_columns.isEmpty())
        return;
    m_columns = krecords->fieldsForQueryKrecord(m_db, m_alias);
    if (!m_columns.isEmpty()) {
        QMutexLocker lock(&mutex);
        columns.insert(key, m_columns);
    }
}

VokSqlCondition VokAttachedBookPack::bookCondition(bool plainOnly) const
{
    return m_krecords->bookCondition(m_columns, m_bkid, plainOnly, m_alias);
}

QString VokAttachedBookPack::memFirstJoin() const
{
    return QStringLiteral("FROM mems as Mem CROSS JOIN `%1`.`krecords` as krecords on(krecords.ref_id = Mem.krid and "
                          "Mem.uid = ?)")
        .arg(m_alias);
}

QString VokAttachedBookPack::memJoin(bool left) const
{
    return memJoinText(m_alias, left);
}

QString VokAttachedBookPack::memJoinText(const QString& alias, bool left)
{
    return QStringLiteral("FROM `%1`.`krecords` as krecords %2 mems as Mem on(krecords.ref_id = Mem.krid and "
                          "Mem.uid = ?)")
        .arg(alias, left ? QStringLiteral("left join") : QStringLiteral("join"));
}
