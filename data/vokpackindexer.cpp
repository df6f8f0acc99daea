#include "vokpackindexer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "apppref.h"
#include "vokpackupgrade.h"
#include "vokworkerregistry.h"

VokPackIndexer::~VokPackIndexer()
{
    requestStop();
    wait();
}

void VokPackIndexer::startOnce()
{
    if (m_started)
        return;
    m_started = true;
    // The thread lowers its own share as it begins (run()): the copy and the
    // index build must not take the cores from the window or the mems
    // writer.
    setObjectName(QStringLiteral("VokPackIndexer"));
    start();
    VokWorkerRegistry::instance()->addThread(this, [this] { requestStop(); });
}

void VokPackIndexer::requestStop()
{
    // The copy sees the stop at its next step and the index build at its
    // next page, both short enough for the weakest share's next turn; the
    // normal share, where the user may give it back, only hastens that.
    m_stop.stop();
    m_priority.restore();
}

QVector<int> VokPackIndexer::installedPacks()
{
    static const QRegularExpression name(QStringLiteral("^pack_(\\d+)\\.rdb$"));
    QVector<int> ids;
    for (const QString& dir : AppPref::instance()->packDirs()) {
        const QStringList files = QDir(dir + QStringLiteral("/packs")).entryList({"pack_*.rdb"}, QDir::Files);
        for (const QString& file : files) {
            const QRegularExpressionMatch match = name.match(file);
            const int id = match.hasMatch() ? match.captured(1).toInt() : 0;
            if (id > 0 && !ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

void VokPackIndexer::run()
{
    m_priority.lower();
    upgradeAll();
    m_priority.ended();
}

void VokPackIndexer::upgradeAll()
{
    for (const int packId : installedPacks()) {
        if (m_stop.isStopped())
            return;
        VokPackUpgrade upgrade(packId, &m_stop);
        // A pack shipped in a folder the user cannot write (the program's,
        // when installed system-wide) keeps its indexes without a warning
        // at every start.
        if (!QFileInfo(QFileInfo(upgrade.path()).absolutePath()).isWritable() || !upgrade.needed())
            continue;
        if (upgrade.copy() && upgrade.index() && upgrade.install())
            emit packUpgraded(packId);
        else if (!m_stop.isStopped())
            qWarning() << "VokPackIndexer: pack" << packId << "keeps its indexes for now";
    }
}
