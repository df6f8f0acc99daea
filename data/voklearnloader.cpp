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
#include "vokworkerregistry.h"

class VokLearnLoader::Thread : public QThread
{
public:
    explicit Thread(VokLearnLoader* loader)
        : m_loader(loader)
    {
        setObjectName(QStringLiteral("learn loader"));
    }

protected:
    void run() override { m_loader->run(); }

private:
    VokLearnLoader* m_loader;
};

VokLearnLoader::VokLearnLoader()
    : m_thread(new Thread(this))
{
    qRegisterMetaType<QVector<int>>("QVector<int>");
}

VokLearnLoader::~VokLearnLoader()
{
    stopAndWait();
    delete m_thread;
}

int VokLearnLoader::requestIds(const QString& bkid, int kbiid, int order, int selector, int firstPage,
                               const std::function<void(QVector<int>&)>& arrange)
{
    Request request;
    request.kind = Request::Ids;
    request.bkid = bkid;
    request.kbiid = kbiid;
    request.order = order;
    request.selector = selector;
    request.firstPage = firstPage;
    request.arrange = arrange;
    enqueue(request);
    QMutexLocker lock(&m_mutex);
    return m_lastNumber;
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

void VokLearnLoader::enqueue(Request request)
{
    request.uid = AppPref::instance()->currentUserId();
    bool start = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopping)
            return;
        request.number = ++m_lastNumber;
        m_requests << request;
        start = !m_thread->isRunning();
        if (!m_registered) {
            m_registered = true;
            VokWorkerRegistry::instance()->addStopper([this] { stopAndWait(); });
        }
    }
    if (start)
        m_thread->start(QThread::LowPriority);
    m_wake.wakeAll();
}

void VokLearnLoader::stopAndWait()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_requests.clear();
    }
    m_wake.wakeAll();
    m_thread->wait();
}

void VokLearnLoader::run()
{
    for (;;) {
        Request request;
        {
            QMutexLocker lock(&m_mutex);
            while (m_requests.isEmpty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_stopping)
                return;
            request = m_requests.takeFirst();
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
    case Request::LearnCounts:
        if (sameUser) {
            const QPair<int, int> counts =
                VokKrecords::instance()->krecordsLearnCount(request.bkid, request.kbiid, -100);
            emit learnCountsRead(request.uid, request.bkid, request.kbiid, counts.first, counts.second);
        }
        break;
    case Request::ItemCount: {
        const VokBook book = VokBooks::instance()->bookById(request.bkid);
        emit itemCountRead(request.bkid, book._id.isEmpty() ? 0 : book.itemCount(false));
        break;
    }
    }
}

void VokLearnLoader::readIds(const Request& request)
{
    VokKrecords* krecords = VokKrecords::instance();
    QVector<int> first;
    // In book order the first page is one short walk of the book's index.
    if (request.order == 0 && request.firstPage > 0 && !request.arrange) {
        VokListCursor cursor;
        const int read = krecords->rankIdsPage(request.bkid, request.kbiid, request.selector, cursor,
                                               request.firstPage, first);
        if (read >= 0 && cursor.done) {
            emit idsRead(request.number, first, true);
            return;
        }
        if (read > 0) {
            emit idsRead(request.number, first, false);
            emit answered();
        }
    }
    QVector<int> all;
    krecords->reviewCount(request.bkid, request.kbiid, all, request.order, request.selector, false, false);
    if (request.arrange)
        request.arrange(all);
    if (!first.isEmpty()) {
        // The first page stays where it was answered; the rest follow in
        // the list's order.
        const QSet<int> answered(first.begin(), first.end());
        QVector<int> ids = first;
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
        loop.exec();
    }
    return true;
}
