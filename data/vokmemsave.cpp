#include "vokmemsave.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokmemstat.h"
#include "vokusedbook.h"

namespace {
// A commit that fails is tried again a few times before the page waits for
// the next save: a short lock or a full disk may pass.
constexpr int CommitAttempts = 3;
constexpr unsigned long RetryPauseMs = 100;
} // namespace

VokMemSave::VokMemSave()
{
    // Pages cross threads in queued signals.
    VokKrecord::registerMetaTypes();
}

VokMemSave::~VokMemSave()
{
    // Pages whose commit failed get one last attempt before the writer goes:
    // after this nothing would write them.
    startWriter();
    wait();
    const int left = pendingPages();
    if (left > 0)
        qWarning() << "VokMemSave::~VokMemSave: pages not written:" << left;
}

void VokMemSave::saveItems(const QVector<VokKrecord>& items, const QVector<VokLearnEntry>& entries)
{
    instance()->save(items, entries);
}

void VokMemSave::save(const QVector<VokKrecord>& items, const QVector<VokLearnEntry>& entries)
{
    Page page;
    page.uid = AppPref::instance()->currentUserId();
    const int count = qMin(items.size(), entries.size());
    for (int i = 0; i < count; ++i) {
        const VokLearnEntry& entry = entries.at(i);
        if (entry.answeredAt == 0 || entry.newLevel < -1 || entry.newLevel > 15)
            continue;
        page.items << items.at(i);
        page.entries << entry;
    }
    {
        QMutexLocker lock(&m_mutex);
        if (!page.items.isEmpty())
            m_pages << page;
    }
    startWriter();
}

void VokMemSave::retry()
{
    startWriter();
}

int VokMemSave::pendingPages() const
{
    QMutexLocker lock(&m_mutex);
    return m_pages.size();
}

void VokMemSave::startWriter()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_draining || m_pages.isEmpty())
            return;
        m_draining = true;
    }
    // A writer that has just given up draining may still be leaving run():
    // start() would then do nothing, so let it finish first (it is past its
    // last statement).
    wait();
    start(QThread::InheritPriority);
}

bool VokMemSave::isCurrentUser(const QString& uid)
{
    return AppPref::instance()->currentUserId() == uid;
}

bool VokMemSave::nextPage(Page& page, int& index)
{
    const QString uid = AppPref::instance()->currentUserId();
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i).uid == uid) {
            page = m_pages.at(i);
            index = i;
            return true;
        }
    }
    m_draining = false;
    return false;
}

void VokMemSave::run()
{
    Page page;
    int index = 0;
    while (nextPage(page, index)) {
        QVector<QPair<QString, int>> changes;
        bool written = false;
        for (int attempt = 0; attempt < CommitAttempts && !written && isCurrentUser(page.uid); ++attempt) {
            if (attempt > 0)
                msleep(RetryPauseMs);
            Page copy = page;
            changes.clear();
            written = writePage(copy, changes);
        }
        int pending = 0;
        {
            QMutexLocker lock(&m_mutex);
            if (written)
                m_pages.removeAt(index);
            pending = m_pages.size();
            if (!written)
                m_draining = false;
        }
        if (!written) {
            emit saveFailed(pending);
            return;
        }
        for (const auto& change : qAsConst(changes))
            emit levelChanged(change.first, change.second);
    }
}

bool VokMemSave::writePage(Page& page, QVector<QPair<QString, int>>& changes)
{
    VokDatabase* database = VokDatabase::instance();
    if (!database->transaction()) {
        qWarning() << "VokMemSave::run: no transaction";
        return false;
    }
    VokMem* mem = VokMem::instance();
    QStringList newBooks;
    QStringList touchedBooks;
    for (int i = 0; i < page.items.size(); ++i) {
        const VokKrecord& item = page.items.at(i);
        VokLearnEntry& entry = page.entries[i];
        const int result = mem->learn(item, entry, true);
        if (result >= 0 && entry.newLevel != entry.oldLevel)
            changes << qMakePair(item.ref_id, entry.newLevel);
        if (result >= 0 && !item.bkid.isEmpty() && !touchedBooks.contains(item.bkid))
            touchedBooks << item.bkid;
        if (result == 1 && !item.bkid.isEmpty() && !newBooks.contains(item.bkid))
            newBooks << item.bkid;
    }
    for (const QString& bkid : qAsConst(newBooks))
        VokUsedBook::markUsed(page.uid, bkid, 0);
    // Rows are written for the signed-in user: when another user signed in
    // meanwhile, some may carry that user's id. The page waits for its user.
    const bool committed = isCurrentUser(page.uid) && database->commit();
    if (!committed) {
        qWarning() << "VokMemSave::run: not committed; the page stays queued";
        database->rollback();
        // Kbase ids the rolled-back page added to the statistics are not
        // there after all.
        VokMemStat::instance()->forgetKbaseIds();
    }
    // Any written row changes the book's new and due counts.
    for (const QString& bkid : qAsConst(touchedBooks))
        VokKrecords::instance()->invalidateCounts(bkid);
    return committed;
}
