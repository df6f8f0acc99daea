/*
 * Flattens the book columns of a kbase's rows into one list and merges server rows into the same
 * table, both over the connection named core. The object keeps no state between calls. A failed
 * read is logged and looks like a kbase without books, while failed writes come back as a count.
 */
#include "vokestvocabbooks.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "vokdatabase.h"
#include "voksqlutil.h"

QVector<QString> VokEstvocabBooks::estvocabBookIdsByKbaseId(int kbiid)
{
    QVector<QString> ids;
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("core")));
    query.prepare(QStringLiteral("SELECT book1_id, book2_id, book3_id, book4_id FROM estvocabbooks WHERE kbiid = ?"));
    query.addBindValue(kbiid);
    if (!query.exec()) {
        qWarning().noquote() << "VokEstvocabBooks::estvocabBookIdsByKbaseId" << query.lastError().text() + ","
                             << query.lastQuery();
        return ids;
    }
    while (query.next()) {
        // A NULL column still appends an empty string: a row of NULL, b, NULL, NULL gives four
        // entries with b at index 1.
        for (int column = 0; column < 4; ++column)
            ids << (query.isNull(column) ? QString() : query.value(column).toString());
    }
    return ids;
}

int VokEstvocabBooks::update(const QVariant& rows)
{
    const QVariantList list = rows.toList();
    const QSqlDatabase core = VokDatabase::instance()->connection(QStringLiteral("core"));
    int errors = 0;
    // No transaction is begun here, so a failed row does not stop or undo the others.
    for (const QVariant& element : list) {
        const QVariantMap row = element.toMap();
        const VokSqlCondition condition(QStringLiteral("kbiid=?"), {row.value(QStringLiteral("kbiid")).toInt()});
        if (VokSqlUtil::updateRow(QStringLiteral("estvocabbooks"), row, condition, core) < 0)
            ++errors;
    }
    if (errors > 0)
        qWarning().noquote() << "VokEstvocabBooks::update errorNum = " << errors << ", total =" << list.size();
    return errors;
}
