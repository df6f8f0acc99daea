/*
 * Writes the demo databases from one word list: three packs, the catalogue books.rdb and core.rdb
 * with the settings. write() drives it all, and build() makes each file under a temporary name
 * from a schema and a fill method, in one transaction. The packs come first because the catalogue
 * states their sizes, and no file is put in place before all five are built. The files refer to
 * each other by ids that DemoIds derives from a kind and a number, so both sides of a link must
 * use the same number. Failures are reported through m_error.
 */
#include "democontent.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "databasefilewriter.h"
#include "demoids.h"
#include "sqlscript.h"

namespace {

using Row = QVector<QPair<QString, QVariant>>;

// The names are shared by the rows inside the packs and the rows of the catalogue, so the two
// cannot drift apart.
const QString kBookName = QStringLiteral("Core English Words");
const QString kDictName = QStringLiteral("Demo Dictionary");
const QString kDictDescription = QStringLiteral(
    "The words of Core English Words as a dictionary: look a word up by its "
    "first letters, with * and ? wildcards, or with a pattern after ~.");
const QString kBookFullName = QStringLiteral("Core English Words for Intermediate Learners");
const QString kAuthorNick = QStringLiteral("Vok Editors");
// Empty texts are stored as '' rather than NULL.
const QString kEmpty = QStringLiteral("");
// A book of items with neither chapters nor sub-books: the lists choose it
// and learn it instead of opening it as a folder.
constexpr int PlainBook = 0;
// The estimate books add their number to this, as in "Vocabulary Estimate 1". fillEstimatePack()
// and fillBooks() each put that name together, so a change of pattern has to be made in both.
const QString kEstimateName = QStringLiteral("Vocabulary Estimate");
const QString kEstimateDescription = QStringLiteral(
    "Four graded word lists, from the commonest words on, that a vocabulary "
    "estimate samples its questions from.");
const QString kPackDescription = QStringLiteral(
    "Words that intermediate learners meet in reading and study, each with a short "
    "definition, an example sentence and its pronunciation.");

// Column names come from this file only; every value is bound.
bool insertRow(QSqlDatabase& db, const QString& table, const Row& row, QString& error)
{
    QStringList columns;
    QStringList marks;
    for (const auto& field : row) {
        columns << field.first;
        marks << QStringLiteral("?");
    }
    QSqlQuery query(db);
    // The fields "a" and "b" of table t give "insert into t (a, b) values (?, ?)". The values are
    // bound in a second pass over the same row, so their order matches the columns.
    query.prepare(
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const auto& field : row)
        query.addBindValue(field.second);
    if (!query.exec()) {
        error = QStringLiteral("insert into %1 failed: %2").arg(table, query.lastError().text());
        return false;
    }
    return true;
}

QJsonArray intArray(std::initializer_list<int> values)
{
    QJsonArray array;
    for (int v : values)
        array.append(v);
    return array;
}

// Both ends are included: 8 and 9 give [8,9], and equal ends give a single level. A first level
// above the last gives an empty array.
QJsonArray levelRange(int first, int last)
{
    QJsonArray array;
    for (int level = first; level <= last; ++level)
        array.append(level);
    return array;
}

// For example, rank 3 "Almost" over levels 8 to 9 becomes
// {"rank":3,"name":"Almost","levels":[8,9]}, apart from the order of the keys.
QJsonObject rank(int number, const QString& name, int firstLevel, int lastLevel)
{
    return QJsonObject {{QStringLiteral("rank"), number}, {QStringLiteral("name"), name},
        {QStringLiteral("levels"), levelRange(firstLevel, lastLevel)}};
}

// Which parts of a card are shown at a level: a field with value 0 shows that
// part; a non-zero "choice_question" asks with a choice of answers.
QJsonObject targetViews()
{
    // A new word is shown whole (word, meaning and notes at once); later the
    // word comes first and its meaning waits for "Show Answer", as a choice
    // between meanings on the first levels.
    const QJsonObject present;
    const QJsonObject choice {{QStringLiteral("answer"), 0}, {QStringLiteral("choice_question"), 1}};
    const QJsonObject recall {{QStringLiteral("answer"), 0}};
    QJsonObject views;
    // Level 0 gets the empty object, levels 1 to 3 the choice, and the rest, with -1 among them,
    // plain recall. The keys are the levels as text, "-1" to "15", since JSON objects have only
    // string keys.
    for (int level = -1; level <= 15; ++level) {
        const QJsonObject& view = level == 0 ? present : (level >= 1 && level <= 3) ? choice : recall;
        views.insert(QString::number(level), view);
    }
    return views;
}

} // namespace

DemoContent::DemoContent(const QVector<DemoWord>& words, const DemoDistribution& distribution)
    : m_words(words)
    , m_distribution(distribution)
{
}

// The pack, the catalogue, the book apps and the default book in core.rdb all take the demo book's
// id from here, which is what ties them together.
QString DemoContent::bookId()
{
    return DemoIds::id(DemoIds::Book, 1);
}

QString DemoContent::dictBookId()
{
    // Numbered after its pack, clear of the server's sample books 2 and 3.
    return DemoIds::id(DemoIds::Book, dictPackIid);
}

// b counts from 1 to estimateBookCount; 0 would give the number of the pack itself.
QString DemoContent::estimateBookId(int b)
{
    // Numbered after their pack and the dictionary.
    return DemoIds::id(DemoIds::Book, estimatePackIid + b);
}

// Returns the index of the first word and the number of words for book b, counted from 1. The last
// book also takes what the division leaves over: with four books and 4002 words the size is 1000,
// book 2 gets {1000, 1000} and book 4 gets {3000, 1002}. With fewer words than books the size is 0
// and all the words go to the last one.
QPair<int, int> DemoContent::estimateSlice(int b) const
{
    const int size = m_words.size() / estimateBookCount;
    const int from = (b - 1) * size;
    return {from, b == estimateBookCount ? m_words.size() - from : size};
}

// The intervals grow from 300 seconds (5 minutes) at level 1 through 86400 (one day) at level 6 to
// 15552000 (180 days) at levels 13 and 14. The downgrade list is shifted by one against the other
// two, as its first entry belongs to level 1: a lapse at level 8 finds the eighth entry, 2, and
// leads back to level 6.
QJsonObject DemoContent::kbaseSettings()
{
    // Intervals in seconds for levels 0 to 15 (15 is finished: no review).
    const QJsonArray review = intArray({0, 300, 900, 2700, 39600, 46800, 86400, 345600, 345600,
        432000, 1296000, 2592000, 7776000, 15552000, 15552000, 0});
    // Levels climbed after a clean answer, by level 0 to 15.
    const QJsonArray upgrade = intArray({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0});
    // Levels fallen after a forgotten answer, by level 1 to 16: the higher the
    // level, the further a lapse sets the item back.
    const QJsonArray downgrade = intArray({0, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 4, -1});
    // The ranks cover levels 1 to 15 without a gap or an overlap, and level 0 belongs to none of
    // them. The review, upgrade and downgrade entries are lists of schemes that hold one scheme
    // each, hence the second pair of brackets; the views are a single object keyed by level.
    return QJsonObject {{QStringLiteral("ranks"),
                            QJsonArray {rank(1, QStringLiteral("Learning"), 1, 7),
                                rank(3, QStringLiteral("Almost"), 8, 9),
                                rank(4, QStringLiteral("Finished"), 10, 14),
                                rank(5, QStringLiteral("Known"), 15, 15)}},
        {QStringLiteral("review_schemes"), QJsonArray {review}},
        {QStringLiteral("upgrade_schemes"), QJsonArray {upgrade}},
        {QStringLiteral("downgrade_schemes"), QJsonArray {downgrade}},
        {QStringLiteral("target_view_schemes"), targetViews()},
        {QStringLiteral("def_study_order"), 0}};
}

// Returns false with the reason in m_error at the first failure. The five writers live until the
// method ends, and their destructors then remove the temporary files that were not committed, so a
// failed build leaves earlier databases in the folder as they were.
bool DemoContent::write(const QString& outDir, const DemoSchemas& schemas)
{
    const QDir dir(outDir);
    DatabaseFileWriter pack(dir.filePath(QStringLiteral("packs/pack_%1.rdb").arg(packIid)));
    DatabaseFileWriter dictPack(dir.filePath(QStringLiteral("packs/pack_%1.rdb").arg(dictPackIid)));
    DatabaseFileWriter estimatePack(
        dir.filePath(QStringLiteral("packs/pack_%1.rdb").arg(estimatePackIid)));
    DatabaseFileWriter books(dir.filePath(QStringLiteral("books.rdb")));
    DatabaseFileWriter core(dir.filePath(QStringLiteral("core.rdb")));

    // The || chain stops at the first pack that fails, so m_error keeps the message of that pack.
    if (!build(pack, schemas.pack, &DemoContent::fillPack)
        || !build(dictPack, schemas.pack, &DemoContent::fillDictPack)
        || !build(estimatePack, schemas.pack, &DemoContent::fillEstimatePack))
        return false;
    // The catalogue states the packs' sizes; the pack files are complete now.
    m_packSize = QFileInfo(pack.temporaryPath()).size();
    // The sizes are read from the temporary paths, because the target names get the new content
    // only at commit. build() has closed the connections by then, so the files have their final
    // length.
    m_dictPackSize = QFileInfo(dictPack.temporaryPath()).size();
    m_estimatePackSize = QFileInfo(estimatePack.temporaryPath()).size();
    // fillBooks() writes the three sizes measured above into the catalogue, so this step cannot
    // move ahead of them.
    if (!build(books, schemas.books, &DemoContent::fillBooks)
        || !build(core, schemas.core, &DemoContent::fillCore))
        return false;
    // The packs go first, then the catalogue that lists them, so books.rdb is never put in place
    // ahead of a pack that it describes.
    for (DatabaseFileWriter* writer : {&pack, &dictPack, &estimatePack, &books, &core}) {
        if (!writer->commit()) {
            m_error = writer->error();
            return false;
        }
    }
    return true;
}

// The fill method is passed as a member pointer, so that every file shares the same steps: load
// the schema, open the writer, create the tables, add the rows, commit, close. The rename is left
// to write().
bool DemoContent::build(
    DatabaseFileWriter& writer, const QString& schema, bool (DemoContent::*fill)(QSqlDatabase&))
{
    SqlScript script;
    // Loaded before the writer is opened, so an unreadable schema creates no temporary file.
    if (!script.load(schema)) {
        m_error = script.error();
        return false;
    }
    if (!writer.open()) {
        m_error = writer.error();
        return false;
    }
    {
        // The inner block ends the life of this handle before writer.close() removes the
        // connection. Qt warns about a connection that is still in use when a copy of the handle
        // remains.
        QSqlDatabase db = writer.database();
        // The order matters: the tables must exist before the rows go in, and && skips all later
        // steps, the commit included, once one has failed.
        const bool ok = db.transaction() && script.run(db) && (this->*fill)(db) && db.commit();
        if (!ok) {
            // A fill method has already set m_error when it fails. Otherwise the script's own
            // message is taken, and the database's when the script has none, as after a failed
            // transaction() or commit().
            if (m_error.isEmpty())
                m_error = script.error().isEmpty() ? db.lastError().text() : script.error();
            // Comes after the error has been read, since a failing rollback would put its own
            // error in that place.
            db.rollback();
            m_error = QStringLiteral("%1 not written: %2").arg(writer.target(), m_error);
            return false;
        }
    }
    writer.close();
    return true;
}

bool DemoContent::fillPack(QSqlDatabase& db)
{
    const QString book = bookId();
    const Row bookRow {{QStringLiteral("id"), 1}, {QStringLiteral("_id"), book},
        {QStringLiteral("name"), kBookName}, {QStringLiteral("has_link"), 0},
        {QStringLiteral("directions"), kEmpty}, {QStringLiteral("intro"), kPackDescription},
        {QStringLiteral("text"), kEmpty}};
    // Word n becomes krecord number n in this pack; the other two packs add a base to it.
    return insertRow(db, QStringLiteral("books"), bookRow, m_error) && insertKrecords(db, book, 1);
}

bool DemoContent::fillDictPack(QSqlDatabase& db)
{
    const QString book = dictBookId();
    const Row bookRow {{QStringLiteral("id"), 1}, {QStringLiteral("_id"), book},
        {QStringLiteral("name"), kDictName}, {QStringLiteral("has_link"), 0},
        {QStringLiteral("directions"), kEmpty}, {QStringLiteral("intro"), kDictDescription},
        {QStringLiteral("text"), kEmpty}};
    // Holds the same words as the first pack under other krecord numbers. The first pack uses 1 to
    // the word count, so the base must not be smaller than that count, or the two ranges would
    // overlap.
    return insertRow(db, QStringLiteral("books"), bookRow, m_error)
        && insertKrecords(db, book, dictKrecordBase + 1);
}

bool DemoContent::fillEstimatePack(QSqlDatabase& db)
{
    for (int b = 1; b <= estimateBookCount; ++b) {
        const QPair<int, int> slice = estimateSlice(b);
        const Row bookRow {{QStringLiteral("id"), b}, {QStringLiteral("_id"), estimateBookId(b)},
            {QStringLiteral("name"), QStringLiteral("%1 %2").arg(kEstimateName).arg(b)},
            {QStringLiteral("has_link"), 0}, {QStringLiteral("directions"), kEmpty},
            {QStringLiteral("intro"), kEstimateDescription}, {QStringLiteral("text"), kEmpty}};
        // Adding the slice's start lets the numbers run on from book to book. A book that starts
        // at index 1000 begins with estimateKrecordBase + 1001, so word n gets estimateKrecordBase
        // + n whichever book it falls in.
        if (!insertRow(db, QStringLiteral("books"), bookRow, m_error)
            || !insertKrecords(db, estimateBookId(b), estimateKrecordBase + slice.first + 1,
                slice.first, slice.second))
            return false;
    }
    return true;
}

// One krecord a word; word n gets krecord number firstNumber + (n - 1 - from)
// and content number n, so every copy of a word shares its content id.
bool DemoContent::insertKrecords(
    QSqlDatabase& db, const QString& book, int firstNumber, int from, int count)
{
    // Prepared once and executed for each word, which spares SQLite from parsing the statement
    // again. The columns qtype and del are fixed at 0 in the text and take no bound value.
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "insert into krecords (id, _id, ref_id, kbiid, bkid, ord, qtype, question, answer, "
        "notes, notes1, ts, del) values (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 0)"));
    // A negative count means all words to the end of the list. Otherwise the end is capped at the
    // list's size, so a slice that reaches too far stops at the last word.
    const int end = count < 0 ? m_words.size() : qMin(m_words.size(), from + count);
    for (int i = from; i < end; ++i) {
        const DemoWord& word = m_words.at(i);
        // Counts in the whole word list, not in the book. It is also stored as ord, so the first
        // word of a slice that starts at index 1000 has ord 1001.
        const int n = i + 1;
        const int number = firstNumber + i - from;
        int position = 0;
        // The eleven values must stay in the order of the eleven question marks above. Binding by
        // position replaces the previous word's values.
        for (const QVariant& value : {QVariant(number), QVariant(DemoIds::id(DemoIds::Krecord, number)),
                 QVariant(DemoIds::id(DemoIds::Content, n)), QVariant(kbaseIid), QVariant(book),
                 QVariant(n), QVariant(word.question), QVariant(word.answer), QVariant(word.notes),
                 QVariant(word.notes1), QVariant(static_cast<qint64>(DemoIds::createdAt))})
            query.bindValue(position++, value);
        if (!query.exec()) {
            m_error
                = QStringLiteral("krecord \"%1\": %2").arg(word.question, query.lastError().text());
            return false;
        }
    }
    return true;
}

QVector<QPair<QString, QVariant>> DemoContent::packRow(int iid, const QVector<PackBook>& books,
    const QString& name, const QString& description, qint64 size) const
{
    // Each book's id is wrapped in an object of its own, so an entry reads
    // {"_id":{"$id":"..."},"name":"...","count":...}. The finished array is stored as compact JSON
    // text in the "books" column, and its length as books0_count.
    QJsonArray packBooks;
    for (const PackBook& book : books) {
        packBooks.append(
            QJsonObject {{QStringLiteral("_id"), QJsonObject {{QStringLiteral("$id"), book.id}}},
                {QStringLiteral("name"), book.name}, {QStringLiteral("count"), book.count}});
    }
    // With no voice part in the pack, the size of the database file is also the whole size, so the
    // same number fills both columns.
    return Row {{QStringLiteral("iid"), iid}, {QStringLiteral("_id"), DemoIds::id(DemoIds::Pack, iid)},
        {QStringLiteral("name"), name}, {QStringLiteral("kbiid"), kbaseIid},
        {QStringLiteral("has_voice_pack"), 0}, {QStringLiteral("dep_voice_pkiid"), 0},
        {QStringLiteral("desc"), description}, {QStringLiteral("books0_count"), packBooks.size()},
        {QStringLiteral("books_count"), 0}, {QStringLiteral("size"), size},
        {QStringLiteral("dbsize"), size}, {QStringLiteral("voicesize"), 0},
        {QStringLiteral("ts"), static_cast<qint64>(DemoIds::createdAt)},
        {QStringLiteral("books"),
            QString::fromUtf8(QJsonDocument(packBooks).toJson(QJsonDocument::Compact))}};
}

QVector<QPair<QString, QVariant>> DemoContent::bookRow(int id, const QString& bookId,
    const QString& name, const QString& fullName, int count, int packIid, bool visible) const
{
    // A demo book sits in exactly one pack and one knowledge base, so the list columns kbiids and
    // pkiids hold the same single number as kbiid and pkiid, as text.
    return Row {{QStringLiteral("id"), id}, {QStringLiteral("_id"), bookId},
        {QStringLiteral("name"), name}, {QStringLiteral("full_name"), fullName},
        {QStringLiteral("author_id"), DemoIds::id(DemoIds::Author, 1)},
        {QStringLiteral("item_count"), count}, {QStringLiteral("count"), count},
        {QStringLiteral("ts"), static_cast<qint64>(DemoIds::createdAt)},
        {QStringLiteral("kbiid"), kbaseIid}, {QStringLiteral("type"), PlainBook},
        {QStringLiteral("pkiid"), packIid}, {QStringLiteral("kbiids"), QString::number(kbaseIid)},
        {QStringLiteral("pkiids"), QString::number(packIid)}, {QStringLiteral("visible"), visible ? 1 : 0},
        {QStringLiteral("del"), 0}};
}

bool DemoContent::fillBooks(QSqlDatabase& db)
{
    const QString book = bookId();
    const QString author = DemoIds::id(DemoIds::Author, 1);
    // The demo book and the dictionary both contain the complete word list, so they share this
    // count.
    const int count = m_words.size();
    const Row authorRow {{QStringLiteral("_id"), author}, {QStringLiteral("nick"), kAuthorNick}};
    // The dictionary and the estimate books are read by their pages, not
    // learned: not listed.
    QList<Row> bookRows {bookRow(1, book, kBookName, kBookFullName, count, packIid, true),
        bookRow(2, dictBookId(), kDictName, kDictName, count, dictPackIid, false)};
    QVector<PackBook> estimateBooks;
    for (int b = 1; b <= estimateBookCount; ++b) {
        const QString name = QStringLiteral("%1 %2").arg(kEstimateName).arg(b);
        const int size = estimateSlice(b).second;
        // Row ids 1 and 2 belong to the demo book and the dictionary, so estimate book 1 becomes
        // row 3. Its size comes from estimateSlice(), which also picks the words in
        // fillEstimatePack(), so the stated count and the stored krecords agree.
        bookRows << bookRow(2 + b, estimateBookId(b), name, name, size, estimatePackIid, false);
        estimateBooks << PackBook {estimateBookId(b), name, size};
    }
    // The home page's app grid: the demo book as a book set, and a folder
    // holding a second set of it.
    const QString root = DemoIds::id(DemoIds::App, 2);
    const QString set = DemoIds::id(DemoIds::App, 3);
    const QString folder = DemoIds::id(DemoIds::App, 4);
    const QString inner = DemoIds::id(DemoIds::App, 5);
    // In the rows below a folder has type 1 and lists its children's ids with commas between them,
    // while a book set has type 0 and names its book. The column that does not apply gets an empty
    // text.
    auto appRow = [](const QString& id, const QString& name, int type, const QString& children,
                      const QString& bkid) {
        return Row {{QStringLiteral("_id"), id}, {QStringLiteral("name"), name},
            {QStringLiteral("type"), type}, {QStringLiteral("session_items"), 20},
            {QStringLiteral("shortcut"), 0}, {QStringLiteral("children"), children},
            {QStringLiteral("bkid"), bkid}, {QStringLiteral("books"), bkid}};
    };
    // The root holds the set and the folder, and the folder holds the inner set, which leads to
    // the same book. core.rdb names the root as bookapp_id by the number 2, so that number has to
    // change in both places.
    const QList<Row> apps {appRow(root, QStringLiteral("Demo apps"), 1, set + "," + folder, kEmpty),
        appRow(set, kBookName, 0, kEmpty, book),
        appRow(folder, QStringLiteral("More words"), 1, inner, kEmpty),
        appRow(inner, kBookFullName, 0, kEmpty, book)};
    for (const Row& row : apps) {
        if (!insertRow(db, QStringLiteral("bookapps"), row, m_error))
            return false;
    }
    for (const Row& row : qAsConst(bookRows)) {
        if (!insertRow(db, QStringLiteral("books"), row, m_error))
            return false;
    }
    // The sizes are the members that write() filled after building the packs. Any failed insert
    // makes build() roll back the whole file, so a catalogue with only some of its rows is not
    // kept.
    return insertRow(db, QStringLiteral("authors"), authorRow, m_error)
        && insertRow(db, QStringLiteral("packs"),
            packRow(packIid, {{book, kBookName, count}}, kBookName, kPackDescription, m_packSize),
            m_error)
        && insertRow(db, QStringLiteral("packs"),
            packRow(dictPackIid, {{dictBookId(), kDictName, count}}, kDictName, kDictDescription,
                m_dictPackSize),
            m_error)
        && insertRow(db, QStringLiteral("packs"),
            packRow(estimatePackIid, estimateBooks, kEstimateName, kEstimateDescription,
                m_estimatePackSize),
            m_error);
}

bool DemoContent::fillCore(QSqlDatabase& db)
{
    const qint64 ts = DemoIds::createdAt;
    // Both the settings and the app's jsondata are kept as compact JSON text in a single column.
    const QString settings
        = QString::fromUtf8(QJsonDocument(kbaseSettings()).toJson(QJsonDocument::Compact));
    // The dict_bkid links to the dictionary book from dictBookId(), which the catalogue lists as
    // not visible; has_dict is 1 to go with it.
    const Row kbaseRow {{QStringLiteral("id"), 1},
        {QStringLiteral("_id"), DemoIds::id(DemoIds::Kbase, kbaseIid)},
        {QStringLiteral("name"), QStringLiteral("English")}, {QStringLiteral("type"), 1},
        {QStringLiteral("has_guide"), 0}, {QStringLiteral("pronounced"), 1},
        {QStringLiteral("read_aided"), 0}, {QStringLiteral("dict_bkid"), dictBookId()},
        {QStringLiteral("new_weight"), 10}, {QStringLiteral("review_weight"), 5},
        {QStringLiteral("finish_weight"), 20}, {QStringLiteral("lang_code"), QStringLiteral("en")},
        {QStringLiteral("settings"), settings}, {QStringLiteral("iid"), kbaseIid},
        {QStringLiteral("rel_kbiid"), 0}, {QStringLiteral("voice_pkiid"), 0},
        {QStringLiteral("has_dict"), 1}, {QStringLiteral("has_notes1"), 1},
        {QStringLiteral("ts"), ts}};
    const QJsonObject json {{QStringLiteral("def_bkid"), bookId()}};
    // Uses number 1 of the App ids; numbers 2 to 5 are the book apps in books.rdb. The null
    // QString for bkid is stored as NULL, unlike kEmpty elsewhere, which is stored as an empty
    // text.
    const Row appRow {{QStringLiteral("id"), 1},
        {QStringLiteral("_id"), DemoIds::id(DemoIds::App, 1)},
        {QStringLiteral("vok_id"), m_distribution.clientId},
        {QStringLiteral("name"), m_distribution.appName}, {QStringLiteral("kbiid"), kbaseIid},
        // No folder book: the demo edition's home page shows its book apps.
        {QStringLiteral("app_key"), m_distribution.appKey}, {QStringLiteral("bkid"), QString()},
        {QStringLiteral("bookapp_id"), DemoIds::id(DemoIds::App, 2)}, {QStringLiteral("version"), 1},
        {QStringLiteral("kbiids"), QString::number(kbaseIid)},
        {QStringLiteral("jsondata"),
            QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))},
        {QStringLiteral("ts"), ts}};
    // The table has one column for each of four books, so another value of estimateBookCount would
    // need a change here and not only in the loops.
    const Row estimateRow {{QStringLiteral("id"), 1}, {QStringLiteral("kbiid"), kbaseIid},
        {QStringLiteral("book1_id"), estimateBookId(1)}, {QStringLiteral("book2_id"), estimateBookId(2)},
        {QStringLiteral("book3_id"), estimateBookId(3)}, {QStringLiteral("book4_id"), estimateBookId(4)},
        {QStringLiteral("ts"), ts}};
    return insertRow(db, QStringLiteral("kbases"), kbaseRow, m_error)
        && insertRow(db, QStringLiteral("kalvo"), appRow, m_error)
        && insertRow(db, QStringLiteral("estvocabbooks"), estimateRow, m_error);
}
