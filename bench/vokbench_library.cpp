// Times the item list's first page on a generated book (100,000 items by
// default, --items N, a mem for every second item): from the list page's
// setSource() to the first 100 rows in the model, for the whole book, one
// rank of the book and a whole kbase (also as the first list after a
// start, when nothing of an earlier list is known), each beside its floor
// (the plain SQLite statement, C interface, that reads the same 100 rows
// with their mems), and prints the query plans of the statements the lists
// run. A rank of a book whose pack has no book order (no "ord" column, as
// older packs come) is timed the same way, and one rank of a large
// notebook, newest note first. Run it from the build's program folder:
//   cmake --build <build> --target vokbench_library && <build>/bin/vokbench_library [--items N]
//
// Then the book list: 1,000 books of one kbase loaded into the library's
// list and scrolled through page by page, every page painted, beside the
// floor: a plain QTreeView over a QStandardItemModel holding the same texts.
//
// Then the home page's picture wall and album of the generated book,
// refreshed as the home page does after a session (random items of the
// book, those at level 0 first), beside the floor: one plain statement
// reading as many items at level 0 with their mems from a random place of
// the book.

#include <algorithm>
#include <cstdio>
#include <functional>

#include <sqlite3.h>

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "albumview.h"
#include "apppref.h"
#include "benchtiming.h"
#include "datagenerator.h"
#include "pictureswallview.h"
#include "sqlitefloor.h"
#include "stallprobe.h"
#include "vokbooklistview.h"
#include "vokbookmodel.h"
#include "vokbooktreeview.h"
#include "vokdatabase.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "vokkrecordsselection.h"
#include "voklearnloader.h"
#include "vokmem.h"
#include "vokrandom.h"
#include "voksingleton.h"
#include "vokusers.h"

namespace {
constexpr int PackId = 2;
// The pack of the book whose items have no "ord" column.
constexpr int UnorderedPackId = 3;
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

// A list whose first ids the loader reads shows its rows when they come;
// the loop turns meanwhile, as the program's does.
void waitForRows(const VokKrecordModel& model)
{
    if (model.isWaitingForIds()
        && !VokLearnLoader::waitFor([&model] { return !model.isWaitingForIds(); }, 60000))
        std::fprintf(stderr, "the list's first ids did not come\n");
}

void printPlan(SqliteFloor& db, const QString& title, const QString& sql, const QVariantList& values)
{
    std::printf("plan: %s\n", qPrintable(title));
    db.run("EXPLAIN QUERY PLAN " + sql, values,
           [](sqlite3_stmt* row) { std::printf("    %s\n", qPrintable(SqliteFloor::text(row, 3))); });
}
} // namespace

int main(int argc, char** argv)
{
    // As the program does, before SQLite is first used.
    VokDatabase::configureSqlite();
    const int ItemCount = itemCountArgument(argc, argv, 100000);
    const int MemCount = ItemCount / 2;
    StallProbe::install(16.0);
    QTemporaryDir home(QDir::tempPath() + "/vokbench-XXXXXX");
    DataGenerator::useHome(home.path());
    DataGenerator::keepWhenAsked(home);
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
    const QString unordered = DataGenerator::unorderedBookId();
    if (!DataGenerator::addUnorderedBook(PackId, UnorderedPackId, ItemCount)) {
        std::fprintf(stderr, "adding the book without order failed\n");
        return 1;
    }

    // The floors: one plain statement for each list's first 100 rows with
    // their mems, on a connection of its own, prepared once.
    SqliteFloor plain(database->currentUserFile());
    plain.attach(pref->packsPath() + "/pack_2.rdb", QStringLiteral("pack_2"));
    const QString columns = "k.id, k._id, k.ref_id, k.link_id, k.link_bkid, k.kbiid, k.bkid, k.qtype, k.question, "
                            "k.answer, k.notes, k.notes1, k.decoration, k.audio, k.del, k.ts, k.sync, k.ord, "
                            "Mem.id, Mem.level, Mem.df, Mem.memo, Mem.ts, Mem.nrt, Mem.krid, Mem.krid1, Mem.bkid, "
                            "Mem.bkid1";
    const QStringList columnNames{"id",         "_id",   "ref_id",   "link_id", "link_bkid", "kbiid",
                                  "bkid",       "qtype", "question", "answer",  "notes",     "notes1",
                                  "decoration", "audio", "del",      "ts",      "sync",      "ord"};
    const QString pageSql = "SELECT " + columns
                            + " FROM (SELECT * FROM pack_2.krecords WHERE bkid = ? AND decoration = 0 ORDER BY ord "
                              "LIMIT 100 OFFSET 0) as k LEFT JOIN mems as Mem ON (k.ref_id = Mem.krid AND "
                              "Mem.uid = ?) ORDER BY k.ord";
    // A rank: the book's covering index in book order, each item probing
    // mems_krid with the level range, stopping at 100.
    const QString rankSql = "SELECT " + columns
                            + " FROM pack_2.krecords k JOIN mems as Mem ON (k.ref_id = Mem.krid AND Mem.uid = ?) "
                              "WHERE k.bkid = ? AND k.decoration = 0 AND Mem.level >= 1 AND Mem.level <= 7 "
                              "ORDER BY k.ord, k.id LIMIT 100";
    // A kbase: the user's mems of the kbase newest answer first, each
    // probing the pack by the item's own id.
    const QString kbaseSql = "SELECT " + columns
                             + " FROM mems as Mem INDEXED BY mems_uid_kbiid_ts CROSS JOIN pack_2.krecords k ON "
                               "(k._id = Mem.krid1) WHERE Mem.uid = ? AND Mem.kbiid = ? AND Mem.level >= 0 AND "
                               "Mem.level <= 15 ORDER BY Mem.ts DESC LIMIT 100";

    int check = 0;
    QVector<Timing> timings;
    // afterStart: each list is the first since the program started (the
    // store keeps nothing of an earlier list).
    auto firstPage = [&](const QString& name, const QString& bookId, int rank,
                         const std::function<int(QStringList*)>& floor, bool afterStart = false) {
        {
            if (afterStart)
                VokSingleton<VokKrecords>::destroyInstance();
            StallProbe::setSection("item list open: " + name);
            VokKrecordModel model;
            model.setSource(bookId, Kbase, rank, 0);
            waitForRows(model);
            StallProbe::pause();
            QStringList store;
            for (const VokKrecord& row : model.rows())
                store << row._id;
            QStringList expected;
            floor(&expected);
            std::printf("floor rows equal the store's: %s %s (%d rows)\n", qPrintable(name),
                        floorRowsEqual(store == expected), int(store.size()));
        }
        timings << measure(
            name, 15, 3,
            [&, bookId, rank, afterStart](int) {
                if (afterStart)
                    VokSingleton<VokKrecords>::destroyInstance();
                // Each open is one user action: the loop turns after it.
                StallProbe::setSection("item list open: " + name);
                VokKrecordModel model;
                model.setSource(bookId, Kbase, rank, 0);
                waitForRows(model);
                check += model.rowCount();
                StallProbe::pause();
            },
            [&](int) { check += floor(nullptr); });
    };
    auto ids = [](QStringList* out) {
        return [out](sqlite3_stmt* row) {
            if (out)
                *out << SqliteFloor::text(row, 1);
        };
    };
    StallProbe::take();
    StallProbe::takeSpans();
    firstPage("first page: whole book", book, VokKrecordModel::AllItems, [&](QStringList* out) {
        return plain.run(pageSql, {book, Uid}, ids(out));
    });
    firstPage("first page: one rank of the book", book, OneRank, [&](QStringList* out) {
        return plain.run(rankSql, {Uid, book}, ids(out));
    });
    firstPage(
        "first page: whole kbase, learned, after a start", QString(), AnyLearned,
        [&](QStringList* out) {
            return plain.run(kbaseSql, {Uid, Kbase}, ids(out));
        },
        true);
    firstPage("first page: whole kbase, learned", QString(), AnyLearned, [&](QStringList* out) {
        return plain.run(kbaseSql, {Uid, Kbase}, ids(out));
    });
    // A book without book order: its rank listed in the order of the
    // pack's rows, the floor walking them from the first, each asking the
    // mems index for the user's mem, then joining the page's 100 mems.
    plain.attach(pref->packsPath() + "/pack_3.rdb", QStringLiteral("pack_3"));
    const QString unorderedRankSql =
        "SELECT " + QString(columns).remove(", k.ord")
        + " FROM (SELECT rowid AS r, * FROM pack_3.krecords AS kk WHERE kk.bkid = ? AND kk.decoration = 0 AND EXISTS "
          "(SELECT 1 FROM mems AS m WHERE m.krid = kk.ref_id AND m.uid = ? AND m.level >= 1 AND m.level <= 7) "
          "ORDER BY kk.rowid LIMIT 100) AS k JOIN mems as Mem ON (k.ref_id = Mem.krid AND Mem.uid = ?) ORDER BY k.r";
    firstPage("first page: one rank, book without order", unordered, OneRank, [&](QStringList* out) {
        return plain.run(unorderedRankSql, {unordered, Uid, Uid}, ids(out));
    });
    // A large notebook (a tenth of the book's count in notes, each a note
    // of an item of the book, so every second one has a mem): one rank of
    // it, newest note first, its first page read by the learn loader (timed
    // until the rows are in the model). The floor walks the notes' time index from its
    // newest end, each note probing mems_krid, stopping at 100, then joins
    // the page's mems.
    const QString notebook = QStringLiteral("5e0000000000000000000b01");
    const int NoteCount = std::max(1000, ItemCount / 10);
    const QString notebookFile = pref->dataDir() + "/pack_" + notebook + ".rdb";
    {
        SqliteFloor user(database->currentUserFile());
        SqliteFloor notes((QFile::copy(program + "/notebook.rdb", notebookFile)
                           && QFile(notebookFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner))
                              ? notebookFile
                              : QString());
        const QString insert = "insert into krecords (id, _id, ref_id, kbiid, bkid, question, answer, del, ts, sync) "
                               "values (?, ?, ?, ?, ?, ?, ?, 0, ?, 1)";
        bool made = user.run("insert into users (id, _id, username, email, notebkid) select ifnull(max(id), 0) + 1, "
                             "?, 'bench', 'bench@example.org', ? from users",
                             {Uid, notebook})
                        >= 0
                    && notes.isOpen() && notes.exec("BEGIN");
        for (int n = 0; made && n < NoteCount; ++n)
            // Times in no order of the ids, each note its own.
            made = notes.run(insert, {n + 1, DataGenerator::itemId(10000000 + n), DataGenerator::refId(n), Kbase,
                                      notebook, QStringLiteral("note %1").arg(n), QStringLiteral("answer %1").arg(n),
                                      1600000000 + (qint64(n) * 7919) % NoteCount})
                   >= 0;
        if (!made || !notes.exec("COMMIT")) {
            std::fprintf(stderr, "making the notebook failed\n");
            return 1;
        }
        VokUsers::instance()->clearCache();
    }
    plain.attach(notebookFile, QStringLiteral("nb"));
    const QString notebookRankSql =
        "SELECT " + QString(columns).remove("k.decoration, k.audio, ")
        + " FROM (SELECT * FROM nb.krecords AS kk WHERE kk.kbiid = ? AND kk.del = 0 AND EXISTS (SELECT 1 FROM mems AS "
          "m WHERE m.krid = kk.ref_id AND m.uid = ? AND m.level >= 1 AND m.level <= 7) ORDER BY kk.ts DESC, kk.id DESC "
          "LIMIT 100) AS k JOIN mems as Mem ON (k.ref_id = Mem.krid AND Mem.uid = ?) ORDER BY k.ts DESC, k.id DESC";
    firstPage(QStringLiteral("first page: one rank of a notebook of %1 notes").arg(NoteCount), notebook, OneRank,
              [&](QStringList* out) {
                  return plain.run(notebookRankSql, {Kbase, Uid, Uid}, ids(out));
              });
    const QVector<StallProbe::Stall> listStalls = StallProbe::take();
    const QVector<StallProbe::Span> listSpans = StallProbe::takeSpans();

    // The home page's picture wall and album. The generated mems put every
    // 32nd item of the book at level 0, the first kind both views take.
    pref->setCurrentBookId(book);
    const QString levelZeroSql = "SELECT " + columns
                                 + " FROM pack_2.krecords k JOIN mems as Mem ON (k.ref_id = Mem.krid AND Mem.uid = ?) "
                                   "WHERE k.bkid = ? AND k.decoration = 0 AND k.ord >= ? AND Mem.level = 0 ORDER BY "
                                   "k.ord LIMIT ?";
    // A random place of the book with enough items at level 0 behind it.
    auto levelZeroItems = [&](int count, QStringList* out) {
        return plain.run(levelZeroSql, {Uid, book, VokRandom::bounded(ItemCount * 9 / 10), count}, ids(out));
    };
    auto atLevelZero = [](const std::vector<VokKrecord>& items) {
        return std::all_of(items.begin(), items.end(),
                           [](const VokKrecord& item) { return item.mem.id != 0 && item.mem.level == 0; });
    };
    PicturesWallView wall;
    wall.resize(900, 240);
    AlbumView album;
    {
        StallProbe::setSection("home page: picture wall refresh");
        wall.refresh();
        StallProbe::pause();
        QStringList floorItems;
        levelZeroItems(PicturesWallView::PictureCount, &floorItems);
        std::printf("picture wall: %d items, %s at level 0; floor %d rows\n", int(wall.items().size()),
                    atLevelZero(wall.items()) ? "all" : "NOT ALL", int(floorItems.size()));
        StallProbe::setSection("home page: album refresh");
        album.refresh();
        StallProbe::pause();
        floorItems.clear();
        levelZeroItems(1, &floorItems);
        // The album's item comes without its mem: asked here.
        const qint64 albumLevel = plain.scalar(
            "SELECT Mem.level FROM pack_2.krecords k JOIN mems as Mem ON (k.ref_id = Mem.krid AND Mem.uid = ?) "
            "WHERE k._id = ?",
            {Uid, album.item()._id});
        std::printf("album: %s, %s at level 0; floor %d rows\n", qPrintable(album.item()._id),
                    albumLevel == 0 ? "" : "NOT", int(floorItems.size()));
    }
    timings << measure(
        "home page: picture wall refresh", 15, 3,
        [&](int) {
            StallProbe::setSection("home page: picture wall refresh");
            wall.refresh();
            check += int(wall.items().size());
            StallProbe::pause();
        },
        [&](int) { check += levelZeroItems(PicturesWallView::PictureCount, nullptr); });
    timings << measure(
        "home page: album refresh", 15, 3,
        [&](int) {
            StallProbe::setSection("home page: album refresh");
            album.refresh();
            check += album.item().id;
            StallProbe::pause();
        },
        [&](int) { check += levelZeroItems(1, nullptr); });
    const QVector<StallProbe::Stall> homeStalls = StallProbe::take();
    const QVector<StallProbe::Span> homeSpans = StallProbe::takeSpans();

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

    std::printf("%d items, %d mems\n", ItemCount, MemCount);
    const bool printed = printTimings(timings, "ms", 1e6);
    std::printf("(checksum %d)\n", check);
    StallProbe::print(listStalls);
    StallProbe::print(listSpans);
    StallProbe::print(homeStalls);
    StallProbe::print(homeSpans);

    printPlan(plain, "page of a book with mems", pageSql, {book, Uid});
    printPlan(plain, "mem ids of a kbase at a rank",
              "SELECT Mem.id FROM mems as Mem WHERE Mem.uid = ? and Mem.kbiid = ? and Mem.level >= 0 and "
              "Mem.level <= 15 order by Mem.ts desc",
              {Uid, Kbase});
    printPlan(plain, "a page of a kbase's mems with their items, as the list reads it again",
              VokKrecords::kbaseMemsStatement(QStringLiteral("pack_2"), columnNames,
                                              VokMem::levelCondition(Kbase, AnyLearned), false),
              {Uid, Kbase, 100});
    printPlan(plain, "krecords of a page of mem ids",
              "SELECT krecords.id FROM pack_2.krecords as krecords join mems as Mem on(krecords.ref_id = Mem.krid and "
              "Mem.uid = ?) WHERE Mem.id in (1, 2, 3)",
              {Uid});
    printPlan(plain, "krecord ids of a book at a rank",
              "SELECT krecords.id FROM pack_2.krecords as krecords join mems as Mem on(krecords.ref_id = Mem.krid and "
              "Mem.uid = ?) WHERE krecords.bkid = ? AND Mem.level >= 1 AND Mem.level <= 7 ORDER BY krecords.ord",
              {Uid, book});

    {
        // The picture wall's draws: each seeks its place in the book index.
        QVariantList draws;
        for (int i = 0; i < PicturesWallView::PictureCount; ++i)
            draws << 1 + i * (ItemCount / PicturesWallView::PictureCount);
        printPlan(plain, "the picture wall's draws of items at level 0 with their mems",
                  VokKrecordsSelection::drawStatement(
                      QStringLiteral("pack_2"), columnNames,
                      QStringLiteral(" where krecords.bkid = ? and krecords.decoration = 0"),
                      VokMem::levelCondition(Kbase, 0), QStringLiteral("krecords.ord"), PicturesWallView::PictureCount),
                  draws + QVariantList{Uid, book, book, 31, Uid});
        printPlan(plain, "the floor of the picture wall", levelZeroSql, {Uid, book, 0, 21});
    }
    printPlan(plain, "notebook rank, newest note first",
              VokKrecords::notebookIdsStatement(QStringLiteral("nb"), QStringLiteral(" where krecords.kbiid = ?"),
                                                VokMem::levelCondition(Kbase, OneRank), OneRank, true, false),
              {Kbase, Uid, 100});
    printPlan(plain, "the floor of a notebook rank", notebookRankSql, {Kbase, Uid, Uid});

    VokSingletons::destroyAll();
    return printed ? 0 : 1;
}
