#include "vokduecounts.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokstatementcache.h"

namespace {
// The first column of a statement kept prepared on db; -1 when it fails.
qint64 firstValue(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery* query = VokStatementCache::query(db, sql);
    if (!query || !query->exec() || !query->next())
        return -1;
    const qint64 value = query->value(0).toLongLong();
    query->finish();
    return value;
}
} // namespace

QString VokDueCounts::stamp()
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return QString();
    // data_version moves when another connection commits to the file,
    // total_changes() when this one writes: together every write since.
    const qint64 version = firstValue(db, QStringLiteral("PRAGMA data_version"));
    const qint64 changes = firstValue(db, QStringLiteral("select total_changes()"));
    if (version < 0 || changes < 0)
        return QString();
    return QStringLiteral("%1\n%2\n%3\n%4 %5 %6")
        .arg(AppPref::instance()->currentUserId(), db.connectionName(), db.databaseName())
        .arg(version)
        .arg(changes)
        .arg(VokKrecords::instance()->countsGeneration());
}

bool VokDueCounts::keepsUp(const Kept& kept, const QString& stamp, uint now) const
{
    // A clock set back would leave items counted that are not due yet.
    return !stamp.isEmpty() && kept.stamp == stamp && now >= kept.at;
}

void VokDueCounts::forget()
{
    m_hasKbases = false;
    m_kbases = KeptKbases();
    m_books.clear();
}

QMap<int, int> VokDueCounts::byKbase(uint now)
{
    const QString before = stamp();
    if (m_hasKbases && keepsUp(m_kbases, before, now)) {
        QMap<int, int> due = m_kbases.due;
        bool counted = true;
        for (auto it = due.begin(); it != due.end() && counted; ++it) {
            const int between = VokMem::instance()->dueBetween(it.key(), m_kbases.at, now);
            counted = between >= 0;
            it.value() += between;
        }
        if (counted) {
            m_kbases.due = due;
            m_kbases.at = now;
            m_lastWhole = false;
            return due;
        }
    }
    m_lastWhole = true;
    QMap<int, int> due;
    const bool read = VokMem::instance()->dueByKbase(now, due);
    // A write that came while the rows were read leaves a count that may
    // hold part of it: the next one is whole again.
    m_hasKbases = read && !before.isEmpty() && stamp() == before;
    m_kbases.stamp = before;
    m_kbases.at = now;
    m_kbases.due = due;
    return due;
}

QPair<int, int> VokDueCounts::ofBook(const QString& bkid, uint now)
{
    VokKrecords* krecords = VokKrecords::instance();
    const QString before = stamp();
    const auto kept = m_books.find(bkid);
    if (kept != m_books.end() && keepsUp(*kept, before, now)) {
        QString source;
        const int between = krecords->dueBetween(bkid, kept->at, now, source);
        if (between >= 0 && source == kept->source) {
            kept->counts.second += between;
            kept->at = now;
            m_lastWhole = false;
            return kept->counts;
        }
    }
    m_lastWhole = true;
    KeptBook counted;
    const bool read = krecords->learnCountsAt(bkid, now, counted.counts, counted.source);
    if (read && !before.isEmpty() && stamp() == before) {
        counted.stamp = before;
        counted.at = now;
        m_books.insert(bkid, counted);
    } else {
        m_books.remove(bkid);
    }
    return counted.counts;
}
