#pragma once

#include <atomic>

// How a lower layer reaches the program above it. Each layer declares one
// interface of named questions, all pure virtual, so that the program's
// answers (app/programhosts.cpp) do not compile while one is missing:
//
//     class VokDataHost : public VokHost<VokDataHost>
//     {
//     public:
//         virtual bool isSessionLost() = 0;
//         static VokDataHost& neutral();
//     };
//
//     if (VokDataHost::get().isSessionLost()) ...
//
// Beside each interface a neutral base (VokNeutralDataHost) gives the answer
// a layer takes while nothing is installed, and each neutral answer names
// itself in the log the first time it is given, so a missing answer is never
// silent. A test derives its fake from the neutral base and overrides only
// what it needs. Interface::neutral() is the neutral base's one instance.
template <typename Interface>
class VokHost
{
public:
    // The installed answers, else the neutral ones.
    static Interface& get()
    {
        if (Interface* host = s_installed.load(std::memory_order_acquire))
            return *host;
        return Interface::neutral();
    }

    // Not owned; null goes back to the neutral answers. The program installs
    // once, before any worker thread asks.
    static void install(Interface* host) { s_installed.store(host, std::memory_order_release); }
    static bool isInstalled() { return s_installed.load(std::memory_order_acquire) != nullptr; }

    // A test's fake, installed for one scope; the previous answers return
    // with the end of the scope.
    class ScopedInstall
    {
    public:
        explicit ScopedInstall(Interface* host)
            : m_previous(s_installed.exchange(host))
        {
        }
        ~ScopedInstall() { s_installed.store(m_previous); }
        ScopedInstall(const ScopedInstall&) = delete;
        ScopedInstall& operator=(const ScopedInstall&) = delete;

    private:
        Interface* m_previous;
    };

    virtual ~VokHost() = default;

protected:
    VokHost() = default;

private:
    inline static std::atomic<Interface*> s_installed{nullptr};
};

namespace Vok {

// Warns, once per question, that the program installed no answer to it and
// what the neutral answer is ("VokDataHost::isSessionLost", "false").
void logUnanswered(const char* question, const char* neutralAnswer);

} // namespace Vok
