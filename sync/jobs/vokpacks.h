#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include "vokbook.h"
#include "voksingleton.h"

// One pack the server offers: the book data of one or more books (one pack
// database) and, when has_voice_pack is set, the voice data that goes with
// it. Copied freely; the empty record (iid 0) is what a failed look-up gives.
struct VokPack
{
    int iid = 0;
    QString _id;
    int kbiid = 0;
    QString name;
    bool has_voice_pack = false;
    // The pack whose voice data this pack's voice data needs first; 0: none.
    int dep_voice_pkiid = 0;
    QString desc;
    // Books shown by name, and the sub-books they include.
    int books0_count = 0;
    int books_count = 0;
    int size = 0;
    int dbsize = 0;
    int voicesize = 0;
    uint ts = 0;
    // Only _id, name and itemCountValue (the book's "count") are set.
    QVector<VokBook> books;
    // Set by the pack list while a download runs; 0 after loading.
    int download_percent = 0;
};

// The catalogue of packs: the "packs" table of the read-only books
// database, read once on first use (again on every access while it yields
// no rows), in table order. Look-ups return copies, so the GUI thread and
// the pack jobs on the sync thread may both ask; the one load runs under
// the catalogue's lock. It never writes the table.
class VokPacks : public QObject, public VokSingleton<VokPacks>
{
    Q_OBJECT
    friend class VokSingleton<VokPacks>;
public:
    QVector<VokPack> packs();
    // The first record with this iid; the empty record when there is none.
    VokPack pack(int iid);
    bool contains(int iid);
    // Whether the pack has voice data (false for an unknown iid).
    bool packFlag(int iid);
    // Whether the pack's voice data is on disk; true for a pack without
    // voice data. A kbase's voice pack is judged by its voice database
    // alone, any other pack by "Packs/<iid>" = 1 in the data folder's
    // "voices.ini", else in the skin folder's.
    bool isInstalled(int iid);
    // In table order, the packs whose voice data (voice true) or book data
    // (voice false) is on disk.
    QVector<VokPack> installedPacks(bool voice);
    // Refills the list from the table: 0, or -1 when the query failed (the
    // list stays empty).
    int loadPackList();
    // Forgets the list (a new books database, tests).
    void clear();

    // The pack's books from the table's JSON text; none when it does not
    // parse.
    static QVector<VokBook> booksFromJson(const QByteArray& json);

private:
    VokPacks() = default;
    // The list, loaded first when it is empty; a copy.
    QVector<VokPack> loaded();

    QMutex m_mutex;
    QVector<VokPack> m_packs;
};
