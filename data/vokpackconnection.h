#pragma once

#include <QSqlDatabase>

#include "vokkrecorddbguard.h"

// A connection of the pack pool on one pack (-1 the notebook, -2 the cache),
// held for one scope: the pack's use is given back when it leaves. Pack 0
// names no pack, and nothing is borrowed for it.
class VokPackConnection
{
public:
    explicit VokPackConnection(int packId);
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
};
