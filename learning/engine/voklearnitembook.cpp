/*
 * Looks for the book of a learn item in two searches of fixed order. The first asks whether a pack
 * of some referring book holds the item's row; the second follows the krecord ids and runs only
 * when the first gives nothing. Both report failure as a book with an empty _id, which find()
 * tests and may pass on to its caller.
 */
#include "voklearnitembook.h"

#include <QSqlQuery>
#include <QStringList>

#include "vokbooks.h"
#include "vokkrecord.h"
#include "vokkrecorddbguard.h"
#include "vokkrecords.h"
#include "vokpackdatabases.h"

VokBook VokLearnItemBook::find(const VokKrecord& item, bool notebookSession)
{
    const VokBook referring = referringBook(item);
    if (!referring._id.isEmpty())
        return referring;
    return linkedBook(item, notebookSession);
}

VokBook VokLearnItemBook::referringBook(const VokKrecord& item)
{
    if (item.mem.bkid1.isEmpty())
        return VokBook();
    VokBooks* books = VokBooks::instance();
    const QStringList referring = books->bookIdsRef(item.mem.bkid1);
    for (const QString& bookId : referring) {
        const VokBook book = books->bookById(bookId);
        QVector<int> packs{book.pkiid};
        packs += book.pkiids;
        for (int pack : qAsConst(packs)) {
            // A 0 is skipped, not taken as the end, so a book whose pkiid is 0 still has its
            // pkiids searched.
            if (pack == 0)
                continue;
            QSqlDatabase db;
            const bool obtained = VokPackDatabases::instance()->database(db, pack, 0);
            // Declared before the query, so on leaving the pass the query is destroyed first and
            // the guard after it.
            VokKrecordDbGuard guard(pack, obtained);
            if (!obtained || !db.isOpen())
                continue;
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select id from krecords where _id = ?"));
            query.addBindValue(item._id);
            if (query.exec() && query.next())
                return book;
        }
    }
    return VokBook();
}

VokBook VokLearnItemBook::linkedBook(const VokKrecord& item, bool notebookSession)
{
    // Both lists are read by the same index, so their orders must change together: a notebook
    // session tries bkid with _id, then bkid1 with krid1.
    const QStringList krecordIds = notebookSession ? QStringList{item._id, item.mem.krid1}
                                                   : QStringList{item.mem.krid1, item._id};
    const QStringList bookIds = notebookSession ? QStringList{item.bkid, item.mem.bkid1}
                                                : QStringList{item.mem.bkid1, item.bkid};
    for (int i = 0; i < krecordIds.size(); ++i) {
        if (krecordIds.at(i).isEmpty() || bookIds.at(i).isEmpty())
            continue;
        const VokKrecord found = VokKrecords::instance()->krecordByUid(bookIds.at(i), krecordIds.at(i));
        if (found.isEmpty())
            continue;
        const VokBook book = VokBooks::instance()->bookById(found.bkid.isEmpty() ? bookIds.at(i) : found.bkid);
        if (!book._id.isEmpty())
            return book;
    }
    return VokBook();
}
