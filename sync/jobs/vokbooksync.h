#pragma once

#include <atomic>

#include "vokdatasync.h"

// The book-list sync (type 2): the books database of the application's
// pack, behind its md5 file. The run always finishes; a list that could
// not be installed is fetched again next time. appliedUpdate() tells the
// controller whether this run installed a new list.
class VokBookSync : public VokDataSync
{
    Q_OBJECT
public:
    static constexpr int SyncType = 2;

    explicit VokBookSync(QObject* parent = nullptr);

    void reset() override;
    void nextStep() override;
    bool appliedUpdate() const { return m_appliedUpdate.load(); }
    // "pack_<app key>_books_v<data version>"
    static QString listName();

private:
    enum Step { Start = 0, Md5 = 1, Zip = 2 };

    void readMd5();
    void readZip();
    void finish();

    int m_step = Start;
    std::atomic<bool> m_appliedUpdate{false};
};
