#include "vokattachedbookpack.h"

#include <QHash>
#include <QMutex>
#include <QPair>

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
    // The columns of an attached pack are read once per attachment. A
    // connection's name and the pack's alias may name another file later
    // (the user connection reopened for another user, whose notebook is
    // another file), so the columns are kept with the number of the
    // attachment they were read of.
    static QMutex mutex;
    static QHash<QString, QPair<quint64, QStringList>> columns;
    const QString key = m_db.connectionName() + QLatin1Char('\n') + m_alias;
    const quint64 number = VokPackDatabases::instance()->attachmentNumber(m_packId);
    m_number = number;
    if (number != 0) {
        QMutexLocker lock(&mutex);
        const auto it = columns.constFind(key);
        if (it != columns.constEnd() && it->first == number)
            m_columns = it->second;
    }
    if (!m_columns.isEmpty())
        return;
    m_columns = krecords->fieldsForQueryKrecord(m_db, m_alias);
    if (!m_columns.isEmpty() && number != 0) {
        QMutexLocker lock(&mutex);
        columns.insert(key, {number, m_columns});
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
