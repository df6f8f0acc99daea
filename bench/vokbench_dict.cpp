// Times the dictionary's look-ups on WordNet 3.0 (about 147,000 headwords):
// for 1000 headwords drawn with a fixed seed, the exact match and the search
// by prefix (the first three letters), by wildcard and by expression, each
// beside the plain SQLite statement that reads the same rows (the floor),
// and the exact look-up beside sdcv on the same data. The script beside it
// installs WordNet, the StarDict tools and sdcv and prepares the data:
//   bench/vokbench_dict.sh
// Every look-up is timed three times and its best run kept. Ends with
// key=value summary lines.

#include <algorithm>
#include <limits>
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include "apppref.h"
#include "benchtiming.h"
#include "datagenerator.h"
#include "dictbenchdata.h"
#include "sqlitefloor.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdict.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokpackcatalog.h"
#include "voksingleton.h"

namespace {

// Names the pack file, pack_7.rdb, and is written into the book's row in registerBook, so the file
// and the catalogue agree on one number.
constexpr int PackId = 7;
// The limit given to dict->search; the floor statement in main spells the same 30 out in its text.
// Change both together, or the two sides return different numbers of rows and count as mismatches.
constexpr int ResultLimit = 30;
const QString Uid = QStringLiteral("5a00000000000000000000dc");

// Both vectors hold nanoseconds, one best time per headword, at the index the headword has in
// main's list of words.
struct Series
{
    QString name;
    QVector<qint64> store;
    QVector<qint64> floor;
};

// Takes its values by copy, since sorting the caller's vector would break the link between index
// and headword. Picks an existing value without interpolating and turns nanoseconds into
// microseconds: of four values, p = 0.5 gives index 2, the upper of the two middle ones. qMin
// keeps p = 1 inside the vector.
double percentile(QVector<qint64> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int at = qMin(values.size() - 1, int(p * values.size()));
    return values.at(at) / 1000.0;
}

bool exec(const QString& file, const QString& sql, const QVariantList& values)
{
    const QString name = QStringLiteral("dictbench:setup");
    bool ok = false;
    {
        // The inner block ends the life of db and query before removeDatabase, because Qt needs a
        // connection to be out of use when it is removed. The name is free again afterwards, so
        // registerBook can call this twice.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QSqlQuery query(db);
        ok = db.open() && query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        // Skipped when opening or preparing failed; ok then stays false. A statement that runs but
        // changes no row still counts as success.
        ok = ok && query.exec();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The dictionary book in the catalogue, named as kbase 1's dictionary.
bool registerBook(VokDatabase* database)
{
    const QString books = database->databaseFile(QStringLiteral("books"), QString());
    const QString core = database->databaseFile(QStringLiteral("core"), QString());
    // The values follow the order of the placeholders: the book's id, then the pack number once as
    // a number and once as text. The update of core runs only after the insert succeeded, so kbase
    // 1 is not pointed at a book that was not written.
    return exec(books,
                "insert into books (id, _id, name, kbiid, kbiids, pkiid, pkiids, type, visible, item_count, count, "
                "ts) values (90, ?, 'WordNet 3.0', 1, '1', ?, ?, 1, 0, 0, 0, 1600000000)",
                {DictBenchData::bookId(), PackId, QString::number(PackId)})
           && exec(core, "update kbases set dict_bkid = ? where iid = 1", {DictBenchData::bookId()});
}

QStringList ids(const QVector<VokKrecord>& rows)
{
    QStringList list;
    for (const VokKrecord& row : rows)
        list << row._id;
    return list;
}

QStringList floorIds(QSqlQuery& query)
{
    QStringList list;
    // Every column of each row is read, though only the id is kept, so that the floor pays for
    // fetching the same krecord columns.
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c);
        // Index 1 is _id in main's column list; a change to the order there has to be followed
        // here.
        list << query.value(1).toString();
    }
    return list;
}

// The look-ups of one headword in the three search forms.
QStringList searchTexts(const QString& word)
{
    // For "house" the three texts are "hou", "ho*e" and "~^hou.*e$". Their order is relied on:
    // main sends the first two through the C interface and the third through Qt, and files form n
    // under series n + 1. Escaping keeps punctuation in a headword from acting as part of the
    // expression.
    const QString last = word.right(1);
    return {word.left(3), word.left(2) + "*" + last,
            "~^" + QRegularExpression::escape(word.left(3)) + ".*" + QRegularExpression::escape(last) + "$"};
}

// sdcv's time for the words: one run with all of them, less one run with
// the first only, per extra word (microseconds); -1 when sdcv failed.
double sdcvPerWord(const QString& dataDir, const QString& book, const QStringList& words)
{
    // Times a whole process, its start included; the caller takes the start out again by
    // subtraction. Output goes to the null device so that neither a pipe nor a terminal adds to
    // the time. A failed start, a crash or ten minutes without an end gives -1.
    auto run = [&](const QStringList& list) -> qint64 {
        QProcess sdcv;
        sdcv.setStandardOutputFile(QProcess::nullDevice());
        sdcv.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        sdcv.start(QStringLiteral("sdcv"), QStringList{"--data-dir", dataDir, "-n", "-e", "-u", book} + list);
        if (!sdcv.waitForFinished(600000) || sdcv.exitStatus() != QProcess::NormalExit)
            return -1;
        return timer.nsecsElapsed();
    };
    // The first run writes sdcv's index cache.
    if (run(words.mid(0, 1)) < 0)
        return -1;
    QVector<qint64> one;
    QVector<qint64> all;
    for (int round = 0; round < 3; ++round) {
        one << run(words.mid(0, 1));
        all << run(words);
    }
    // A failed run is stored as -1, below any real time, so a single failure becomes the minimum
    // and the check below turns it into the result -1.
    const double oneTime = *std::min_element(one.begin(), one.end());
    const double allTime = *std::min_element(all.begin(), all.end());
    if (oneTime < 0 || allTime < 0)
        return -1;
    // With 101 words, 30 ms for all and 10 ms for one leave 20 ms over 100 extra words, which is
    // 200 us each. This needs at least two words; main's lower bound of 2 sees to that.
    return (allTime - oneTime) / (words.size() - 1) / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the folder, with the program and the sdcv data in it,
    // is removed on every return from main, after the other locals are gone.
    QTemporaryDir home(QDir::tempPath() + "/vokbench-dict-XXXXXX");
    DataGenerator::useHome(home.path());
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"wordnet", "folder with wn.index and the uncompressed wn.dict", "dir"});
    parser.addOption({"stardict", "folder with the dictd2dic output of the same data", "dir"});
    parser.addOption({"words", "headwords looked up", "n", "1000"});
    parser.addOption({"seed", "seed of the headword draw", "n", "20240501"});
    parser.process(app);
    if (!parser.isSet("wordnet")) {
        std::fprintf(stderr, "--wordnet is required (see bench/vokbench_dict.sh)\n");
        return 1;
    }

    const QString program = home.path() + "/program";
    const QString fault = DataGenerator::setUpProgram(program, Uid);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        return 1;
    }
    AppPref* pref = AppPref::instance();
    VokDatabase* database = VokDatabase::instance();

    DictBenchData data;
    if (!data.load(parser.value("wordnet"))) {
        std::fprintf(stderr, "%s\n", qPrintable(data.error()));
        return 1;
    }
    std::printf("generating: a dictionary book of %d WordNet headwords\n", int(data.entries().size()));
    if (!data.writePack(pref->packsPath(), program + "/schema", PackId) || !registerBook(database)) {
        std::fprintf(stderr, "writing the dictionary failed\n");
        return 1;
    }
    // The pack and the book's rows were written past these classes, so their state is renewed
    // before VokDict is first used here. The check of dictBookId() then stops the run if the
    // dictionary in use is not the one just registered.
    VokPackCatalog::reset();
    VokKbases::instance()->kbaseList();
    VokBooks::destroyInstance();
    VokDict* dict = VokDict::instance();
    if (dict->dictBookId() != DictBenchData::bookId()) {
        std::fprintf(stderr, "the dictionary book is not the benchmark's\n");
        return 1;
    }
    // The index is made and timed by itself, ahead of the look-ups, so its cost does not fall into
    // the first of them.
    QElapsedTimer indexTimer;
    indexTimer.start();
    if (!dict->createIndexes()) {
        std::fprintf(stderr, "the dictionary index was not made\n");
        return 1;
    }
    const double indexMs = indexTimer.nsecsElapsed() / 1e6;

    // The headwords, drawn with a fixed seed.
    QRandomGenerator random(parser.value("seed").toUInt());
    // Text that is no number reads as 0 and becomes 2; a number above the size of the book is cut
    // down to it.
    const int count = qBound(2, parser.value("words").toInt(), int(data.entries().size()));
    QStringList words;
    // Repeated draws are dropped, so no headword weighs twice in the percentiles. The comparison
    // respects case, so two spellings that differ in case count as two words.
    while (words.size() < count) {
        const QString word = data.entries().at(random.bounded(data.entries().size())).headword;
        if (!words.contains(word))
            words << word;
    }

    // The floor: a connection of its own on the pack, statements prepared
    // once, the krecord columns of the same rows without the user's mems.
    QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "floor");
    // Connect options take effect at open(), so they have to be set before it. The regexp option
    // registers the function that the expression form's condition calls.
    plain.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_ENABLE_REGEXP");
    plain.setDatabaseName(pref->packsPath() + QStringLiteral("/pack_%1.rdb").arg(PackId));
    plain.open();
    // _id has to stay second: both floorIds and the calls of cplain.column pick the id by index 1.
    const QString columns = "id, _id, ref_id, link_id, link_bkid, kbiid, bkid, qtype, question, answer, notes, "
                            "notes1, decoration, audio, del, ts, sync, ord";
    // The floor through SQLite's C interface; only the expression form,
    // which needs the REGEXP function Qt's driver brings, goes through Qt.
    SqliteFloor cplain(pref->packsPath() + QStringLiteral("/pack_%1.rdb").arg(PackId), true);
    const QString exactFloor =
        "SELECT " + columns + " FROM krecords WHERE bkid = ? AND question = ? COLLATE NOCASE LIMIT 1";

    // Floor statements by text, prepared once each.
    QHash<QString, QSharedPointer<QSqlQuery>> floors;
    // The reference points into the hash, so a query made here is stored at once and found by its
    // text the next time. The untimed round meets every text first, so no timed round pays for
    // preparing one.
    auto floorQuery = [&](const QString& sql) {
        QSharedPointer<QSqlQuery>& query = floors[sql];
        if (!query) {
            query.reset(new QSqlQuery(plain));
            // Set before the statement runs; Qt then need not keep rows already passed, which
            // would add to the floor's time.
            query->setForwardOnly(true);
            query->prepare(sql);
        }
        return query;
    };
    // The exact match is at 0 and the forms follow in the order of searchTexts. The array of keys
    // at the end of main uses the same order.
    QVector<Series> series{{"exact match", {}, {}}, {"prefix (3 letters)", {}, {}}, {"wildcard", {}, {}},
                           {"expression", {}, {}}};
    int mismatches = 0;
    int rows = 0;
    QElapsedTimer timer;
    // Per form and headword the best of the timed rounds: a look-up's own
    // cost, not the pauses a busy machine puts into single runs.
    constexpr int TimedRounds = 3;
    for (Series& s : series) {
        // Starting from the largest value lets the first timed round replace it without a special
        // case.
        s.store.fill(std::numeric_limits<qint64>::max(), words.size());
        s.floor.fill(std::numeric_limits<qint64>::max(), words.size());
    }
    // Times of 900, 700 and 800 ns for one headword leave 700.
    auto keep = [](QVector<qint64>& times, int at, qint64 value) { times[at] = qMin(times.at(at), value); };
    // One untimed round first; store and floor take turns word by word, so
    // both see the same machine.
    for (int round = 0; round <= TimedRounds; ++round) {
        const bool timed = round > 0;
        // The rows are the same question in each round, so they are compared in one round alone;
        // otherwise both counters would grow threefold.
        const bool checked = round == 1;
        for (int w = 0; w < words.size(); ++w) {
            const QString& word = words.at(w);
            timer.start();
            const QStringList exactExpected = cplain.column(exactFloor, {DictBenchData::bookId(), word}, 1);
            const qint64 exactFloorTime = timer.nsecsElapsed();
            timer.start();
            const VokKrecord hit = dict->exactMatch(word);
            const qint64 exactStoreTime = timer.nsecsElapsed();
            if (timed) {
                keep(series[0].floor, w, exactFloorTime);
                keep(series[0].store, w, exactStoreTime);
            }
            // The store's side is a list of exactly one id, so a floor that finds nothing counts
            // as a difference too. The comparison adds 1 or 0.
            if (checked)
                mismatches += exactExpected != QStringList{hit._id};
            const QStringList texts = searchTexts(word);
            for (int form = 0; form < texts.size(); ++form) {
                VokSqlCondition condition;
                // The floor takes its condition from VokDict itself, so both sides ask for the
                // same rows. It is built before the timer starts, whereas dict->search is handed
                // the raw text and its time includes whatever it does with it.
                VokDict::searchCondition(texts.at(form), condition);
                const QString floorSql =
                    "SELECT " + columns + " FROM krecords WHERE bkid = ? AND " + condition.text() + " LIMIT 30";
                timer.start();
                QStringList expected;
                if (form < 2) {
                    expected = cplain.column(floorSql, QVariantList{DictBenchData::bookId()} + condition.values(), 1);
                } else {
                    QSharedPointer<QSqlQuery> floor = floorQuery(floorSql);
                    // The book's id is bound first because bkid = ? stands before the condition.
                    // exec() sets Qt's bind position back, so a reused query is filled from its
                    // first placeholder again.
                    floor->addBindValue(DictBenchData::bookId());
                    for (const QVariant& value : condition.values())
                        floor->addBindValue(value);
                    floor->exec();
                    expected = floorIds(*floor);
                }
                const qint64 floorTime = timer.nsecsElapsed();
                QVector<VokKrecord> found;
                timer.start();
                dict->search(texts.at(form), found, ResultLimit);
                const qint64 storeTime = timer.nsecsElapsed();
                if (timed) {
                    keep(series[form + 1].floor, w, floorTime);
                    keep(series[form + 1].store, w, storeTime);
                }
                if (checked) {
                    // The lists are compared in order: the same ids in another sequence count as a
                    // mismatch.
                    mismatches += expected != ids(found);
                    rows += found.size();
                }
            }
        }
    }

    std::printf("%d headwords, %d look-ups each form (best of 3 runs each); index made in %.0f ms\n", int(data.entries().size()),
                int(words.size()), indexMs);
    std::printf("rows found by the searches: %d; look-ups whose rows differ from the floor's: %d; floor rows equal "
                "the store's: %s\n",
                rows, mismatches, floorRowsEqual(mismatches == 0));
    // Times of look-ups that read different rows cannot be set against each other, so the run ends
    // here with exit code 1, before any table or ratio is printed.
    if (!floorsReadTheStoresRows()) {
        std::printf("rows_differing=%d\n", mismatches);
        floors.clear();
        plain.close();
        plain = QSqlDatabase();
        QSqlDatabase::removeDatabase("floor");
        VokSingletons::destroyAll();
        return 1;
    }
    std::printf("%-20s %12s %12s %12s %12s %8s\n", "", "median (us)", "p95 (us)", "floor med", "floor p95",
                "ratio");
    for (const Series& s : qAsConst(series)) {
        const double median = percentile(s.store, 0.5);
        const double floorMedian = percentile(s.floor, 0.5);
        std::printf("%-20s %12.1f %12.1f %12.1f %12.1f %8.2f\n", qPrintable(s.name), median,
                    percentile(s.store, 0.95), floorMedian, percentile(s.floor, 0.95),
                    floorMedian > 0 ? median / floorMedian : 0.0);
    }

    // Stays -1 when no StarDict folder was given, the data could not be repacked or sdcv failed.
    // The benchmark goes on in each case and leaves the sdcv lines out.
    double sdcv = -1;
    if (parser.isSet("stardict")) {
        QString error;
        const QString sdcvDir = home.path() + "/stardict";
        const QString book = DictBenchData::repackStarDict(parser.value("stardict"), sdcvDir, error);
        if (book.isEmpty())
            std::fprintf(stderr, "sdcv data: %s\n", qPrintable(error));
        else
            sdcv = sdcvPerWord(sdcvDir, book, words);
        if (sdcv >= 0)
            std::printf("sdcv -n -e -u %s, all %d words in one run: %.1f us per extra word\n", qPrintable(book),
                        int(words.size()), sdcv);
    }

    const double exactMedian = percentile(series[0].store, 0.5);
    const double prefixP95 = percentile(series[1].store, 0.95);
    std::printf("headwords=%d\n", int(data.entries().size()));
    std::printf("lookups=%d\n", int(words.size()));
    const char* keys[] = {"exact", "prefix", "wildcard", "expression"};
    for (int i = 0; i < series.size(); ++i) {
        // Both medians are in microseconds, so 30 over a floor of 20 gives a ratio of 1.50; a
        // floor of 0 prints 0.00 instead of dividing by it.
        const double median = percentile(series[i].store, 0.5);
        const double floorMedian = percentile(series[i].floor, 0.5);
        std::printf("%s_median_us=%.1f\n", keys[i], median);
        std::printf("%s_p95_us=%.1f\n", keys[i], percentile(series[i].store, 0.95));
        std::printf("%s_floor_median_us=%.1f\n", keys[i], floorMedian);
        std::printf("%s_ratio=%.2f\n", keys[i], floorMedian > 0 ? median / floorMedian : 0.0);
    }
    std::printf("rows_differing=%d\n", mismatches);
    if (sdcv >= 0) {
        std::printf("sdcv_per_word_us=%.1f\n", sdcv);
        std::printf("exact_vs_sdcv=%.1f\n", exactMedian > 0 ? sdcv / exactMedian : 0.0);
        // An exact median of 40 us needs at least 200 us from sdcv; equality counts as met. A
        // missed goal is printed but does not change the exit code.
        std::printf("goal_exact_5x_sdcv=%s\n", sdcv >= 5 * exactMedian ? "met" : "missed");
    }
    // The value is in microseconds, so 1000 is the 1 ms limit, and exactly 1000 is already a miss.
    std::printf("goal_prefix_p95_under_1ms=%s\n", prefixP95 < 1000 ? "met" : "missed");

    // The order matters: the prepared queries go first, then the connection is closed and its last
    // handle replaced, and only then is its name removed. The singletons are destroyed while the
    // application object still exists.
    floors.clear();
    plain.close();
    plain = QSqlDatabase();
    QSqlDatabase::removeDatabase("floor");
    VokSingletons::destroyAll();
    return 0;
}
