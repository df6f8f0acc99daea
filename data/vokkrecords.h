#pragma once

#include <atomic>

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>

#include "vokkrecord.h"
#include "voksqlcondition.h"

class QSqlQuery;

// The one access point to table krecords wherever it lives: a book's pack
// (through the pack pool), the user's notebook and the cache database. Turns
// rows into records, looks items up, counts and lists a book's items,
// resolves link records and applies the server's notebook rows.
//
// Conditions passed in are program text with "?" placeholders; their values
// are bound. Runs on any thread: connections come from the pool and from
// VokDatabase::connection(), and the caches are guarded.
class VokKrecords : public QObject
{
    Q_OBJECT
public:
    static VokKrecords* instance();
    static void destroyInstance();

    // The mem columns that follow the krecord columns in a select.
    static QString memSelectList();

    static void readKrecord(const QSqlQuery& query, const QStringList& columnNames, VokKrecord& record,
                            int columnCount);
    static void readMem(const QSqlQuery& query, VokMemRecord& mem, int first);

    int getKrecordsBySql(const QSqlDatabase& connection, const QString& sql, const QVariantList& values,
                         QVector<VokKrecord>& records, int kbiid, const QString& bkid);
    VokKrecord krecordById(const QString& bkid, int id);
    VokKrecord krecordByUid(const QString& bkid, const QString& _id);
    int getKrecordsBySql(const QString& bkid, const QVector<int>& ids, QVector<QPair<int, QString>>& pairs,
                         bool answerField);
    int krecordIds(const QString& bkid, QVector<int>& ids, int mode,
                   const VokSqlCondition& condition = VokSqlCondition());
    int krecordsCount(const QString& bkid, bool distinct, bool plainOnly,
                      const VokSqlCondition& condition = VokSqlCondition());
    int getKrecords(const QString& bkid, QVector<VokKrecord>& records, int offset, int limit, bool withMems,
                    bool plainOnly, const VokSqlCondition& condition = VokSqlCondition(),
                    const QString& order = QString());

    void resolveLinks(QVector<VokKrecord>& records);
    bool resolveLink(VokKrecord& record, bool cacheFirst, bool withDictionary);

    QByteArray dataForSync();
    void update(const QString& text, bool full);
    bool deleteUnsynced();

    int bookIntegerId(const QString& bkid, const QString& attachName);
    // The column names of krecords on a connection, or of an attached pack.
    QStringList fieldsForQueryKrecord(const QSqlDatabase& db, const QString& attachName = QString());
    // " where ..." selecting a book's items (empty: no book part).
    VokSqlCondition bookCondition(const QStringList& columns, const QString& bkid, bool plainOnly,
                                  const QString& attachName);
    QString listOrder(int listMode, const QString& bkid, int kbiid);

    bool linkFlag() const { return m_linkFlag; }
    void setLinkFlag(bool on) { m_linkFlag = on; }

    // The per-book learn counts (new, due) kept between changes.
    bool cachedCounts(const QString& bkid, QPair<int, int>& counts);
    void storeCounts(const QString& bkid, const QPair<int, int>& counts);
    void dropCounts(const QString& bkid);

signals:
    void krecordChanged(const QString& bookId);
    void noteCountExceeded();

private:
    VokKrecords() = default;
    // The connection of a book's pack; packId receives the pack used.
    bool packConnection(const QString& bkid, QSqlDatabase& db, int& packId);
    void readMems(QVector<VokKrecord>& records, int from);
    VokSqlCondition fullCondition(const QStringList& columns, const QString& bkid, bool plainOnly,
                                  const VokSqlCondition& condition);
    bool resolveFrom(VokKrecord& record, const QString& place);

    QHash<QString, QPair<int, int>> m_counts;
    QHash<QString, int> m_bookIntegerIds;
    QMutex m_mutex;
    std::atomic<bool> m_linkFlag{true};
};
