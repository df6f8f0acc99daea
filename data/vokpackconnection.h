#pragma once

#include <memory>

#include <QSqlDatabase>

#include "vokkrecorddbguard.h"

class VokQueryWatch;

// A connection of the pack pool on one pack (-1 the notebook, -2 the cache),
// held for one scope: the pack's use is given back when it leaves. Pack 0
// names no pack, and nothing is borrowed for it. While the thread has a
// stop set (VokQueryWatch::OnThread), the connection is watched with it.
class VokPackConnection
{
public:
    explicit VokPackConnection(int packId);
    ~VokPackConnection();
    VokPackConnection(const VokPackConnection&) = delete;
    VokPackConnection& operator=(const VokPackConnection&) = delete;

    bool isOpen() const { return m_obtained; }
    int packId() const { return m_packId; }
    QSqlDatabase& database() { return m_db; }

private:
    int m_packId;
    QSqlDatabase m_db;
    bool m_obtained;
    VokKrecordDbGuard m_guard;
    // Goes first, while the connection is still held.
    std::unique_ptr<VokQueryWatch> m_watch;
};
