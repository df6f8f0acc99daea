#include "voklearnloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QTimer>

#include "apppref.h"
#include "vokbooks.h"
#include "vokkrecords.h"
#include "voklistcursor.h"
#include "vokmem.h"
#include "vokworkerregistry.h"

class VokLearnLoader::Thread : public QThread
{
public:
    Thread(VokLearnLoader* loader, int lane)
        : m_loader(loader)
        , m_lane(lane)
    {
        setObjectName(lane == 0 ? QStringLiteral("learn loader: ids") : QStringLiteral("learn loader: counts"));
    }

protected:
    void run() override { m_loader->serveLane(m_lane); }

private:
    VokLearnLoader* m_loader;
    int m_lane;
};

namespace {
// Ids read per statement when a whole list is read in book order: between
// two of them a request that became moot ends.
constexpr int IdsPerRead = 20000;

// The pages after the first grow twice as long each time up to IdsPerRead:
// an id near the head of a long list is answered after a short read.
int nextPageSize(int limit)
{
    return qMin(IdsPerRead, limit * 2);
}
} // namespace

VokLearnLoader::VokLearnLoader()
{
    setObjectName(QStringLiteral("learn loader: ids"));
    m_threads[0] = this;
    m_threads[1] = new Thread(this, 1);
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<VokListCursor>("VokListCursor");
    VokKrecord::registerMetaTypes();
}

VokLearnLoader::~VokLearnLoader()
{
    stopAndWait();
    delete m_threads[1];
}

int VokLearnLoader::requestIds(const QString& bkid, int kbiid, int order, int selector, int firstPage,
                               const std::function<void(QVector<int>&)>& arrange, const void* asker,
                               const QVector<int>& head, const VokListCursor& after)
{
    Request request;
    request.kind = Request::Ids;
    request.bkid = bkid;
    request.kbiid = kbiid;
    request.order = order;
    request.selector = selector;
    request.firstPage = firstPage;
    request.arrange = arrange;
    request.asker = asker;
    // A head without its end is read again with the rest.
    if (after.started) {
        request.head = head;
        request.after = after;
    }
    return enqueue(request);
}

int VokLearnLoader::requestDuePage(const QString& bkid, int kbiid, const VokSqlCondition& condition, int limit)
{
    Request request;
    request.kind = Request::DuePage;
    request.bkid = bkid;
    request.kbiid = kbiid;
    request.condition = condition;
    request.firstPage = limit;
    return enqueue(request);
}

void VokLearnLoader::requestLearnCounts(const QString& bkid, int kbiid)
{
    Request request;
    request.kind = Request::LearnCounts;
    request.bkid = bkid;
    request.kbiid = kbiid;
    enqueue(request);
}

void VokLearnLoader::requestItemCount(const QString& bkid)
{
    Request request;
    request.kind = Request::ItemCount;
    request.bkid = bkid;
    enqueue(request);
}

int VokLearnLoader::requestPlace(const QString& bkid, int id)
{
    Request request;
    request.kind = Request::Place;
    request.bkid = bkid;
    request.id = id;
    return enqueue(request);
}

int VokLearnLoader::requestRankPage(const QString& bkid, int kbiid, int selector, const VokListCursor& after,
                                    int limit)
{
    Request request;
    request.kind = Request::RankPage;
    request.bkid = bkid;
    request.kbiid = kbiid;
    request.selector = selector;
    request.after = after;
    request.firstPage = limit;
    return enqueue(request);
}

int VokLearnLoader::enqueue(Request request)
{
    request.uid = AppPref::instance()->currentUserId();
    const int lane = laneOf(request);
    bool start = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopping)
            return 0;
        request.number = ++m_lastNumber;
        if (request.kind == Request::Ids) {
            // Older requests for ids of the same asker still waiting are
            // moot: answered empty.
            for (auto it = m_requests[lane].begin(); it != m_requests[lane].end();) {
                if (it->kind == Request::Ids && it->asker == request.asker) {
                    emit idsRead(it->number, QVector<int>(), true);
                    it = m_requests[lane].erase(it);
                } else {
                    ++it;
                }
            }
            m_lastIdsNumbers.insert(request.asker, request.number);
        }
        m_requests[lane] << request;
        start = !m_threads[lane]->isRunning();
        if (!m_registered) {
            m_registered = true;
            // Each lane's thread is waited for within the exit's limit.
            for (QThread* thread : m_threads)
                VokWorkerRegistry::instance()->addThread(thread, [this] { requestStop(); });
        }
    }
    if (start)
        m_threads[lane]->start(QThread::LowPriority);
    m_wake.wakeAll();
    return request.number;
}

void VokLearnLoader::requestStop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        for (QList<Request>& requests : m_requests)
            requests.clear();
    }
    m_wake.wakeAll();
}

void VokLearnLoader::stopAndWait()
{
    requestStop();
    for (QThread* thread : m_threads)
        thread->wait();
}

void VokLearnLoader::serveWaitingDuePages()
{
    // A due page is what a learner waits on now, a rank page what a list
    // waits on: they go before the rest of a long list of ids.
    QList<Request> pages;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_requests[0].begin(); it != m_requests[0].end();) {
            if (it->kind == Request::DuePage || it->kind == Request::RankPage) {
                pages << *it;
                it = m_requests[0].erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Request& page : qAsConst(pages)) {
        serve(page);
        emit answered();
    }
}

bool VokLearnLoader::isSuperseded(const Request& request) const
{
    QMutexLocker lock(&m_mutex);
    return m_stopping || m_lastIdsNumbers.value(request.asker) != request.number;
}

void VokLearnLoader::serveLane(int lane)
{
    for (;;) {
        Request request;
        {
            QMutexLocker lock(&m_mutex);
            while (m_requests[lane].isEmpty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_stopping)
                return;
            request = m_requests[lane].takeFirst();
        }
        serve(request);
        emit answered();
    }
}

void VokLearnLoader::serve(const Request& request)
{
    // The reads below are of the current user: a request of another user
    // is answered with nothing.
    const bool sameUser = request.uid == AppPref::instance()->currentUserId();
    switch (request.kind) {
    case Request::Ids:
        if (sameUser)
            readIds(request);
        else
            emit idsRead(request.number, QVector<int>(), true);
        break;
    case Request::DuePage: {
        QVector<VokKrecord> items;
        int found = 0;
        bool failed = false;
        if (sameUser)
            VokKrecords::instance()->getKrecordsOfReview(request.bkid, request.kbiid, items, found, request.condition,
                                                         0, request.firstPage, &failed);
        emit duePageRead(request.number, items, failed);
        break;
    }
    case Request::LearnCounts:
        if (sameUser) {
            const QPair<int, int> counts =
                VokKrecords::instance()->krecordsLearnCount(request.bkid, request.kbiid, -100);
            emit learnCountsRead(request.uid, request.bkid, request.kbiid, counts.first, counts.second);
        }
        break;
    case Request::RankPage: {
        QVector<int> ids;
        VokListCursor cursor = request.after;
        const int read = sameUser ? VokKrecords::instance()->rankIdsPage(request.bkid, request.kbiid, request.selector,
                                                                         cursor, request.firstPage, ids)
                                  : 0;
        if (!sameUser)
            cursor.done = true;
        QVector<VokKrecord> items;
        if (read > 0)
            VokKrecords::instance()->idInClause(request.bkid, ids, request.kbiid, items, 0, ids.size(), 0);
        emit rankPageRead(request.number, ids, cursor, read >= 0, items);
        break;
    }
    case Request::Place:
        // The place does not hang on the user: every item of the book.
        emit placeRead(request.number, VokKrecords::instance()->bookPlace(request.bkid, request.id));
        break;
    case Request::ItemCount: {
        const VokBook book = VokBooks::instance()->bookById(request.bkid);
        emit itemCountRead(request.bkid, book._id.isEmpty() ? 0 : book.itemCount(false));
        break;
    }
    }
}

void VokLearnLoader::readKbaseIds(const Request& request)
{
    // The first page is one short walk of the user's mems index.
    VokListCursor cursor = request.after;
    QVector<int> ids = request.head;
    int limit = request.firstPage > 0 ? request.firstPage : IdsPerRead;
    while (!cursor.done && !isSuperseded(request)) {
        const int read =
            VokMem::instance()->memIdsPage(request.uid, request.kbiid, request.selector, cursor, limit, ids);
        if (read <= 0)
            break;
        m_idsRead += read;
        if (!cursor.done) {
            emit idsRead(request.number, ids, false);
            emit answered();
        }
        limit = nextPageSize(limit);
        serveWaitingDuePages();
    }
    emit idsRead(request.number, isSuperseded(request) ? QVector<int>() : ids, true);
}

bool VokLearnLoader::readRankPages(const Request& request, QVector<int>& ids, QVector<int>& told)
{
    VokKrecords* krecords = VokKrecords::instance();
    VokListCursor cursor = request.after;
    int limit = request.firstPage > 0 ? request.firstPage : IdsPerRead;
    while (!cursor.done && !isSuperseded(request)) {
        const int read = krecords->rankIdsPage(request.bkid, request.kbiid, request.selector, cursor, limit, ids);
        if (read < 0)
            return false;
        m_idsRead += read;
        if (read == 0)
            break;
        if (!cursor.done) {
            told = ids;
            emit idsRead(request.number, ids, false);
            emit answered();
        }
        limit = nextPageSize(limit);
        serveWaitingDuePages();
    }
    return true;
}

void VokLearnLoader::readIds(const Request& request)
{
    if (request.bkid.isEmpty()) {
        readKbaseIds(request);
        return;
    }
    QVector<int> told;
    QVector<int> all = request.head;
    if (request.order == 0 && !request.arrange && readRankPages(request, all, told)) {
        emit idsRead(request.number, isSuperseded(request) ? QVector<int>() : all, true);
        return;
    }
    // The whole listing, in its own order, in place of any pages read; the
    // head stays where the asker holds it.
    if (told.isEmpty())
        told = request.head;
    all.clear();
    VokKrecords::instance()->reviewCount(request.bkid, request.kbiid, all, request.order, request.selector, false,
                                         false);
    m_idsRead += all.size();
    if (request.arrange)
        request.arrange(all);
    if (!told.isEmpty()) {
        // The pages answered stay where they were; the rest follow in the
        // list's order.
        const QSet<int> answered(told.begin(), told.end());
        QVector<int> ids = told;
        for (int id : qAsConst(all)) {
            if (!answered.contains(id))
                ids << id;
        }
        all.swap(ids);
    }
    emit idsRead(request.number, all, true);
}

bool VokLearnLoader::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        // Sleeps until the loader answers (or the time is up); every other
        // event is served meanwhile.
        QEventLoop loop;
        QObject::connect(instance(), &VokLearnLoader::answered, &loop, &QEventLoop::quit);
        // An answer that was queued before this loop began is served by it
        // without waking it: the check is also made a few times a second.
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done() || timer.elapsed() >= timeoutMs)
                loop.quit();
        });
        check.start(10);
        // Once the program (or this thread) was told to quit, no event loop
        // runs until the one being left has returned, which is waiting on
        // this call: exec() gives up at once, and going round again would
        // only spin until the time is up. Nobody is left to take the answer.
        if (loop.exec() < 0)
            return done();
    }
    return true;
}
