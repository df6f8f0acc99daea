/*
 * Checks a study plan and stores it as a JSON row keyed by its kbase number, then turns a user's
 * stored rows back into JSON objects. Saving and reading share one row kind, so both must keep
 * using it.
 */
#include "standinplans.h"

#include <ctime>

#include <QJsonDocument>

#include "standinstore.h"
#include "standintext.h"

namespace {
const char* const Kind = "schedule";
// A day has 24 hours; no one studies more new items than a book holds.
constexpr double MaxHours = 24.0;
constexpr int MaxCount = 10000;

// Upper-case hex digits are refused as well: 24 characters with an "A" among them fail.
bool isObjectIdOrEmpty(const std::string& id)
{
    if (id.empty())
        return true;
    if (id.size() != 24)
        return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}
} // namespace

bool StandinPlans::save(StandinStore& store, const std::string& uid, const Plan& plan)
{
    // The range test on the time is negated so that NaN, which fails every comparison, is refused
    // too. A count of 0 with 1.5 hours passes; 0 with 0.0 does not.
    if (plan.kbiid <= 0 || plan.count < 0 || plan.count > MaxCount || !(plan.time >= 0.0 && plan.time <= MaxHours)
        || (plan.count == 0 && plan.time <= 0.0) || !isObjectIdOrEmpty(plan.bkid))
        return false;
    const QJsonObject row{{QStringLiteral("kbiid"), plan.kbiid},
                          {QStringLiteral("bkid"), QString::fromStdString(plan.bkid)},
                          {QStringLiteral("count"), plan.count},
                          {QStringLiteral("time"), plan.time}};
    return store.putRow(
        uid, Kind, {std::to_string(plan.kbiid), standintext::json(row), static_cast<long long>(std::time(nullptr))});
}

QVector<QJsonObject> StandinPlans::of(StandinStore& store, const std::string& uid)
{
    QVector<QJsonObject> plans;
    // A row whose text is not a JSON object still yields an entry, an empty object.
    for (const StandinStore::Row& row : store.rowsSince(uid, Kind, 0))
        plans << QJsonDocument::fromJson(QByteArray::fromStdString(row.json)).object();
    return plans;
}
