/*
 * Joins fixed-width hex fields into one id: kind 3 with n = 1 gives 5e0be10064656d6f03000001.
 */
#include "demoids.h"

QString DemoIds::id(Kind kind, int n)
{
    Q_ASSERT(n > 0 && n < 0x1000000);
    return QStringLiteral("%1%2%3%4")
        .arg(createdAt, 8, 16, QLatin1Char('0'))
        .arg(QStringLiteral("64656d6f")) // "demo"
        .arg(static_cast<int>(kind), 2, 16, QLatin1Char('0'))
        .arg(n, 6, 16, QLatin1Char('0'));
}
