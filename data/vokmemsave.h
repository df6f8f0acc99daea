#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>
#include <QVector>

#include "vokkrecord.h"
#include "voklearnentry.h"
#include "voksingleton.h"

// The mems writer: the learning engine hands it each finished page (the
// items and the algorithm's entry for each), and it writes them on a thread
// of its own through that thread's own connection, while the event loop
// keeps running.
//
// A page handed over while the writer is busy is queued, never dropped. Each
// page is one transaction whose commit is checked: a page whose commit fails
// leaves the rows as they were, is reported through saveFailed() and stays
// queued to be written by the next save() or retry(). A page is written only
// into the file of the user who learned it.
class VokMemSave : public QThread, public VokSingleton<VokMemSave>
{
    Q_OBJECT
    friend class VokSingleton<VokMemSave>;
public:
    // The learning engine's call at the end of a page.
    static void saveItems(const QVector<VokKrecord>& items, const QVector<VokLearnEntry>& entries);
    // Queues the answered entries (answer time set, new level -1 to 15) with
    // their items and starts the writer when it is idle.
    void save(const QVector<VokKrecord>& items, const QVector<VokLearnEntry>& entries);
    // Starts the writer for pages that are still queued.
    void retry();
    // Pages handed over and not yet written.
    int pendingPages() const;

signals:
    void levelChanged(const QString& krid, int level);
    // A page could not be committed; it stays queued.
    void saveFailed(int pendingPages);

protected:
    void run() override;

private:
    struct Page
    {
        QString uid;
        QVector<VokKrecord> items;
        QVector<VokLearnEntry> entries;
    };

    VokMemSave();
    // Waits for a running writer first, and gives pages still queued one
    // last attempt.
    ~VokMemSave() override;
    void startWriter();
    static bool isCurrentUser(const QString& uid);
    // The oldest queued page of the current user; false when there is none
    // (the writer then counts as idle).
    bool nextPage(Page& page, int& index);
    // One transaction; the level changes to announce after the commit.
    bool writePage(Page& page, QVector<QPair<QString, int>>& changes);

    QList<Page> m_pages;
    // Set while a writer is draining the queue; guarded with the queue, so a
    // page queued while the writer ends is never left without a writer.
    bool m_draining = false;
    mutable QMutex m_mutex;
};
