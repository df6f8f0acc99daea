#pragma once

#include <atomic>
#include <functional>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include "vokkrecord.h"
#include "voklistcursor.h"
#include "voksingleton.h"
#include "voksqlcondition.h"

// Reads what a study of a large book needs away from the GUI thread: the new
// and due counts the study options show, a book's item count, an item's
// place in its book, and the ids a
// study of new items or an auto-play walks through (the first page of them
// first, so that the first card can show while the rest are read).
//
// Two threads serve the requests: one the ids (what a learner waits on), one
// the counts, each in the order they came; a request for ids makes any older
// one of the same asker moot, which then ends at its next page of ids. They open their own
// connections and read through VokKrecords, which keeps the counts per user
// and book as it does for any caller. Answers are signals, queued to
// the asker's thread; each names the user it was read for, and a request
// made for another user than the current one when its turn comes is
// dropped. The thread is registered with the worker registry and ends
// with the program.
// The loader is itself the ids' thread (and holds the counts' one), so that
// it is taken down with the other worker threads, before what it reads.
class VokLearnLoader : public QThread, public VokSingleton<VokLearnLoader>
{
    Q_OBJECT
    friend class VokSingleton<VokLearnLoader>;

public:
    // The ids of a book's items at a level selector in a study order (as
    // VokKrecords::reviewCount() lists them); in book order the first
    // firstPage ids are answered first. Returns the request's number, which
    // the answers carry.
    // arrange, when given, puts the whole list in its order on the loader's
    // thread before it is answered (it may read rows of its own).
    // bkid empty: the user's mem ids of the kbase in the order its item list
    // shows them (newest answer first), whatever the order.
    // A request makes moot only the older ones of the same asker: the play
    // page and a learn session do not cut each other's lists short.
    // head, with after started, is the head of these ids as a list read it
    // (in book order, or a kbase's) and after where it stopped: only the
    // ids past it are read, and each answer starts with the head, so that
    // an asker holding it can take the answers as they are.
    int requestIds(const QString& bkid, int kbiid, int order, int selector, int firstPage,
                   const std::function<void(QVector<int>&)>& arrange = nullptr, const void* asker = nullptr,
                   const QVector<int>& head = QVector<int>(), const VokListCursor& after = VokListCursor());
    // A page of the book's due items (VokKrecords::getKrecordsOfReview()
    // with the condition, from offset 0); on the ids' thread. Returns the
    // request's number, which the answer carries, and the answer says
    // whether the read could not run.
    int requestDuePage(const QString& bkid, int kbiid, const VokSqlCondition& condition, int limit);
    // The (new, due) counts of every level (VokKrecords::krecordsLearnCount()
    // with selector -100), read and kept.
    void requestLearnCounts(const QString& bkid, int kbiid);
    // The count of a book's items, counted and kept (VokBooks::countedItems()).
    void requestItemCount(const QString& bkid);
    // The place of a book's item among every item of it in book order
    // (VokKrecords::bookPlace()), on the counts' thread, beside a long read
    // of ids. Returns the request's number, which the answer carries; 0
    // when the loader is stopping.
    int requestPlace(const QString& bkid, int id);
    // One page of the ids of a book's rank in the order its item list shows
    // them (VokKrecords::rankIdsPage() from after, at most limit) with their
    // items (VokKrecords::idInClause()), for a list whose page may take long
    // to find; on the ids' thread, before the rest of a long list of ids.
    // Returns the request's number, which the answer carries; 0 when the
    // loader is stopping.
    int requestRankPage(const QString& bkid, int kbiid, int selector, const VokListCursor& after, int limit);

    // Runs the calling thread's events until done() or timeoutMs; false on
    // the time-out, and at once (false unless done()) when the program or
    // the thread is quitting. The caller waits without holding its event
    // loop up.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs);

    // Ends both lanes after the request each is on; the rest are dropped.
    // Does not wait.
    void requestStop();
    // requestStop(), then waits for both lanes.
    void stopAndWait();

    // The ids the loader's reads of lists brought back since it was made:
    // each id of a list is read once, also behind a first page.
    qint64 idsReadCount() const { return m_idsRead; }

protected:
    void run() override { serveLane(0); }

signals:
    // complete: these are all the ids; otherwise the ids read so far. In
    // book order and a kbase's, a list read in pages is answered after each
    // page, each answer the one before with the next page behind it, so
    // that an asker waiting for one id has it as soon as its page is read.
    void idsRead(int request, const QVector<int>& ids, bool complete);
    // failed: the page could not be read (not: nothing is due).
    void duePageRead(int request, const QVector<VokKrecord>& items, bool failed);
    void learnCountsRead(const QString& uid, const QString& bkid, int kbiid, int newCount, int dueCount);
    void itemCountRead(const QString& bkid, int count);
    // place: as VokKrecords::bookPlace() answers it.
    void placeRead(int request, int place);
    // read: false when the list cannot be read in pages (the asker then
    // reads it itself); cursor is where the page stopped; items in no order.
    void rankPageRead(int request, const QVector<int>& ids, const VokListCursor& cursor, bool read,
                      const QVector<VokKrecord>& items);
    // Follows every answer: wakes those who wait for one (waitFor()).
    void answered();

private:
    struct Request
    {
        enum Kind { Ids, DuePage, LearnCounts, ItemCount, RankPage, Place } kind = Ids;
        int number = 0;
        QString uid;
        QString bkid;
        int kbiid = 0;
        int order = 0;
        int selector = 0;
        int firstPage = 0;
        // The item a place is asked of.
        int id = 0;
        std::function<void(QVector<int>&)> arrange;
        VokSqlCondition condition;
        const void* asker = nullptr;
        QVector<int> head;
        VokListCursor after;
    };
    class Thread;

    VokLearnLoader();
    ~VokLearnLoader() override;
    // The request's number; 0 when the loader is stopping.
    int enqueue(Request request);
    void serve(const Request& request);
    void readIds(const Request& request);
    // In book order a list is read in pages past one cursor, each answered
    // as it comes: the first page is one short walk of the book's index, the
    // next ones grow to long pages, so that the ids near the head come soon
    // and a request that became moot does not hold the next one up for long.
    // False when the book cannot be read in pages; told gets the ids
    // answered so far.
    bool readRankPages(const Request& request, QVector<int>& ids, QVector<int>& told);
    void readKbaseIds(const Request& request);

    // The lane of a kind of request: 0 ids, 1 counts.
    static int laneOf(const Request& request)
    {
        return request.kind == Request::ItemCount || request.kind == Request::LearnCounts
                       || request.kind == Request::Place
                   ? 1
                   : 0;
    }
    void serveLane(int lane);
    // A newer request for ids came after this one.
    bool isSuperseded(const Request& request) const;
    // Serves the due pages and rank pages waiting behind a long read of ids.
    void serveWaitingDuePages();

    QThread* m_threads[2] = {nullptr, nullptr};
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QList<Request> m_requests[2];
    // The newest request for ids of each asker.
    QHash<const void*, int> m_lastIdsNumbers;
    int m_lastNumber = 0;
    std::atomic<qint64> m_idsRead{0};
    bool m_stopping = false;
    bool m_registered = false;
};
