#pragma once

// Pairs a successful VokPackDatabases::database() or attachPack() with its
// release: the pack's use is given back when the guard leaves scope.
class VokKrecordDbGuard
{
public:
    VokKrecordDbGuard(int packId, bool obtained) : m_packId(packId), m_obtained(obtained) {}
    ~VokKrecordDbGuard();
    VokKrecordDbGuard(const VokKrecordDbGuard&) = delete;
    VokKrecordDbGuard& operator=(const VokKrecordDbGuard&) = delete;

    bool obtained() const { return m_obtained; }

private:
    int m_packId;
    bool m_obtained;
};
