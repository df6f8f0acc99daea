#pragma once

#include <QStringList>
#include <QVector>

#include "fixturedata.h"

// ---- A kbase with its four estimate books, for the estimate tests ----
namespace VokTest {

struct EstimateBooks
{
    QStringList ids;
};

// Four books of kbase 1, book i holding items[i] words "b<i>w<n>" /
// "meaning b<i> <n>" and claiming sizes[i] distinct items in the books
// table; the kbase's estvocabbooks row names the four books in order.
inline EstimateBooks makeEstimateBooks(DataFixture& fixture, const QVector<int>& items, const QVector<int>& sizes,
                                       int kbiid = 1)
{
    EstimateBooks books;
    for (int b = 0; b < items.size(); ++b) {
        const QString bookId = QStringLiteral("5b0000000000000000000e%1").arg(b + 1, 2, 10, QLatin1Char('0'));
        QList<FixtureItem> words;
        for (int n = 1; n <= items.at(b); ++n) {
            FixtureItem item(QStringLiteral("b%1w%2").arg(b + 1).arg(n), QStringLiteral("meaning b%1 %2").arg(b + 1).arg(n));
            item.refId = QStringLiteral("5c000000000000000%1%2").arg(b + 1).arg(n, 6, 10, QLatin1Char('0'));
            item.ord = n;
            words << item;
        }
        closeFixtureFile(fixture.makePack(10 + b, bookId, words, kbiid));
        fixture.addBook(bookId, QStringLiteral("Estimate book %1").arg(b + 1), 10 + b, kbiid);
        fixture.exec(fixture.booksFile(), QStringLiteral("update books set count = ?, item_count = ? where _id = ?"),
                     {sizes.value(b), sizes.value(b), bookId});
        books.ids << bookId;
    }
    return books;
}

// The kbase's estvocabbooks row: up to four ids, the rest left empty.
inline void setEstimateRow(DataFixture& fixture, int kbiid, const QStringList& ids)
{
    fixture.exec(fixture.coreFile(), QStringLiteral("delete from estvocabbooks where kbiid = ?"), {kbiid});
    fixture.exec(fixture.coreFile(),
                 QStringLiteral("insert into estvocabbooks (id, kbiid, book1_id, book2_id, book3_id, book4_id) "
                                "values (?, ?, ?, ?, ?, ?)"),
                 {kbiid, kbiid, ids.value(0), ids.value(1), ids.value(2), ids.value(3)});
}

} // namespace VokTest
