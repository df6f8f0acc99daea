#include "vokbookpackagent.h"

#include "vokbookpackservice.h"

namespace {
// The agent of a program without a download layer: what is installed has
// nothing to download; nothing can be started.
class VokInstalledPackAgent : public VokBookPackAgent
{
public:
    using VokBookPackAgent::VokBookPackAgent;

    void setPack(int packId) override { m_packId = packId; }
    int downloadState(bool voice) const override
    {
        if (voice || VokBookPackService::instance()->isInstalled(m_packId))
            return NothingToDownload;
        return ToDownload;
    }
    bool startDownload(bool) override { return false; }
    bool cancelDownload(bool) override { return false; }
    PackFacts packFacts(int) const override { return PackFacts(); }

private:
    int m_packId = 0;
};

VokBookPackAgent::Factory& factory()
{
    static VokBookPackAgent::Factory maker;
    return maker;
}
} // namespace

void VokBookPackAgent::setFactory(Factory maker)
{
    factory() = std::move(maker);
}

VokBookPackAgent* VokBookPackAgent::create(QObject* parent)
{
    if (factory())
        return factory()(parent);
    return new VokInstalledPackAgent(parent);
}
