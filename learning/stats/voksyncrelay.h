#pragma once

#include <QObject>

#include "voksingleton.h"

// Where the charts and the current-book panel hear that a sync has ended, so
// that they ask for fresh counts. The program relays the sync controller's
// syncEnded() here (one connection where both are made); until the sync
// controller exists nothing emits it and the figures refresh on their other
// occasions.
class VokSyncRelay : public QObject, public VokSingleton<VokSyncRelay>
{
    Q_OBJECT
    friend class VokSingleton<VokSyncRelay>;

signals:
    void syncEnded();

private:
    VokSyncRelay() = default;
};
