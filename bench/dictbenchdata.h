#pragma once

#include <QString>
#include <QVector>

// The data of the dictionary benchmark: WordNet 3.0 in the dictd format
// ("wn.index" and the uncompressed "wn.dict"), written as a dictionary book
// into a pack; and the same data in StarDict's format for sdcv.
class DictBenchData
{
public:
    struct Entry
    {
        QString headword; // as the index spells it (lower case)
        QString question; // as the entry spells it
        QString answer;
    };

    static QString bookId() { return QStringLiteral("5d00000000000000000d1c70"); }

    // Reads every entry of the dictd dictionary in dir; the database's own
    // information entries ("00-database-...") are left out.
    bool load(const QString& dir);
    const QVector<Entry>& entries() const { return m_entries; }
    QString error() const { return m_error; }

    // pack_<packId>.rdb in packsDir, made from the pack schema: one book of
    // every entry, in index order.
    bool writePack(const QString& packsDir, const QString& schemaDir, int packId) const;

    // dictd2dic writes 8-byte offsets and sizes into the .idx on 64-bit
    // hosts, which sdcv cannot read: copies the dictionary of the first .ifo
    // in fromDir to toDir under the name "wn", with 4-byte big-endian
    // offsets and sizes. Returns the book name, empty on failure.
    static QString repackStarDict(const QString& fromDir, const QString& toDir, QString& error);

private:
    QVector<Entry> m_entries;
    QString m_error;
};
