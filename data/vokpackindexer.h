#pragma once

#include <QThread>
#include <QVector>

#include "vokbackgroundpriority.h"
#include "voksingleton.h"
#include "voksqlstop.h"

// At start-up, gives the installed packs that were made without some of the
// pack schema's indexes those indexes (VokPackUpgrade), one pack after
// another on a thread of the weakest share of the processor
// (VokBackgroundPriority), so that a large book's lists
// and counts get their fast plans while the window stays responsive. A run
// looks at every installed pack once. Registered with VokWorkerRegistry:
// the program's exit stops it within a few hundred pages of its copy or at
// the index build's next page, also where its share cannot be raised again;
// a pack whose upgrade was stopped stays as it was, and its copy goes.
class VokPackIndexer : public QThread, public VokSingleton<VokPackIndexer>
{
    Q_OBJECT
    friend class VokSingleton<VokPackIndexer>;
public:
    // Starts the run unless one ran or runs.
    void startOnce();
    void requestStop();
    // The ids of the packs installed in the pack folders.
    static QVector<int> installedPacks();

signals:
    // A pack was given the schema's indexes (emitted on the worker thread).
    void packUpgraded(int packId);

protected:
    void run() override;

private:
    VokPackIndexer() = default;
    ~VokPackIndexer() override;
    void upgradeAll();

    VokSqlStop m_stop;
    VokBackgroundPriority m_priority;
    bool m_started = false;
};
