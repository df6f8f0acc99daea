/*
 * Keeps one mutex-guarded list of destroy functions, which VokSingleton adds to when an object is
 * made and removes from when it goes, and which destroyAll() empties one call at a time.
 */
#include "voksingleton.h"

#include <QCoreApplication>
#include <QMutex>
#include <QVector>

namespace {

struct Entry
{
    void (*destroy)();
    bool isThread;
};

QMutex g_mutex;
// In order of creation.
QVector<Entry> g_entries;

} // namespace

void VokSingletons::add(Destroyer destroy, bool isThread)
{
    QMutexLocker lock(&g_mutex);
    g_entries.append({destroy, isThread});
}

void VokSingletons::remove(Destroyer destroy)
{
    QMutexLocker lock(&g_mutex);
    for (int i = g_entries.size() - 1; i >= 0; --i) {
        if (g_entries.at(i).destroy == destroy)
            g_entries.remove(i);
    }
}

int VokSingletons::count()
{
    QMutexLocker lock(&g_mutex);
    return g_entries.size();
}

void VokSingletons::destroyAll()
{
    for (;;) {
        Destroyer next = nullptr;
        {
            QMutexLocker lock(&g_mutex);
            if (g_entries.isEmpty())
                return;
            // Falls back to the newest entry when no thread is left: with A, thread B and C added
            // in that order, the calls go B, C, A.
            int at = g_entries.size() - 1;
            for (int i = at; i >= 0; --i) {
                if (g_entries.at(i).isThread) {
                    at = i;
                    break;
                }
            }
            // Taken out before the call, so the loop advances even if the function finds nothing
            // to delete.
            next = g_entries.takeAt(at).destroy;
        }
        // Outside the lock: the destructor may make or destroy others.
        next();
    }
}

void VokSingletons::adoptIntoApplicationThread(QObject* object)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && !object->isWidgetType() && object->thread() != app->thread())
        object->moveToThread(app->thread());
}
