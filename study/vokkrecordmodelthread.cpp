/*
 * Does one job per run, left under the mutex by a setter: a model's remaining rows come first, and
 * a learn controller is reloaded only by a run that finds no model.
 */
#include "vokkrecordmodelthread.h"

#include "voklearncontroller.h"

VokKrecordModelThread::~VokKrecordModelThread()
{
    // Destroying a QThread that still runs aborts the program, so this blocks until run() returns.
    wait();
}

void VokKrecordModelThread::setModel(VokKrecordModel* model)
{
    // The rows cross to the model's thread in a queued call.
    VokKrecord::registerMetaTypes();
    QMutexLocker lock(&m_mutex);
    m_model = model;
    m_remaining = model ? model->remaining() : VokKrecordModel::Remaining();
}

void VokKrecordModelThread::setLearnController(VokLearnController* controller)
{
    QMutexLocker lock(&m_mutex);
    m_learnController = controller;
}

void VokKrecordModelThread::run()
{
    QMutexLocker lock(&m_mutex);
    if (m_model) {
        const VokKrecordModel::Remaining what = m_remaining;
        QPointer<VokKrecordModel> model = m_model;
        m_model = nullptr;
        m_remaining = VokKrecordModel::Remaining();
        // Released before the reading, so a setter called meanwhile need not wait for it to end.
        lock.unlock();
        const QVector<VokKrecord> rows = VokKrecordModel::readRemaining(what);
        // Without ids, 100 loaded and 50 read give 150; with 400 ids it is 400, however many rows
        // were read.
        const int after = what.ids.isEmpty() ? what.loaded + rows.size() : what.ids.size();
        // The model belongs to its own thread: the rows are appended there.
        if (model && what.valid) {
            QMetaObject::invokeMethod(model, "appendFetched", Qt::QueuedConnection,
                                      Q_ARG(QVector<VokKrecord>, rows), Q_ARG(QString, what.bookId),
                                      Q_ARG(int, what.loaded), Q_ARG(int, after));
        }
        emit fetchEnd();
        return;
    }
    if (m_learnController) {
        VokLearnController* controller = m_learnController;
        m_learnController = nullptr;
        lock.unlock();
        while (controller->reload()) {
        }
        // Comes once, after reload() has returned false.
        emit fetchEnd();
    }
}
