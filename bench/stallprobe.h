#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Names what held the thread that installed the probe (the GUI thread) for
// longer than a bound, two ways:
// - every SQL statement that ran longer than the bound there: each SQLite
//   connection the process opens from then on reports its statements' times
//   to it, whoever opens it (the program's own connections, pack pools, Qt's
//   driver);
// - every span in which the thread's event loop could not turn (a 1 ms
//   timer's ticks further apart than the bound) while a section is set, be
//   it one statement, many short ones or no SQL at all. A watch thread takes
//   the thread's call stack while such a span goes on, so that the span
//   names the code that ran, with the GUI thread's statements in it.
// The bench itself runs on that thread too: its own work (floors, set-up) is
// left out by setting no section (pause()) while it runs.
class StallProbe
{
public:
    struct Stall
    {
        double ms = 0;
        QString sql;
        QString during;
    };
    struct Span
    {
        double ms = 0;
        QString during;
        // The GUI thread's statements in the span: how many, their time.
        int statements = 0;
        double sqlMs = 0;
        // The stacks taken, innermost frame first (the innermost frames of
        // any library, then the program's), each stack once.
        QStringList stacks;
        // Every stack taken shows the loop waiting for events: the thread
        // was free, the machine late to wake it.
        bool waiting = false;
    };

    // Call before the first connection is opened.
    static void install(double boundMs = 16.0);
    // What the stalls and spans recorded from now on are listed under; the
    // span watch starts anew here (the application must exist).
    static void setSection(const QString& name);
    // The bench's own work follows: no span is recorded until the next
    // section; a span going on ends here.
    static void pause();
    // The stalls recorded so far; the list starts empty again.
    static QVector<Stall> take();
    // The spans recorded so far; the list starts empty again.
    static QVector<Span> takeSpans();
    // Prints the stalls with their sections, or that there was none.
    static void print(const QVector<Stall>& stalls);
    // Prints the spans with their sections, SQL and stacks.
    static void print(const QVector<Span>& spans);
};
