// Times the data store against the plain SQLite statement that reads the
// same rows (the floor) and prints the ratios. Run it from the build's
// program folder: make -C <build> vokbench_data && <build>/bin/vokbench_data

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
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokkrecords.h"
#include "vokpackdatabases.h"
#include "voksingleton.h"

namespace {
constexpr int PackId = 2;
constexpr int ItemCount = 100000;
constexpr int MemCount = 50000;
constexpr int BookCount = 2000;
const QString Uid = QStringLiteral("5a00000000000000000000be");

QString packColumns()
{
    return QStringLiteral("id, _id, ref_id, link_id, link_bkid, kbiid, bkid, qtype, question, answer, notes, notes1, "
                          "decoration, audio, del, ts, sync, ord");
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + "/vokbench-XXXXXX");
    DataGenerator::useHome(home.path());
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

    // The floor: its own connections, statements prepared once.
    QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "floor");
    plain.setDatabaseName(database->currentUserFile());
    plain.open();
    QSqlQuery attach(plain);
    attach.prepare("ATTACH DATABASE ? AS pack_2");
    attach.addBindValue(pref->packsPath() + "/pack_2.rdb");
    attach.exec();
    QSqlQuery pageFloor(plain);
    pageFloor.setForwardOnly(true);
    pageFloor.prepare("SELECT k.id, k._id, k.ref_id, k.link_id, k.link_bkid, k.kbiid, k.bkid, k.qtype, k.question, "
                      "k.answer, k.notes, k.notes1, k.decoration, k.audio, k.del, k.ts, k.sync, k.ord, "
                      "Mem.id, Mem.level, Mem.df, Mem.memo, Mem.ts, Mem.nrt, Mem.krid, Mem.krid1, Mem.bkid, Mem.bkid1 "
                      "FROM (SELECT * FROM pack_2.krecords WHERE bkid = ? AND decoration = 0 ORDER BY ord "
                      "LIMIT 100 OFFSET ?) as k LEFT JOIN mems as Mem ON (k.ref_id = Mem.krid AND Mem.uid = ?) "
                      "ORDER BY k.ord");
    QSqlQuery idFloor(plain);
    idFloor.setForwardOnly(true);
    idFloor.prepare("SELECT " + packColumns() + " FROM pack_2.krecords WHERE id = ?");
    QSqlDatabase booksPlain = QSqlDatabase::addDatabase("QSQLITE", "floor_books");
    booksPlain.setDatabaseName(database->databaseFile("books", QString()));
    booksPlain.open();
    QSqlQuery booksFloor(booksPlain);
    booksFloor.setForwardOnly(true);
    booksFloor.prepare(VokBooks::selectStatement() + " where books.visible = 1 and books.kbiid = ? order by books.name");

    VokKrecords* krecords = VokKrecords::instance();
    VokBooks* books = VokBooks::instance();
    int check = 0;
    QVector<Timing> timings;

    // Paging near the start of the book, where the page itself is the work,
    // and anywhere in it, where both sides walk the index to the offset.
    for (const int span : {5000, ItemCount - 100}) {
        const QString name = span == 5000 ? "page of 100 with mems (start)" : "page of 100 with mems (anywhere)";
        auto offset = [span](int i) { return (i * 997) % span / 100 * 100; };
        timings << measure(
            name, 15, 20,
            [&](int i) {
                QVector<VokKrecord> page;
                check += krecords->getKrecords(book, page, offset(i), 100, true, true, VokSqlCondition(),
                                               " order by ord");
            },
            [&](int i) {
                pageFloor.addBindValue(book);
                pageFloor.addBindValue(offset(i));
                pageFloor.addBindValue(Uid);
                pageFloor.exec();
                check += readAll(pageFloor);
            });
    }
    timings << measure(
        "krecord by id", 15, 2000,
        [&](int i) { check += krecords->krecordById(book, 1 + (i * 7919) % ItemCount).id > 0; },
        [&](int i) {
            idFloor.addBindValue(1 + (i * 7919) % ItemCount);
            idFloor.exec();
            check += readAll(idFloor);
        });
    timings << measure(
        "books of a kbase", 15, 10,
        [&](int) {
            QVector<VokBook> out;
            books->bookList(out, 1, 1);
            check += out.size();
        },
        [&](int) {
            booksFloor.addBindValue(1);
            booksFloor.exec();
            check += readAll(booksFloor);
        });

    timings += learningTimings(book, Uid, PackId, pref->packsPath() + "/pack_2.rdb", database->currentUserFile());

    std::printf("%-34s %14s %14s %8s\n", "", "store (us)", "floor (us)", "ratio");
    for (const Timing& t : qAsConst(timings))
        std::printf("%-34s %14.1f %14.1f %8.2f\n", qPrintable(t.name), t.store / 1000, t.floor / 1000,
                    t.floor > 0 ? t.store / t.floor : 0.0);
    std::printf("(checksum %d)\n", check);

    pageFloor = QSqlQuery();
    idFloor = QSqlQuery();
    booksFloor = QSqlQuery();
    attach = QSqlQuery();
    plain.close();
    booksPlain.close();
    plain = booksPlain = QSqlDatabase();
    QSqlDatabase::removeDatabase("floor");
    QSqlDatabase::removeDatabase("floor_books");
    VokSingletons::destroyAll();
    return 0;
}
