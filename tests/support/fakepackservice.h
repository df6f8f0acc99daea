#pragma once

#include <QSet>
#include <QVector>

#include "vokbookpackservice.h"

// Answers the lists' questions about the packs on disk from sets the test
// fills, counts the questions, and is installed for its lifetime.
class FakePackService : public VokBookPackService
{
public:
    FakePackService() { install(this); }
    ~FakePackService() override { install(nullptr); }

    bool isInstalled(int packId) const override
    {
        ++questions;
        return installed.contains(packId);
    }
    int firstAvailablePack(const QVector<int>& packIds) const override
    {
        ++questions;
        for (int id : packIds) {
            if (installed.contains(id) && !outdated.contains(id))
                return id;
        }
        return 0;
    }

    QSet<int> installed;
    QSet<int> outdated;
    mutable int questions = 0;
};
