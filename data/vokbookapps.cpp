/*
 * Reads the tree of book apps and the books of a book set from the books connection, one id at a
 * time. Both lookups fetch the connection again on each call and answer empty while it is closed.
 * children() reads the parent's id list, then one row for each id, and keeps nothing.
 * getRelatedBooks() answers from a map guarded by the mutex and goes to the table on a miss.
 * forgetBooks() has to be called when the table is replaced, or the old lists go on being served.
 */
#include "vokbookapps.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "vokdatabase.h"

namespace {
QSqlDatabase booksConnection()
{
    return VokDatabase::instance()->connection(QStringLiteral("books"));
}

// KeepEmptyParts gives at least one part, so an empty text becomes a list of one empty id and
// "a,,b" becomes "a", "" and "b".
QVector<QString> splitIds(const QString& text)
{
    QVector<QString> ids;
    for (const QString& id : text.split(QLatin1Char(','), Qt::KeepEmptyParts))
        ids << id;
    return ids;
}
} // namespace

QVector<QVariantMap> VokBookapps::children(const QString& id)
{
    QVector<QVariantMap> rows;
    const QSqlDatabase db = booksConnection();
    // The books database opens with the first user's file: before that
    // there is nothing to read, and nothing to warn about.
    if (!db.isOpen())
        return rows;
    QSqlQuery parent(db);
    parent.prepare(QStringLiteral("select children from bookapps where _id = ?"));
    parent.addBindValue(id);
    if (!parent.exec()) {
        qWarning() << "VokBookapps::children" << parent.lastError().text() << parent.lastQuery();
        return rows;
    }
    if (!parent.next())
        return rows;
    const QVector<QString> childIds = splitIds(parent.value(0).toString());
    QSqlQuery child(db);
    child.prepare(QStringLiteral("select _id, name, type, session_items, shortcut from bookapps where _id = :bookappid"));
    // One prepared statement is bound again for each id; a child that fails is skipped and the
    // others are still listed.
    for (const QString& childId : childIds) {
        child.bindValue(QStringLiteral(":bookappid"), childId);
        if (!child.exec()) {
            qWarning() << "VokBookapps::children" << child.lastError().text() << child.lastQuery();
            continue;
        }
        if (!child.next())
            continue;
        rows << QVariantMap{{QStringLiteral("id"), child.value(0).toString()},
                            {QStringLiteral("name"), child.value(1).toString()},
                            {QStringLiteral("type"), child.value(2).toInt()},
                            {QStringLiteral("session_count"), child.value(3).toInt()},
                            {QStringLiteral("shortcut"), child.value(4).toInt()}};
    }
    return rows;
}

QVector<QString> VokBookapps::getRelatedBooks(const QString& id)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto cached = m_relatedBooks.constFind(id);
        if (cached != m_relatedBooks.constEnd())
            return cached.value();
    }
    const QSqlDatabase db = booksConnection();
    if (!db.isOpen())
        return {};
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT * FROM bookapps WHERE _id = ?"));
    query.addBindValue(id);
    if (!query.exec()) {
        qWarning() << "VokBookapps::getRelatedBooks " << query.lastError().text() << "," << query.lastQuery();
        return {};
    }
    if (!query.next())
        return {};
    const QSqlRecord record = query.record();
    // The select takes whatever columns the table has, so bkid is looked up first and its absence
    // counts as empty.
    const QString bkid = record.indexOf(QStringLiteral("bkid")) >= 0 ? record.value(QStringLiteral("bkid")).toString()
                                                                      : QString();
    const QVector<QString> books = bkid.isEmpty() ? splitIds(record.value(QStringLiteral("books")).toString())
                                                  : QVector<QString>{bkid};
    // The lock is not held during the query: two threads that miss together both read the row, and
    // the later insert replaces the earlier.
    QMutexLocker lock(&m_mutex);
    m_relatedBooks.insert(id, books);
    return books;
}

void VokBookapps::forgetBooks()
{
    QMutexLocker lock(&m_mutex);
    m_relatedBooks.clear();
}

bool VokBookapps::update(const QVariantList& rows)
{
    Q_UNUSED(rows)
    return true;
}
