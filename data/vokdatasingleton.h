#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

// The store's singletons may be made by whichever thread asks first; they
// always live on the application's thread, so queued signals to and from
// them keep working after a worker thread that made them has ended.
template <typename T>
T* vokMainThreadObject(T* object)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && object->thread() != app->thread())
        object->moveToThread(app->thread());
    return object;
}
