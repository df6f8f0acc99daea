/*
 * Keeps the installed store in an atomic pointer, so it can be read and replaced from different
 * threads; while it is null, current() returns a built-in store that answers Unavailable to every
 * request.
 */
#include "voksecretstore.h"

#include <atomic>

namespace {

// No secret service: every request says so.
class NoSecretStore : public VokSecretStore
{
public:
    Result read(const QString&, QString&) override { return Result::Unavailable; }
    Result write(const QString&, const QString&) override { return Result::Unavailable; }
    Result remove(const QString&) override { return Result::Unavailable; }
};

NoSecretStore g_none;
std::atomic<VokSecretStore*> g_store{nullptr};

} // namespace

VokSecretStore* VokSecretStore::current()
{
    VokSecretStore* store = g_store.load();
    return store ? store : &g_none;
}

void VokSecretStore::install(VokSecretStore* store)
{
    g_store = store;
}
