#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include "vokdatasync.h"

// The pack-md5 job (sync type 6): fetches the zip of the newest md5 of every
// pack, voice pack and book-app image ("md5_<app key>_v<data version>.zip",
// checked against the "md5s" value of the user information), unpacks it into
// the data folder's "md5_latest", marks the installed packs that have a
// newer version outdated, and fetches the book-app images that changed.
//
// A list that fails its check changes nothing and fails the run; an entry
// of it that is no md5 changes nothing either. A downloaded pack database
// is removed only for a shipped copy that is there and is the newest.
class VokPacksMd5Sync : public VokDataSync
{
    Q_OBJECT
public:
    static constexpr int SyncType = 6;

    explicit VokPacksMd5Sync(QObject* parent = nullptr);

    // The md5 the list zip must have (the server's "md5s"); read when the
    // run starts and when the list arrives. Without one the run fetches
    // nothing and finishes.
    void setExpectedMd5(const QString& md5s);
    QByteArray expectedMd5() const;
    // Whether the books list of the last book sync failed to arrive. The
    // stored md5 of the list ("md5s.md5") has the controller skip the book
    // sync as well as this one while the server's "md5s" stays the same: it
    // is stored only while the books list is in place, so that the next
    // sync asks for the books list again.
    void setBooksListMissing(bool missing);
    void reset() override;
    void nextStep() override;

    // Empties the outdated lists and the changed-image list and fills them
    // again from the md5 files in "md5_latest": a pack whose newest md5
    // differs from its stored one and from the one shipped with the program
    // (or whose shipped database is missing) is outdated; one equal to the
    // shipped md5 goes back to the shipped database.
    void rebuildPackLists();
    // The pass of a start whose list is unchanged: the list a run that
    // ended halfway set aside comes back over the part it left, then
    // rebuildPackLists().
    void rebuildPackListsAtStart();
    QStringList changedImages() const;

    static QString listName();
    static QString latestDir();

signals:
    void bookappImageChanged(const QString& id);

private:
    enum Step { Start = 0, ListAsked = 1, ImageAsked = 2 };

    void readList();
    // A list that did not arrive, or does not match its md5, or could not be
    // unpacked: the newest md5s stay as they were and the run fails.
    void failList();
    void askNextImage();
    void readImage();
    void finish();
    void comparePack(const QString& fileName, const QByteArray& latest);
    void compareImage(const QString& fileName, const QByteArray& latest);

    int m_step = Start;
    QString m_expectedMd5;
    bool m_booksListMissing = false;
    mutable QMutex m_mutex;
    QStringList m_changedImages;
};
