/*
 * Hands out the agent that downloads packs: the maker installed through setFactory builds it, and
 * without one create returns an ExamPackFetch.
 */
#include "exampackagent.h"

#include "exampackfetch.h"

namespace {
ExamPackAgent::Factory& factory()
{
    static ExamPackAgent::Factory maker;
    return maker;
}
} // namespace

void ExamPackAgent::setFactory(Factory maker)
{
    factory() = std::move(maker);
}

ExamPackAgent* ExamPackAgent::create(QObject* parent)
{
    if (factory())
        return factory()(parent);
    return new ExamPackFetch(parent);
}
