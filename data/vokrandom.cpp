/*
 * Draws, seeding and reseeding go through one generator that is made on first use, each under the
 * same mutex, because such a QRandomGenerator must not be used by two threads at once.
 */
#include "vokrandom.h"

#include <QMutex>
#include <QRandomGenerator>

namespace {
QMutex g_mutex;

QRandomGenerator& generator()
{
    static QRandomGenerator random(QRandomGenerator::system()->generate());
    return random;
}
} // namespace

int VokRandom::bounded(int n)
{
    // Checked before the cast to quint32, which would turn -1 into 4294967295.
    if (n <= 0)
        return 0;
    QMutexLocker lock(&g_mutex);
    return static_cast<int>(generator().bounded(static_cast<quint32>(n)));
}

void VokRandom::setSeed(quint32 seed)
{
    QMutexLocker lock(&g_mutex);
    generator().seed(seed);
}

void VokRandom::reseed()
{
    QMutexLocker lock(&g_mutex);
    generator().seed(QRandomGenerator::system()->generate());
}
