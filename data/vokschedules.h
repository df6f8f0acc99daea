#pragma once

#include <vector>

#include <QObject>
#include <QString>
#include <QVariant>

#include "voksingleton.h"

// One study plan of a kbase: how many new items and how many hours a day,
// and from which book.
struct VokSchedule
{
    int kbiid = 0;
    QString bkid;
    // New items a day.
    int count = 0;
    // Learning hours a day.
    double time = 0.0;
};

// The current user's study plans (table schedules of the user database),
// written from the server's user information and read by the day's tasks and
// the remind dialog. Runs on any thread: the connection is the calling
// thread's own.
class VokSchedules : public QObject, public VokSingleton<VokSchedules>
{
    Q_OBJECT
    friend class VokSingleton<VokSchedules>;

public:
    // The current user's plans with a positive count or time, in row order;
    // empty when the query fails.
    std::vector<VokSchedule> schedules();
    // The first plan of the kbase; a default record when there is none.
    VokSchedule scheduleOf(int kbiid);
    // Removes the user's plans (empty: the current user's); false when the
    // statement failed.
    bool removeLocal(const QString& uid = QString());
    // Replaces the plans of user uid (empty: the current user) with the
    // server's rows (maps keyed by column). All or nothing: when a row
    // cannot be written the old plans stay. An empty list leaves the user
    // without plans.
    bool saveFromServer(const QVariant& rows, const QString& uid = QString());

private:
    VokSchedules() = default;
};
