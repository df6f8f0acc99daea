/*
 * Remembers which questions were already warned about, so each is logged once per run.
 */
#include "vokhost.h"

#include <QByteArray>
#include <QDebug>
#include <QMutex>
#include <QSet>

namespace Vok {

void logUnanswered(const char* question, const char* neutralAnswer)
{
    static QMutex mutex;
    static QSet<QByteArray> logged;
    {
        QMutexLocker lock(&mutex);
        if (logged.contains(question))
            return;
        logged.insert(question);
    }
    // Outside the lock, since a message handler may itself end up here.
    qWarning("%s: the program installed no answer; the answer is %s.", question, neutralAnswer);
}

} // namespace Vok
