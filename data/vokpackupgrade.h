#pragma once

#include <QString>

class VokSqlStop;

// Gives one installed pack the pack schema's indexes it lacks without making
// its readers wait: the pack is copied beside itself through SQLite (one
// consistent state of it), the copy gets the indexes in one transaction and
// is checked, and the pack pool renames the copy over the pack only if the
// pack file is still the one that was copied (a download may have replaced
// it, the dictionary may have added an index of its own meanwhile). Readers
// that have the old file open finish on it; the pool reopens the pack for
// their next use.
//
// Every failure (a folder the copy cannot be written to, a pack changed
// meanwhile, a damaged copy, an index the copy cannot take, a stop) leaves
// the pack as it was, and the copy is removed. The steps are public so that
// a caller can stop between them; run() takes them in order. A stop raised
// during a step ends it within a few hundred pages of the copy or at the
// index build's next page, and whatever of the copy was made is removed.
// Any thread but one pack at a time per object.
class VokPackUpgrade
{
public:
    // The pack's installed file (VokPackFiles::databasePath()).
    explicit VokPackUpgrade(int packId, VokSqlStop* stop = nullptr);
    ~VokPackUpgrade();
    VokPackUpgrade(const VokPackUpgrade&) = delete;
    VokPackUpgrade& operator=(const VokPackUpgrade&) = delete;

    const QString& path() const { return m_path; }
    // Where the copy is made: beside the pack, so the rename is one step.
    QString copyPath() const;

    // The pack lacks some of the schema's indexes.
    bool needed() const;
    bool copy();
    bool index();
    bool install();
    // needed(), copy(), index(), install(); true when the pack has the
    // indexes afterwards (also when it had them).
    bool run();

private:
    struct Identity
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Identity& other) const
        {
            return size == other.size && modifiedNs == other.modifiedNs && inode == other.inode
                   && device == other.device;
        }
    };
    static Identity identityOf(const QString& file);
    void dropCopy();
    bool isStopped() const;

    int m_packId;
    QString m_path;
    VokSqlStop* m_stop;
    Identity m_copied;
    bool m_haveCopy = false;
};
