// Times the item list's first page on a book of 100,000 items with 50,000
// mems: from the list page's setSource() to the first 100 rows in the model,
// for the whole book, one rank of the book and a whole kbase, beside the
// floor (the plain SQLite page of 100 rows with their mems), and prints the
// query plans of the statements the lists run. Run it from the build's
// program folder: make -C <build> vokbench_library && <build>/bin/vokbench_library
//
// Then the book list: 1,000 books of one kbase loaded into the library's
// list and scrolled through page by page, every page painted, beside the
// floor: a plain QTreeView over a QStandardItemModel holding the same texts.

#include <cstdio>

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "apppref.h"
#include "benchtiming.h"
#include "datagenerator.h"
#include "vokdatabase.h"
#include "vokbooklistview.h"
#include "vokbookmodel.h"
#include "vokbooktreeview.h"
#include "vokkrecordmodel.h"
#include "voksingleton.h"

namespace {
constexpr int PackId = 2;
constexpr int ItemCount = 100000;
constexpr int MemCount = 50000;
constexpr int BookCount = 20;
constexpr int Kbase = 1;
// A rank of the generated levels (0..15): levels 1..7.
constexpr int OneRank = 1;
constexpr int AnyLearned = -102;
const QString Uid = QStringLiteral("5a00000000000000000000be");
constexpr int ListBookCount = 1000;
// The kbase of the listed books: no other book of the data has it.
constexpr int ListKbase = 7;
const QSize ListSize(480, 640);

// Books of the listed kbase with their counts stored, as the catalogue
// delivers them: every seventh a collection.
bool addListBooks(QSqlDatabase& db)
{
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    insert.prepare("insert into books (id, _id, name, full_name, author_id, item_count, ts, kbiid, count, type, "
                   "pkiid, kbiids, pkiids, visible, del) values (?, ?, ?, '', '', 120, 1577836800, ?, 100, ?, ?, "
                   "'', ?, 1, 0)");
    for (int n = 0; n < ListBookCount; ++n) {
        insert.addBindValue(50000 + n);
        insert.addBindValue(QStringLiteral("5c00000000000000%1").arg(n, 8, 16, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("Listed book %1").arg(n, 4, 10, QLatin1Char('0')));
        insert.addBindValue(ListKbase);
        insert.addBindValue(n % 7 == 0 ? 2 : 0);
        insert.addBindValue(100 + n % 5);
        insert.addBindValue(QString::number(100 + n % 5));
        if (!insert.exec())
            return false;
    }
    return db.commit();
}

// Paints the tree page by page from the top to the last row.
int scrollThrough(QTreeView* tree)
{
    // A new model is laid out later: the rows are laid out first, so that
    // every page is there to paint.
    tree->doItemsLayout();
    QCoreApplication::processEvents();
    QScrollBar* bar = tree->verticalScrollBar();
    int pages = 0;
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(value);
        tree->viewport()->repaint();
        ++pages;
        if (bar->value() >= bar->maximum())
            break;
    }
    return pages;
}

void printPlan(QSqlDatabase& db, const QString& title, const QString& sql, const QVariantList& values)
{
    QSqlQuery plan(db);
    plan.prepare("EXPLAIN QUERY PLAN " + sql);
    for (const QVariant& value : values)
        plan.addBindValue(value);
    plan.exec();
    std::printf("plan: %s\n", qPrintable(title));
    while (plan.next())
        std::printf("    %s\n", qPrintable(plan.value(3).toString()));
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + "/vokbench-XXXXXX");
    DataGenerator::useHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString program = home.path() + "/program";
    const QString fault = DataGenerator::setUpProgram(program, Uid);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        return 1;
    }
    AppPref* pref = AppPref::instance();
    VokDatabase* database = VokDatabase::instance();
    std::printf("generating: a book of %d krecords, %d mems\n", ItemCount, MemCount);
    if (!DataGenerator::generate(program, Uid, PackId, ItemCount, MemCount, BookCount)) {
        std::fprintf(stderr, "generating the data failed\n");
        return 1;
    }
    const QString book = DataGenerator::bookId();

    // The floor: the first page of the book with the user's mems, on a
    // connection of its own, prepared once.
    QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "floor");
    plain.setDatabaseName(database->currentUserFile());
    plain.open();
    QSqlQuery attach(plain);
    attach.prepare("ATTACH DATABASE ? AS pack_2");
    attach.addBindValue(pref->packsPath() + "/pack_2.rdb");
    attach.exec();
    const QString pageSql =
        "SELECT k.id, k._id, k.ref_id, k.link_id, k.link_bkid, k.kbiid, k.bkid, k.qtype, k.question, "
        "k.answer, k.notes, k.notes1, k.decoration, k.audio, k.del, k.ts, k.sync, k.ord, "
        "Mem.id, Mem.level, Mem.df, Mem.memo, Mem.ts, Mem.nrt, Mem.krid, Mem.krid1, Mem.bkid, Mem.bkid1 "
        "FROM (SELECT * FROM pack_2.krecords WHERE bkid = ? AND decoration = 0 ORDER BY ord "
        "LIMIT 100 OFFSET 0) as k LEFT JOIN mems as Mem ON (k.ref_id = Mem.krid AND Mem.uid = ?) "
        "ORDER BY k.ord";
    QSqlQuery pageFloor(plain);
    pageFloor.setForwardOnly(true);
    pageFloor.prepare(pageSql);

    int check = 0;
    QVector<Timing> timings;
    auto firstPage = [&](const QString& name, const QString& bookId, int rank) {
        timings << measure(
            name, 15, 3,
            [&, bookId, rank](int) {
                VokKrecordModel model;
                model.setSource(bookId, Kbase, rank, 0);
                check += model.rowCount();
            },
            [&](int) {
                pageFloor.addBindValue(book);
                pageFloor.addBindValue(Uid);
                pageFloor.exec();
                check += readAll(pageFloor);
            });
    };
    firstPage("first page: whole book", book, VokKrecordModel::AllItems);
    firstPage("first page: one rank of the book", book, OneRank);
    firstPage("first page: whole kbase, learned", QString(), AnyLearned);

    // The book list.
    QSqlDatabase books = QSqlDatabase::addDatabase("QSQLITE", "listbooks");
    books.setDatabaseName(database->databaseFile(QStringLiteral("books"), QString()));
    if (!books.open() || !addListBooks(books)) {
        std::fprintf(stderr, "adding the listed books failed\n");
        return 1;
    }
    books.close();
    books = QSqlDatabase();
    QSqlDatabase::removeDatabase("listbooks");

    QStringList texts;
    {
        VokBookModel model;
        model.setSource(QString(), ListKbase, VokBookModel::AllBooks);
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, 0).data().toString() + "\n"
                         + model.index(row, 0).data(VokAbstractModel::BookTooltipRole).toString();
    }
    std::printf("book list: %d books\n", int(texts.size()));
    const int rowHeight = VokAbstractBookModel::rowHeight(3);
    auto floorModel = [&texts, rowHeight](QStandardItemModel& model) {
        for (const QString& text : qAsConst(texts)) {
            // As tall as the list's rows, so both sides paint as many pages.
            auto* item = new QStandardItem(text);
            item->setSizeHint(QSize(0, rowHeight));
            model.appendRow(item);
        }
    };
    VokBookListView list;
    list.resize(ListSize);
    list.show();
    QTreeView floorTree;
    floorTree.resize(ListSize);
    floorTree.show();
    auto* floorItems = new QStandardItemModel(&floorTree);
    floorModel(*floorItems);
    floorTree.setModel(floorItems);
    timings << measure(
        "book list: load and scroll 1000 books", 10, 1,
        [&](int) {
            list.load(VokBookModel::AllBooks, ListKbase);
            check += scrollThrough(list.tree());
        },
        [&](int) {
            auto* model = new QStandardItemModel(&floorTree);
            floorModel(*model);
            QAbstractItemModel* old = floorTree.model();
            floorTree.setModel(model);
            delete old;
            check += scrollThrough(&floorTree);
        });
    timings << measure(
        "book list: scroll 1000 loaded books", 10, 1, [&](int) { check += scrollThrough(list.tree()); },
        [&](int) { check += scrollThrough(&floorTree); });

    std::printf("%-38s %14s %14s %8s\n", "", "store (ms)", "floor (ms)", "ratio");
    for (const Timing& t : qAsConst(timings))
        std::printf("%-38s %14.2f %14.2f %8.2f\n", qPrintable(t.name), t.store / 1e6, t.floor / 1e6,
                    t.floor > 0 ? t.store / t.floor : 0.0);
    std::printf("(checksum %d)\n", check);

    printPlan(plain, "page of a book with mems", pageSql, {book, Uid});
    printPlan(plain, "mem ids of a kbase at a rank",
              "SELECT Mem.id FROM mems as Mem WHERE Mem.uid = ? and Mem.kbiid = ? and Mem.level >= 0 and "
              "Mem.level <= 15 order by Mem.ts desc",
              {Uid, Kbase});
    printPlan(plain, "krecords of a page of mem ids",
              "SELECT krecords.id FROM pack_2.krecords as krecords join mems as Mem on(krecords.ref_id = Mem.krid and "
              "Mem.uid = ?) WHERE Mem.id in (1, 2, 3)",
              {Uid});
    printPlan(plain, "krecord ids of a book at a rank",
              "SELECT krecords.id FROM pack_2.krecords as krecords join mems as Mem on(krecords.ref_id = Mem.krid and "
              "Mem.uid = ?) WHERE krecords.bkid = ? AND Mem.level >= 1 AND Mem.level <= 7 ORDER BY krecords.ord",
              {Uid, book});

    pageFloor = QSqlQuery();
    attach = QSqlQuery();
    plain.close();
    plain = QSqlDatabase();
    QSqlDatabase::removeDatabase("floor");
    VokSingletons::destroyAll();
    return 0;
}
