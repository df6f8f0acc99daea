#pragma once

#include <atomic>

#include "vokdatasync.h"

// The book-list sync (type 2): the books database of the application's
// pack, behind its md5 file, then the books the user learned (on this or
// another computer) that no local place holds, asked of the server by
// their ids and kept with the fetched linked books. A list that could not
// be installed (one that is no usable books list among them: the list before
// it stays) fails the run once the used books were asked for, and keeps no
// md5, so it is fetched again next time; books that did not come are asked
// for again at the next run and do not fail it.
// appliedUpdate() tells the controller whether this run brought books.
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
    // The form that asks for the used books of these ids (comma-separated).
    static QByteArray usedBooksRequest(const QString& bookIds);

protected:
    // A failed request for the used books ends the run as finished: the
    // list before it was installed, and the books are asked for next time.
    void fail(int code) override;

private:
    enum Step { Start = 0, Md5 = 1, Zip = 2, UsedBooks = 3 };

    void readMd5();
    void readZip();
    void askForUsedBooks();
    void readUsedBooks();
    void finish();

    int m_step = Start;
    // The user whose used books this run asks for, taken at its start.
    QString m_uid;
    std::atomic<bool> m_appliedUpdate{false};
    // This run's list was fetched and not installed.
    bool m_listRefused = false;
};
