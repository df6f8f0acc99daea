/*
 * Builds "column in(?,?,?)" for three values, marks and values in the same order; the column
 * becomes SQL text, so the program must name it.
 */
#include "voksqlcondition.h"

#include <QStringList>

VokSqlCondition VokSqlCondition::in(const QString& column, const QVariantList& values)
{
    if (values.isEmpty())
        return VokSqlCondition(QStringLiteral("0"));
    QStringList marks;
    marks.reserve(values.size());
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return VokSqlCondition(QStringLiteral("%1 in(%2)").arg(column, marks.join(',')), values);
}
