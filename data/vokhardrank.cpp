#include "vokhardrank.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokmemstat.h"
#include "voksqlutil.h"

namespace {
constexpr int MinorSteps = 5;
} // namespace

void VokHardrank::init()
{
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("core")));
    if (!query.exec(QStringLiteral("SELECT id, hours FROM hardranks order by ord"))) {
        qWarning().noquote() << "VokHardrank::init" << query.lastError().text();
        return;
    }
    QVector<int> loaded;
    while (query.next()) {
        // Grades must be numbered 1, 2, 3, ... in order; after a gap every
        // later row is out of sequence too.
        if (query.value(0).toUInt() != uint(loaded.size() + 1)) {
            qWarning() << "hardranks data error!";
            continue;
        }
        loaded.append(query.value(1).toInt());
    }
    QMutexLocker lock(&m_mutex);
    m_hours = loaded;
}

QVector<int> VokHardrank::hours()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_hours.isEmpty())
            return m_hours;
    }
    init();
    QMutexLocker lock(&m_mutex);
    return m_hours;
}

int VokHardrank::rankOfCurrentUser(int* minor)
{
    // Nobody signed in yet (the home page is built first): no score, and no
    // user's file to ask.
    const QString uid = AppPref::instance()->currentUserId();
    return rankOfScore(uid.isEmpty() ? 0 : VokMemStat::instance()->totalScore(uid), minor);
}

int VokHardrank::rankOfScore(qint64 score, int* minor)
{
    *minor = 0;
    // Less than one unit is the start of grade 1, even before any grade is
    // known.
    const qint64 units = score > 0 ? score / ScoreUnit : 0;
    if (units == 0)
        return 1;
    const QVector<int> widths = hours();
    qint64 cumulative = 0;
    for (int i = 0; i < widths.size(); ++i) {
        const int h = widths.at(i);
        // A grade without width has no units of its own; it is passed over
        // rather than divided by.
        if (h <= 0)
            continue;
        const qint64 upper = cumulative + qint64(MinorSteps) * h;
        if (units <= upper) {
            *minor = int((units - cumulative) / h);
            return i + 1;
        }
        cumulative = upper;
    }
    *minor = MinorSteps;
    return widths.size();
}

int VokHardrank::update(const QVariant& rows)
{
    {
        QMutexLocker lock(&m_mutex);
        m_hours.clear();
    }
    const QSqlDatabase core = VokDatabase::instance()->connection(QStringLiteral("core"));
    const QVariantList list = rows.toList();
    const int result = VokSqlUtil::insertVariantRows(QStringLiteral("hardranks"), list, core);
    // The grade number is the server's id; a newly inserted row was given a
    // local id of its own, so the server's number is put back.
    for (const QVariant& element : list) {
        const QVariantMap row = element.toMap();
        const QString objectId = VokSqlUtil::valueText(row.value(QStringLiteral("_id")), QStringLiteral("_id"),
                                                       QStringLiteral("hardranks"));
        if (!row.contains(QStringLiteral("id")) || objectId.isEmpty())
            continue;
        QSqlQuery query(core);
        query.prepare(QStringLiteral("update hardranks set id = ? where _id = ?"));
        query.addBindValue(row.value(QStringLiteral("id")).toInt());
        query.addBindValue(objectId);
        if (!query.exec())
            qWarning().noquote() << "VokHardrank::update" << query.lastError().text();
    }
    return result;
}
