/*
 * Passes an author row to the shared row writer, with an empty extra condition.
 */
#include "vokauthors.h"

#include "vokdatabase.h"
#include "voksqlutil.h"

int VokAuthors::update(const QVariantMap& row)
{
    return VokSqlUtil::updateRow(QStringLiteral("authors"), row, VokSqlCondition(),
                                 VokDatabase::instance()->connection());
}
