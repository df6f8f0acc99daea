#pragma once

#include <atomic>
#include <type_traits>

#include <QObject>
#include <QRecursiveMutex>
#include <QThread>

// Every object made through VokSingleton, in the order they were made, so
// that all of them can be taken down with one call: tests start each case
// clean with destroyAll() instead of keeping their own lists.
class VokSingletons
{
public:
    // Destroys every living singleton: worker threads first, newest first,
    // because they may still be using the others; then the rest, newest
    // first, so an object goes before what it was built on. A destructor
    // that makes another singleton again gets it destroyed in the same call.
    static void destroyAll();
    static int count();

private:
    template <typename T>
    friend class VokSingleton;
    using Destroyer = void (*)();

    static void add(Destroyer destroy, bool isThread);
    static void remove(Destroyer destroy);
    // QObjects made on a worker thread are handed to the application's
    // thread, so their queued signals and timers keep working after the
    // worker has ended.
    static void adoptIntoApplicationThread(QObject* object);
};

// The shared instance of T, made on first use:
//
//     class VokBooks : public QObject, public VokSingleton<VokBooks>
//     {
//         friend class VokSingleton<VokBooks>;
//         VokBooks();   // private: only the helper makes it
//     };
//
// instance() may be called from any thread; the object is made once. A class
// whose object needs more than its default constructor (a parent widget)
// declares a private static T* createInstance(). An object deleted by
// someone else (its Qt parent) is forgotten, and the next instance() makes a
// new one.
template <typename T>
class VokSingleton
{
public:
    static T* instance()
    {
        if (T* object = s_instance.load(std::memory_order_acquire))
            return object;
        QMutexLocker lock(&s_mutex);
        T* object = s_instance.load(std::memory_order_relaxed);
        if (!object) {
            object = make<T>(0);
            if constexpr (std::is_base_of<QObject, T>::value)
                VokSingletons::adoptIntoApplicationThread(object);
            s_self = object;
            s_instance.store(object, std::memory_order_release);
            VokSingletons::add(&VokSingleton::destroyInstance, isThread());
        }
        return object;
    }

    // Deletes the object; the next instance() makes a new one.
    static void destroyInstance()
    {
        QMutexLocker lock(&s_mutex);
        // The pointer stays valid while the destructor runs, as code it
        // calls may still ask for the instance; ~VokSingleton clears it.
        delete s_instance.load(std::memory_order_relaxed);
        VokSingletons::remove(&VokSingleton::destroyInstance);
    }

    static bool hasInstance() { return s_instance.load(std::memory_order_acquire) != nullptr; }

    // Runs f(T*) when the object exists, holding it alive meanwhile: for
    // callers on worker threads that must not make it, nor see it go.
    template <typename F>
    static void ifExists(F&& f)
    {
        QMutexLocker lock(&s_mutex);
        if (T* object = s_instance.load(std::memory_order_relaxed))
            f(object);
    }

protected:
    VokSingleton() = default;
    ~VokSingleton()
    {
        QMutexLocker lock(&s_mutex);
        if (s_self != this)
            return;
        s_self = nullptr;
        s_instance.store(nullptr, std::memory_order_release);
        VokSingletons::remove(&VokSingleton::destroyInstance);
    }
    VokSingleton(const VokSingleton&) = delete;
    VokSingleton& operator=(const VokSingleton&) = delete;

private:
    template <typename U>
    static auto make(int) -> decltype(U::createInstance())
    {
        return U::createInstance();
    }
    template <typename U>
    static U* make(...)
    {
        return new U;
    }
    static constexpr bool isThread() { return std::is_base_of<QThread, T>::value; }

    inline static std::atomic<T*> s_instance{nullptr};
    // The instance seen as this base, to recognise it in ~VokSingleton,
    // when T's part of it is already gone.
    inline static const VokSingleton* s_self = nullptr;
    // Recursive: a destructor may ask for its own instance again.
    inline static QRecursiveMutex s_mutex;
};
