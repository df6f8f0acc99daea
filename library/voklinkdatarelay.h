#pragma once

#include <QObject>

#include "voksingleton.h"

// Where the item lists hear that a fetch of linked item content from the
// server has ended, so that rows still waiting for their content read it
// again. The program relays the sync controller's syncLinkDataFinished()
// and syncLinkDataFailed() here (one connection where both are made); until
// the sync controller exists nothing emits them and such rows show
// "Loading..." until the list is read again.
class VokLinkDataRelay : public QObject, public VokSingleton<VokLinkDataRelay>
{
    Q_OBJECT
    friend class VokSingleton<VokLinkDataRelay>;

signals:
    void syncLinkDataFinished();
    void syncLinkDataFailed();

private:
    VokLinkDataRelay();
};
