/*
 * Loads the pack catalogue from the books database into one list and answers look-ups from copies
 * of it. Look-ups go through loaded(), which fills the list when it is empty; the mutex guards
 * only that list, so file and settings checks run after it is released. Installed state is not
 * kept in memory: isInstalled() looks at the disk again on each call.
 */
#include "vokpacks.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokkbases.h"
#include "vokpackfiles.h"
#include "vokutils.h"

namespace {

// "Packs/<iid>" of a voices.ini; 0 when the file or the key is missing.
int voicesIniValue(const QString& path, int iid)
{
    // A slash in a QSettings key separates section and key, so iid 12 reads key "12" of section
    // [Packs]. Text that is no number also gives 0.
    QSettings voices(path, QSettings::IniFormat);
    return voices.value(QStringLiteral("Packs/%1").arg(iid), 0).toInt();
}

} // namespace

QVector<VokBook> VokPacks::booksFromJson(const QByteArray& json)
{
    QVector<VokBook> books;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return books;
    const QJsonArray entries = document.array();
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        VokBook book;
        const QJsonValue id = object.value(QStringLiteral("_id"));
        // Only the object form {"$id": "a1"} fills the id, here with "a1". With a plain string the
        // id is not set, but the book is still appended with its name and count.
        if (id.isObject())
            book._id = id.toObject().value(QStringLiteral("$id")).toString();
        book.name = object.value(QStringLiteral("name")).toString();
        book.itemCountValue = object.value(QStringLiteral("count")).toInt();
        books.append(book);
    }
    return books;
}

int VokPacks::loadPackList()
{
    QMutexLocker lock(&m_mutex);
    m_packs.clear();
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("books")));
    // The values below are read by position, so a change to this column list must be matched in
    // the indexes 0 to 13.
    if (!query.prepare(QStringLiteral("SELECT iid, _id, name, kbiid, has_voice_pack, dep_voice_pkiid, desc, "
                                      "books0_count, books_count, size, dbsize, voicesize, ts, books FROM packs"))
        || !query.exec()) {
        qWarning() << "VokPacks::loadPackList" << "," << query.lastError().text();
        // The list was cleared before the query, so the next look-up finds it empty and tries the
        // load again.
        return -1;
    }
    while (query.next()) {
        VokPack pack;
        pack.iid = query.value(0).toInt();
        pack._id = query.value(1).toString();
        pack.name = query.value(2).toString();
        pack.kbiid = query.value(3).toInt();
        pack.has_voice_pack = query.value(4).toBool();
        pack.dep_voice_pkiid = query.value(5).toInt();
        pack.desc = query.value(6).toString();
        pack.books0_count = query.value(7).toInt();
        pack.books_count = query.value(8).toInt();
        pack.size = query.value(9).toInt();
        pack.dbsize = query.value(10).toInt();
        pack.voicesize = query.value(11).toInt();
        pack.ts = query.value(12).toUInt();
        pack.books = booksFromJson(query.value(13).toByteArray());
        m_packs.append(pack);
    }
    return 0;
}

QVector<VokPack> VokPacks::loaded()
{
    {
        // This lock must end before loadPackList() is called: that method takes the same
        // non-recursive mutex and would deadlock.
        QMutexLocker lock(&m_mutex);
        if (!m_packs.isEmpty())
            return m_packs;
    }
    // Two threads asking at once may both read the table; each load
    // replaces the list whole under the lock, so neither sees half of one.
    loadPackList();
    QMutexLocker lock(&m_mutex);
    return m_packs;
}

void VokPacks::clear()
{
    QMutexLocker lock(&m_mutex);
    m_packs.clear();
}

QVector<VokPack> VokPacks::packs()
{
    return loaded();
}

VokPack VokPacks::pack(int iid)
{
    const QVector<VokPack> all = loaded();
    for (const VokPack& pack : all) {
        if (pack.iid == iid)
            return pack;
    }
    return VokPack();
}

bool VokPacks::contains(int iid)
{
    const QVector<VokPack> all = loaded();
    for (const VokPack& pack : all) {
        if (pack.iid == iid)
            return true;
    }
    return false;
}

bool VokPacks::packFlag(int iid)
{
    return pack(iid).has_voice_pack;
}

bool VokPacks::isInstalled(int iid)
{
    // An unknown iid has no voice flag either and so counts as installed; contains() tells the two
    // cases apart.
    if (!packFlag(iid))
        return true;
    const QVector<VokKbase> kbases = VokKbases::instance()->kbases();
    for (const VokKbase& kbase : kbases) {
        if (kbase.voice_pkiid == iid) {
            // The file is named after the kbase, not the pack: if kbase 4 has voice_pkiid 30, pack
            // 30 is looked up as pack_kbase_4_voices.rdb. The first matching kbase decides, and
            // voices.ini is not asked.
            return !AppPref::findExistingFile(AppPref::instance()->packDirs(),
                                              QStringLiteral("/packs/pack_kbase_%1_voices.rdb").arg(kbase.iid))
                        .isEmpty();
        }
    }
    if (voicesIniValue(AppPref::instance()->dataDir() + QStringLiteral("/voices.ini"), iid) == 1)
        return true;
    const QString skinVoices = Vok::clientsDistPath(QStringLiteral("/skin")) + QStringLiteral("/voices.ini");
    return QFile::exists(skinVoices) && voicesIniValue(skinVoices, iid) == 1;
}

QVector<VokPack> VokPacks::installedPacks(bool voice)
{
    QVector<VokPack> installed;
    const QVector<VokPack> all = loaded();
    for (const VokPack& pack : all) {
        // With voice true, packs without voice data are listed too, because isInstalled() answers
        // true for them.
        if (voice ? isInstalled(pack.iid) : VokPackFiles::hasDatabasePath(pack.iid))
            installed.append(pack);
    }
    return installed;
}
