#pragma once

#include <QMutex>
#include <QObject>
#include <QVariant>
#include <QVector>

#include "voksingleton.h"

// The difficulty grade of the user's all-time learning score: a major number
// (the grade) and a minor number 0-5 (progress inside it). The grades are the
// rows of the core table "hardranks"; grade i spans 5 x hours(i) units of
// 7200 score points.
class VokHardrank : public QObject, public VokSingleton<VokHardrank>
{
    Q_OBJECT
    friend class VokSingleton<VokHardrank>;
public:
    static constexpr int ScoreUnit = 7200;

    // The current user's grade; the progress 0-5 is stored through minor.
    int rankOfCurrentUser(int* minor);
    // The grade of a score; the progress 0-5 is stored through minor.
    int rankOfScore(qint64 score, int* minor);
    // Loads the grades' widths from the core database.
    void init();
    // Writes the server's rows; the grades are read again on the next query.
    int update(const QVariant& rows);

private:
    VokHardrank() = default;
    QVector<int> hours();

    // hours of grade 1, 2, ...; empty until first needed and after update().
    QVector<int> m_hours;
    QMutex m_mutex;
};
