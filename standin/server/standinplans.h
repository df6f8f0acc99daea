#pragma once

#include <string>

#include <QJsonObject>
#include <QVector>

class StandinStore;

// A user's study plans (schedules) as the stand-in keeps them: one per
// kbase, stored as synced rows of the kind "schedule". The study-plan page
// sets them and the user information hands them to the program.
class StandinPlans
{
public:
    struct Plan
    {
        int kbiid = 0;
        std::string bkid;
        int count = 0;
        double time = 0.0;
    };

    // False for no plan at all (no kbase, or neither a count nor hours) or
    // a value out of bounds; nothing is stored then.
    static bool save(StandinStore& store, const std::string& uid, const Plan& plan);
    // The user's plans, by kbase, as the program's schedules rows.
    static QVector<QJsonObject> of(StandinStore& store, const std::string& uid);
};
