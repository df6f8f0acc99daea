#pragma once

#include <QString>
#include <QVector>

// Names every SQL statement that ran longer than a bound on the thread that
// installed the probe (the GUI thread): each SQLite connection the process
// opens from then on reports its statements' times to it, whoever opens
// it (the program's own connections, pack pools, Qt's driver).
class StallProbe
{
public:
    struct Stall
    {
        double ms = 0;
        QString sql;
        QString during;
    };

    // Call before the first connection is opened.
    static void install(double boundMs = 16.0);
    // What the stalls recorded from now on are listed under.
    static void setSection(const QString& name);
    // The stalls recorded so far; the list starts empty again.
    static QVector<Stall> take();
    // Prints the stalls with their sections, or that there was none.
    static void print(const QVector<Stall>& stalls);
};
