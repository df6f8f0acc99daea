/*
 * Groups rows given as maps by their set of keys and passes each to the VokRowWriter made for that
 * set. write() checks the table on its first call and keeps the answer, then lines up the row's
 * values with the writer's columns and hands them over with the "_id" as text.
 */
#include "vokrowbatch.h"

#include <QDebug>

#include "vokrowwriter.h"
#include "voksqlutil.h"

VokRowBatch::VokRowBatch(const QString& table, const QSqlDatabase& connection)
    : m_table(table)
    , m_db(VokSqlUtil::resolve(connection))
{ }

VokRowBatch::~VokRowBatch() = default;

VokRowBatch::Writer& VokRowBatch::writerFor(const QVariantMap& row)
{
    // A QVariantMap is sorted by key, so rows filled in a different order still give the same list
    // and share a writer.
    const QStringList keys = row.keys();
    auto found = m_writers.find(keys);
    if (found != m_writers.end())
        return found->second;
    Writer& made = m_writers[keys];
    made.columns = VokSqlUtil::acceptedKeys(m_table, row, m_db);
    made.writer = std::make_unique<VokRowWriter>(m_table, made.columns, m_db);
    return made;
}

int VokRowBatch::write(const QVariantMap& row, const VokSqlCondition& condition)
{
    if (!m_checked) {
        m_checked = true;
        m_isTable = !VokSqlUtil::quotedTable(m_table, m_db).isEmpty();
        if (!m_isTable)
            qWarning() << "VokRowBatch: no table" << m_table;
    }
    if (!m_isTable)
        return VokRowWriter::LookUpFailed;
    const QVariant idValue = row.value(QStringLiteral("_id"));
    const QString idText =
        idValue.type() == QVariant::String ? idValue.toString() : vokutils::variantMapToString(idValue);
    Writer& writer = writerFor(row);
    QVariantList values;
    values.reserve(writer.columns.size());
    for (const QString& column : qAsConst(writer.columns))
        values << row.value(column);
    return writer.writer->write(values, condition, idText);
}
