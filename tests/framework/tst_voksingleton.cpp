/*
 * Checks how singletons built on VokSingleton are made, counted and torn down. Five of the six
 * small classes append a word to g_destroyed as they die, so a test reads the teardown order from
 * that list. Instances outlive a test function, so init() empties both the registry and the list
 * before each test.
 */
#include <QStringList>
#include <QThread>
#include <QVector>

#include "voksingleton.h"
#include "voktest.h"

namespace {

QStringList g_destroyed;

class Store : public QObject, public VokSingleton<Store>
{
    // Constructor and destructor are private, so the template can make the object only as a
    // friend.
    friend class VokSingleton<Store>;
    Store() = default;
    ~Store() override { g_destroyed << QStringLiteral("store"); }
};

// Made on first use by the cache below: it goes after the cache.
class Catalogue : public QObject, public VokSingleton<Catalogue>
{
    friend class VokSingleton<Catalogue>;
    Catalogue() = default;
    ~Catalogue() override { g_destroyed << QStringLiteral("catalogue"); }
};

class Cache : public QObject, public VokSingleton<Cache>
{
    friend class VokSingleton<Cache>;
    // The catalogue is complete before this constructor ends, which makes it the older of the two.
    Cache() { Catalogue::instance(); }
    ~Cache() override { g_destroyed << QStringLiteral("cache"); }
};

// A worker made before the store it writes to.
class Writer : public QThread, public VokSingleton<Writer>
{
    friend class VokSingleton<Writer>;
    Writer() = default;
    // Logs a different word if the store went first, so a wrong teardown order fails the list
    // comparison.
    ~Writer() override
    {
        // Still sees the store it writes into.
        g_destroyed << (Store::hasInstance() ? QStringLiteral("writer") : QStringLiteral("writer without store"));
    }
};

// Its destructor asks for the store once more.
class Flusher : public QObject, public VokSingleton<Flusher>
{
    friend class VokSingleton<Flusher>;
    Flusher() = default;
    ~Flusher() override
    {
        // In the test using this class nothing has made the store before, so this call creates it
        // in the middle of destroyAll().
        Store::instance();
        g_destroyed << QStringLiteral("flusher");
    }
};

class Counted : public QObject, public VokSingleton<Counted>
{
    friend class VokSingleton<Counted>;
    Counted() { ++made; }

public:
    // Atomic because a faulty race would run the constructor on several threads at once, and a
    // plain counter could miss one.
    static std::atomic<int> made;
};
std::atomic<int> Counted::made{0};

} // namespace

class TestVokSingleton : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        VokSingletons::destroyAll();
        g_destroyed.clear();
    }

    void destroyAllTakesWorkersFirstThenNewestFirst()
    {
        Writer::instance();
        Store::instance();
        Cache::instance();
        // Three are asked for here; the fourth is the catalogue that the cache's constructor made.
        QCOMPARE(VokSingletons::count(), 4);

        VokSingletons::destroyAll();
        // The writer is the oldest but goes first, being a thread; the others go newest first.
        QCOMPARE(g_destroyed, (QStringList{"writer", "cache", "catalogue", "store"}));
        QCOMPARE(VokSingletons::count(), 0);
        QVERIFY(!Writer::hasInstance() && !Store::hasInstance() && !Cache::hasInstance());
    }

    void anInstanceMadeAgainWhileDestroyingGoesToo()
    {
        Flusher::instance();
        VokSingletons::destroyAll();
        QCOMPARE(g_destroyed, (QStringList{"flusher", "store"}));
        QVERIFY(!Store::hasInstance());
    }

    void anInstanceDeletedByItsOwnerIsForgotten()
    {
        {
            QObject owner;
            // The owner deletes its children at the end of this block, so the store dies without
            // destroyInstance().
            Store::instance()->setParent(&owner);
        }
        QVERIFY(!Store::hasInstance());
        QCOMPARE(VokSingletons::count(), 0);

        Store::instance();
        QVERIFY(Store::hasInstance());
        Store::destroyInstance();
        // One entry comes from the owner's deletion, the other from destroyInstance().
        QCOMPARE(g_destroyed, (QStringList{"store", "store"}));
    }

    void threadsAskingAtOnceGetOneObject()
    {
        Counted::made = 0;
        QVector<QThread*> threads;
        // Sized before any thread starts; thread i writes only slot i.
        QVector<Counted*> seen(8, nullptr);
        for (int i = 0; i < seen.size(); ++i)
            threads << QThread::create([&seen, i] { seen[i] = Counted::instance(); });
        // Started in a loop of their own, so that the first calls to instance() fall close
        // together.
        for (QThread* thread : threads)
            thread->start();
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(5000));
            delete thread;
        }
        QCOMPARE(Counted::made.load(), 1);
        for (Counted* object : seen)
            QCOMPARE(object, seen.first());
        // Made on a worker, it lives on the application's thread.
        QCOMPARE(seen.first()->thread(), QCoreApplication::instance()->thread());
    }
};

VOK_TEST_MAIN_CORE(TestVokSingleton)
#include "tst_voksingleton.moc"
