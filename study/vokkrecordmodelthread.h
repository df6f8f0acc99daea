#pragma once

#include <QMutex>
#include <QPointer>
#include <QThread>

#include "vokkrecordmodel.h"
#include "voksingleton.h"

class VokLearnController;

// The background loader beside the play controller: it reads the rest of
// a krecord list (so the detail page can jump to the last item of a long
// list) or reloads a learn controller's pages, away from the GUI thread.
// The rows are read on the thread's own connection and handed to the model
// on its own thread through a queued call; fetchEnd() follows them.
class VokKrecordModelThread : public QThread, public VokSingleton<VokKrecordModelThread>
{
    Q_OBJECT
    friend class VokSingleton<VokKrecordModelThread>;

public:
    ~VokKrecordModelThread() override;

    // The list whose remaining rows the next run reads; taken now, on the
    // model's thread.
    void setModel(VokKrecordModel* model);
    // The learn controller the next run reloads (when no model is set).
    void setLearnController(VokLearnController* controller);

signals:
    void markEnd(int position);
    void fetchEnd();

protected:
    void run() override;

private:
    VokKrecordModelThread() = default;

    QMutex m_mutex;
    QPointer<VokKrecordModel> m_model;
    VokKrecordModel::Remaining m_remaining;
    VokLearnController* m_learnController = nullptr;
};
