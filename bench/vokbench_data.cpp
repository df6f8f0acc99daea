// Times the data store against the plain SQLite statement that reads the
// same rows (the floor, through SQLite's C interface) and prints the ratios
// with their goal. Then the server's notes of a sync written back: 1,000
// notes found by their id and updated in one transaction, beside the plain
// update of each by its id. Then the home page's task line as the reminder
// counts it when items fell due, and whole, beside the plain count of the
// same rows (at a million mems: --items 2000000). Run it from the build's
// program folder:
//   cmake --build <build> --target vokbench_data && <build>/bin/vokbench_data [--items N]

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include "apppref.h"
#include "benchtiming.h"
#include "datagenerator.h"
#include "learningbench.h"
#include "reminderbench.h"
#include "sqlitefloor.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokfileutil.h"
#include "vokkrecords.h"
#include "vokpackdatabases.h"
#include "voksingleton.h"

namespace {
constexpr int PackId = 2;
constexpr int BookCount = 2000;
const QString Uid = QStringLiteral("5a00000000000000000000be");

constexpr int ServerNotes = 1000;

// The reply's lines of ServerNotes notes of a notebook: a header, then a
// note a line; variant changes every answer.
QString serverNotes(const QString& notebook, int variant)
{
    QStringList lines{QStringLiteral("_id,kbiid,bkid,qtype,question,answer,notes,del,ts,ord")};
    for (int n = 0; n < ServerNotes; ++n)
        lines << QStringLiteral("5e00000000000000%1,1,%2,0,question %3,answer %3 of %4,,0,%5,%3")
                     .arg(n, 8, 16, QLatin1Char('0'))
                     .arg(notebook)
                     .arg(n)
                     .arg(variant)
                     .arg(1700000000 + variant);
    return lines.join('\n') + '\n';
}

QString packColumns()
{
    return QStringLiteral("id, _id, ref_id, link_id, link_bkid, kbiid, bkid, qtype, question, answer, notes, notes1, "
                          "decoration, audio, del, ts, sync, ord");
}
} // namespace

int main(int argc, char** argv)
{
    // As the program does, before SQLite is first used.
    VokDatabase::configureSqlite();
    const int ItemCount = itemCountArgument(argc, argv, 100000);
    const int MemCount = ItemCount / 2;
    QTemporaryDir home(QDir::tempPath() + "/vokbench-XXXXXX");
    DataGenerator::useHome(home.path());
    DataGenerator::keepWhenAsked(home);
    QCoreApplication app(argc, argv);
    const QString program = home.path() + "/program";
    const QString fault = DataGenerator::setUpProgram(program, Uid);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        return 1;
    }
    AppPref* pref = AppPref::instance();
    VokDatabase* database = VokDatabase::instance();

    std::printf("generating: a book of %d krecords, %d mems, %d books\n", ItemCount, MemCount, BookCount);
    if (!DataGenerator::generate(program, Uid, PackId, ItemCount, MemCount, BookCount)) {
        std::fprintf(stderr, "generating the data failed\n");
        return 1;
    }
    const QString book = DataGenerator::bookId();

    // The floor: its own plain connections, statements prepared once.
    SqliteFloor plain(database->currentUserFile());
    plain.attach(pref->packsPath() + "/pack_2.rdb", QStringLiteral("pack_2"));
    const QString pageFloor =
        "SELECT k.id, k._id, k.ref_id, k.link_id, k.link_bkid, k.kbiid, k.bkid, k.qtype, k.question, "
        "k.answer, k.notes, k.notes1, k.decoration, k.audio, k.del, k.ts, k.sync, k.ord, "
        "Mem.id, Mem.level, Mem.df, Mem.memo, Mem.ts, Mem.nrt, Mem.krid, Mem.krid1, Mem.bkid, Mem.bkid1 "
        "FROM (SELECT * FROM pack_2.krecords WHERE bkid = ? AND decoration = 0 ORDER BY ord "
        "LIMIT 100 OFFSET ?) as k LEFT JOIN mems as Mem ON (k.ref_id = Mem.krid AND Mem.uid = ?) "
        "ORDER BY k.ord";
    const QString idFloor = "SELECT " + packColumns() + " FROM pack_2.krecords WHERE id = ?";
    // The catalogue's books of a kbase in name order, from an index that
    // holds the kbase, the visible flag and the name; made on a copy of the
    // catalogue, so that the store's statements cannot use it. The copy is
    // made through SQLite: the catalogue's rows may still be in its log.
    const QString booksCopy = home.path() + "/books_floor.rdb";
    if (!VokFileUtil::copyDatabase(database->databaseFile("books", QString()), booksCopy)) {
        std::fprintf(stderr, "copying the catalogue for the floor failed\n");
        return 1;
    }
    SqliteFloor booksPlain(booksCopy);
    booksPlain.exec("CREATE INDEX IF NOT EXISTS bench_books_kbiid_visible_name ON books (kbiid, visible, name)");
    const QString booksFloor =
        VokBooks::selectStatement().replace("FROM books ", "FROM books INDEXED BY bench_books_kbiid_visible_name ")
        + " where books.kbiid = ? and books.visible = 1 order by books.name";

    VokKrecords* krecords = VokKrecords::instance();
    VokBooks* books = VokBooks::instance();
    int check = 0;
    QVector<Timing> timings;

    // Paging near the start of the book, where the page itself is the work,
    // and anywhere in it, where both sides walk the index to the offset.
    for (const int span : {5000, ItemCount - 100}) {
        const QString name = span == 5000 ? "page of 100 with mems (start)" : "page of 100 with mems (anywhere)";
        auto offset = [span](int i) { return (i * 997) % span / 100 * 100; };
        // The item and mem ids of each row, in the page's order.
        auto storePage = [&](int i) {
            QVector<VokKrecord> page;
            krecords->getKrecords(book, page, offset(i), 100, true, true, VokSqlCondition(), " order by ord");
            QVector<qint64> ids;
            for (const VokKrecord& item : qAsConst(page))
                ids << item.id << item.mem.id;
            return ids;
        };
        auto floorPage = [&](int i) {
            QVector<qint64> ids;
            plain.run(pageFloor, {book, offset(i), Uid}, [&ids](sqlite3_stmt* row) {
                ids << SqliteFloor::integer(row, 0) << SqliteFloor::integer(row, 18);
            });
            return ids;
        };
        bool equal = true;
        for (int i = 0; i < 10; ++i)
            equal = equal && !storePage(i).isEmpty() && storePage(i) == floorPage(i);
        printFloorRowsEqual(name, equal);
        timings << measure(
            name, 15, 20,
            [&](int i) {
                QVector<VokKrecord> page;
                check += krecords->getKrecords(book, page, offset(i), 100, true, true, VokSqlCondition(),
                                               " order by ord");
            },
            [&](int i) {
                check += plain.run(pageFloor, {book, offset(i), Uid});
            });
    }
    const QString byId = QStringLiteral("krecord by id");
    {
        bool equal = true;
        for (int i = 0; i < 100; ++i) {
            const int id = 1 + (i * 7919) % ItemCount;
            const VokKrecord item = krecords->krecordById(book, id);
            QString floorId;
            const int rows = plain.run(idFloor, {id}, [&](sqlite3_stmt* row) { floorId = SqliteFloor::text(row, 1); });
            equal = equal && item.id == id && rows == 1 && item._id == floorId;
        }
        printFloorRowsEqual(byId, equal);
    }
    timings << measure(
        byId, 15, 2000,
        [&, ItemCount](int i) { check += krecords->krecordById(book, 1 + (i * 7919) % ItemCount).id > 0; },
        [&, ItemCount](int i) { check += plain.run(idFloor, {1 + (i * 7919) % ItemCount}); });
    const QString kbaseBooks = QStringLiteral("books of a kbase");
    {
        QVector<VokBook> out;
        books->bookList(out, 1, 1);
        // The same books: the store puts them in the order of their shown
        // names (full name or name, in the catalogue's encoding) once read.
        QStringList storeIds;
        for (const VokBook& b : qAsConst(out))
            storeIds << b._id;
        QStringList floorIds = booksPlain.column(booksFloor, {1});
        storeIds.sort();
        floorIds.sort();
        printFloorRowsEqual(kbaseBooks, !storeIds.isEmpty() && storeIds == floorIds);
        std::printf("books of a kbase: %d books\n", int(out.size()));
    }
    timings << measure(
        kbaseBooks, 15, 10,
        [&](int) {
            QVector<VokBook> out;
            books->bookList(out, 1, 1);
            check += out.size();
        },
        [&](int) { check += booksPlain.run(booksFloor, {1}); });

    timings += learningTimings(book, Uid, PackId, pref->packsPath() + "/pack_2.rdb", database->currentUserFile());
    timings += reminderTimings(Uid, database->currentUserFile());

    // A notebook of the server's notes, written again each round with other
    // answers: the program in one transaction as a sync applies them, the
    // floor by one prepared update per note.
    const QString notebookFile = home.path() + "/notes_bench.rdb";
    const QString notebook = QStringLiteral("5e0000000000000000000b00");
    {
        QSqlDatabase notes = QSqlDatabase::addDatabase("QSQLITE", "bench_notes");
        notes.setDatabaseName(notebookFile);
        const QStringList texts{serverNotes(notebook, 0), serverNotes(notebook, 1)};
        // The program's empty notebook, as a new notebook is made of it.
        if (!QFile::copy(program + "/notebook.rdb", notebookFile) || !notes.open()
            || krecords->applyServerNotes(texts.at(0), true, notes, QStringLiteral("krecords"), nullptr) != 0) {
            std::fprintf(stderr, "making the notebook failed\n");
            return 1;
        }
        SqliteFloor floorNotes(notebookFile);
        const QString updateNote = "update krecords set kbiid = ?, bkid = ?, qtype = ?, question = ?, answer = ?, "
                                   "notes = ?, del = ?, ts = ?, ord = ?, sync = 1 where _id = ?";
        timings << measure(
            QStringLiteral("%1 server notes written back").arg(ServerNotes), 15, 1,
            [&](int i) {
                notes.transaction();
                check += krecords->applyServerNotes(texts.at(i & 1), false, notes, QStringLiteral("krecords"), nullptr);
                notes.commit();
            },
            [&](int i) {
                floorNotes.exec("BEGIN IMMEDIATE");
                for (int n = 0; n < ServerNotes; ++n)
                    floorNotes.run(updateNote, {1, notebook, 0, QStringLiteral("question %1").arg(n),
                                                QStringLiteral("answer %1 of %2").arg(n).arg(i & 1), QString(), 0,
                                                1700000000 + (i & 1), n,
                                                QStringLiteral("5e00000000000000%1").arg(n, 8, 16, QLatin1Char('0'))});
                floorNotes.exec("COMMIT");
            });
        QSqlQuery written(notes);
        written.exec("select count(*), sum(sync = 1) from krecords");
        const bool read = written.next();
        std::printf("notebook: %d notes, %d synced\n", read ? written.value(0).toInt() : -1,
                    read ? written.value(1).toInt() : -1);
    }
    QSqlDatabase::removeDatabase("bench_notes");

    std::printf("%d items, %d mems\n", ItemCount, MemCount);
    const bool printed = printTimings(timings, "us", 1000);
    std::printf("(checksum %d)\n", check);
    VokSingletons::destroyAll();
    return printed ? 0 : 1;
}
