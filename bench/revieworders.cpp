/*
 * Finds, for each of two sort orders, a seed that makes the store's random choice fall on it: it
 * seeds, asks the store for its ORDER BY text and compares that with the texts written here.
 * drawNext only sets such a seed again, so find has to succeed first on the same object.
 */
#include "revieworders.h"

#include <cstdio>

#include <QRegularExpression>

#include "vokkrecords.h"
#include "vokrandom.h"

namespace {
// An ORDER BY as a list of terms: without its keywords, quotes and table
// names, in lower case.
QString terms(QString order)
{
    // Backquotes go first, or a quoted table name would not match the word-and-dot pattern; outer
    // spaces and upper case go before the anchored lower-case prefix is looked for. So " ORDER BY
    // m.ts DESC, m.df" becomes "ts desc, df".
    order.remove(QLatin1Char('`'));
    order.remove(QRegularExpression(QStringLiteral("\\b\\w+\\.")));
    order = order.simplified().toLower();
    order.remove(QRegularExpression(QStringLiteral("^order by ")));
    return order;
}
} // namespace

bool ReviewOrders::find()
{
    bool found[2] = {false, false};
    for (quint32 seed = 1; seed < 64 && !(found[LevelFirst] && found[NewestFirst]); ++seed) {
        VokRandom::setSeed(seed);
        QString text;
        VokKrecords::instance()->reviewOrder(text);
        bool known = false;
        for (const Order order : {LevelFirst, NewestFirst}) {
            if (terms(text) != terms(orderBy(order, QStringLiteral("m"))))
                continue;
            known = true;
            // The first seed that gives an order is kept; drawing that order again changes
            // nothing.
            if (!found[order])
                m_seeds[order] = seed;
            found[order] = true;
        }
        if (!known) {
            std::fprintf(stderr, "the store reads a due page in an order no floor reads:%s\n", qPrintable(text));
            VokRandom::reseed();
            return false;
        }
    }
    VokRandom::reseed();
    if (!found[LevelFirst] || !found[NewestFirst])
        std::fprintf(stderr, "the store drew one review order only\n");
    return found[LevelFirst] && found[NewestFirst];
}

void ReviewOrders::drawNext(Order order) const
{
    VokRandom::setSeed(m_seeds[order]);
}

const char* ReviewOrders::name(Order order)
{
    return order == LevelFirst ? "level first" : "newest answer first";
}

QString ReviewOrders::orderBy(Order order, const QString& alias)
{
    return order == LevelFirst ? QStringLiteral("%1.level DESC, %1.df, %1.ts DESC").arg(alias)
                               : QStringLiteral("%1.ts DESC, %1.df, %1.level DESC").arg(alias);
}

QString ReviewOrders::index(Order order)
{
    return order == LevelFirst ? QStringLiteral("mems_uid_order_level") : QStringLiteral("mems_uid_order_ts");
}
