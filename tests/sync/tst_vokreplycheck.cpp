/*
 * Feeds single values, sync stamps and comma-separated text parts to VokReplyCheck and compares
 * its verdict with the expected one. Qt Test runs each _data slot first, then calls the slot of
 * the same name once per row of that table. The value tests start from a row the check accepts and
 * change one column, so a refusal can be traced to that column. A fixed user id and a fixed clock
 * are handed to each checker, which keeps the results independent of the day the tests run.
 */
#include <cmath>

#include <QtTest>

#include "vokreplycheck.h"
#include "voktest.h"

namespace {
const QString Uid = QStringLiteral("5a0000000000000000000001");
// Must keep at least one letter: the "an id in capitals" row relies on toUpper() changing it, here
// to 5B...A1.
const QString Id = QStringLiteral("5b00000000000000000000a1");
// Stands in for the current time, in seconds. The fixed stamps in the rows are chosen around it:
// 1699990000 lies 10000 seconds before it.
constexpr qint64 Now = 1700000000;

// A row of the table that the check accepts.
QVariantMap goodRow(const QString& table)
{
    // Every value here is text, numbers included, while the exams row below carries real numbers
    // and wraps its ids and time in maps. Both forms have to pass.
    if (table == "mems")
        return {{"_id", Id},           {"uid", Uid},         {"krid", Id},       {"kbiid", "1"},
                {"level", "3"},        {"ts", "1699990000"}, {"df", "0"},        {"bkid", ""},
                {"nrt", "2147483647"}, {"failed", "0"},      {"memo", "a&dot;b"}};
    if (table == "exams")
        return {{"uid", QVariantMap{{"$id", Uid}}},
                {"bkid", QVariantMap{{"$id", Id}}},
                {"kbiid", 1},
                {"count", 20},
                {"score", 17},
                {"elapsed", 60},
                {"ts", QVariantMap{{"sec", 1699990000}}}};
    if (table == "favbooks")
        return {{"uid", Uid}, {"bkid", Id}, {"kbiid", 1}, {"ts", 1699990000}, {"del", 0}};
    if (table == "kbases")
        return {{"_id", QVariantMap{{"$id", Id}}},
                {"iid", 1},
                {"name", "English"},
                {"settings", QVariantMap{{"ranks", QVariantList{1}}}}};
    // Any other table name ends up here; the tests use it for "schedules". The time of 1.5 shows
    // that a fraction is allowed in this column, unlike in an exam's score.
    return {{"kbiid", 1}, {"count", 20}, {"time", 1.5}};
}
} // namespace

// The value forms a reply may carry, and the ones that make it wrong.
class TestVokReplyCheck : public QObject
{
    Q_OBJECT

private slots:
    void values_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // The column type is QVariant, so each row wraps its value explicitly. Qt Test compares
        // the streamed type with the column's type and would abort on a bare int or double.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the good row") << "mems"
                                      << "level" << QVariant("3") << true;
        QTest::newRow("level 15") << "mems"
                                  << "level" << QVariant("15") << true;
        // The one negative level that passes; -2 below is refused, so the accepted range runs from
        // -1 to 15.
        QTest::newRow("level -1, ignored") << "mems"
                                           << "level" << QVariant("-1") << true;
        QTest::newRow("level 16") << "mems"
                                  << "level" << QVariant("16") << false;
        QTest::newRow("level -2") << "mems"
                                  << "level" << QVariant("-2") << false;
        QTest::newRow("level no number") << "mems"
                                         << "level" << QVariant("x1y") << false;
        QTest::newRow("level in powers") << "mems"
                                         << "level" << QVariant("1e+30") << false;
        // Thirty digits do not fit in 64 bits, so this covers a text that is all digits but
        // overflows on conversion.
        QTest::newRow("level of thirty nines") << "mems"
                                               << "level" << QVariant(QString(30, '9')) << false;
        QTest::newRow("level empty") << "mems"
                                     << "level" << QVariant("") << false;
        QTest::newRow("another user") << "mems"
                                      << "uid" << QVariant("5a00000000000000000000ff") << false;
        QTest::newRow("an id of no form") << "mems"
                                          << "krid" << QVariant("r1") << false;
        QTest::newRow("an id in capitals") << "mems"
                                           << "krid" << QVariant(Id.toUpper()) << false;
        QTest::newRow("no book") << "mems"
                                 << "bkid" << QVariant("") << true;
        QTest::newRow("a book of no form") << "mems"
                                           << "bkid" << QVariant("../x") << false;
        // 2147483647 is the largest signed 32-bit value and lies decades after Now, so nrt is not
        // held to the limit on future times that the ts rows below test.
        QTest::newRow("never due") << "mems"
                                   << "nrt" << QVariant("2147483647") << true;
        QTest::newRow("due past the largest time") << "mems"
                                                   << "nrt" << QVariant("2147483648") << false;
        QTest::newRow("a negative time") << "mems"
                                         << "ts" << QVariant("-1") << false;
        QTest::newRow("time 0") << "mems"
                                << "ts" << QVariant("0") << false;
        // One day ahead, 1700086400, passes and seven days ahead, 1700604800, does not, so the
        // tolerance for a fast clock lies somewhere between.
        QTest::newRow("a time a day ahead") << "mems"
                                            << "ts" << QVariant(QString::number(Now + 86400)) << true;
        QTest::newRow("a time a week ahead") << "mems"
                                             << "ts" << QVariant(QString::number(Now + 7 * 86400)) << false;
        QTest::newRow("a score as a number") << "exams"
                                             << "score" << QVariant(17) << true;
        QTest::newRow("a score as a whole double") << "exams"
                                                   << "score" << QVariant(17.0) << true;
        QTest::newRow("a score with a fraction") << "exams"
                                                 << "score" << QVariant(17.5) << false;
        // A finite double without a fraction, yet far outside any integer type. Converting it
        // before a range test would be undefined behaviour in C++.
        QTest::newRow("a huge score") << "exams"
                                      << "score" << QVariant(1e308) << false;
        // NaN makes every ordered comparison false, so a test written only as "below the minimum
        // or above the maximum" would let it through.
        QTest::newRow("a score that is no number") << "exams"
                                                   << "score" << QVariant(std::nan("")) << false;
        QTest::newRow("a negative score") << "exams"
                                          << "score" << QVariant(-5) << false;
        // A bool converts to 1 without complaint, so its type has to be noticed. The del column
        // below does take a bool.
        QTest::newRow("a score of yes") << "exams"
                                        << "score" << QVariant(true) << false;
        QTest::newRow("an empty id map") << "exams"
                                         << "bkid" << QVariant(QVariantMap{{"$id", ""}}) << false;
        QTest::newRow("a time map ahead") << "exams"
                                          << "ts" << QVariant(QVariantMap{{"sec", Now + 30 * 86400}}) << false;
        QTest::newRow("removed as a flag") << "favbooks"
                                           << "del" << QVariant(true) << true;
        QTest::newRow("removed twice") << "favbooks"
                                       << "del" << QVariant(2) << false;
        QTest::newRow("a kbase without a name") << "kbases"
                                                << "name" << QVariant(" ") << false;
        QTest::newRow("a kbase id of 0") << "kbases"
                                         << "iid" << QVariant(0) << false;
        QTest::newRow("hours a day") << "schedules"
                                     << "time" << QVariant(2.5) << true;
        QTest::newRow("negative hours") << "schedules"
                                        << "time" << QVariant(-1) << false;
        // The good row has no "extra" column, so this adds one instead of replacing a value. A
        // list is refused even under an unknown name.
        QTest::newRow("a list where a value goes") << "schedules"
                                                   << "extra" << QVariant(QVariantList{1}) << false;
    }
    void values()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QVariantMap row = goodRow(table);
        // Replaces the value if the column exists and adds the column otherwise.
        row.insert(column, value);
        VokReplyCheck check(Uid, Now);
        // Has to be set up before the call that warns. Qt Test also fails the test if the expected
        // message never comes, so this proves that a refusal is logged.
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokReplyCheck"));
        QCOMPARE(check.row(table, row), accepted);
        // The reason must be empty after an accepted row and filled after a refused one.
        QCOMPARE(check.failure().isEmpty(), accepted);
    }

    void syncStamps_data()
    {
        QTest::addColumn<QVariant>("stamp");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("now") << QVariant(Now) << true;
        QTest::newRow("as text") << QVariant(QString::number(Now)) << true;
        QTest::newRow("negative") << QVariant(-5) << false;
        // Positive but close to the epoch, so being above zero is not enough for a stamp.
        QTest::newRow("1970") << QVariant(5) << false;
        QTest::newRow("ten days ahead") << QVariant(Now + 10 * 86400) << false;
        // As a number this equals Now exactly, so only its written form can get it refused.
        QTest::newRow("in powers") << QVariant("17e8") << false;
        QTest::newRow("empty") << QVariant("") << false;
    }
    void syncStamps()
    {
        QFETCH(QVariant, stamp);
        QFETCH(bool, accepted);
        VokReplyCheck check(Uid, Now);
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokReplyCheck"));
        QCOMPARE(check.syncStamp(stamp), accepted);
    }

    // A text part: each line as wide as its header, each value checked.
    void textRows_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("accepted");
        const QString header = "_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo";
        // Thirteen fields to match the header, with bkid, krid1, bkid1 and memo left empty. A
        // column added to the header needs a field here too.
        const QString line = QString("%1,%2,1,%1,3,1699990000,0,,,,1700086400,0,").arg(Id, Uid);
        // The newline at the end must not count as a further, too short row.
        QTest::newRow("one row") << header + "\n" + line + "\n" << true;
        QTest::newRow("only the header") << header << true;
        // Keeps fields 0 to 5, that is six of the thirteen.
        QTest::newRow("a line too short") << header + "\n" + line.section(',', 0, 5) << false;
        QTest::newRow("a line too wide") << header + "\n" + line + ",x" << false;
        // Only the krid column is renamed, as "krid1," does not contain "krid,". The width still
        // matches, so the refusal comes from the missing name.
        QTest::newRow("no krid column") << QString(header).replace("krid,", "kr,") + "\n" + line << false;
    }
    void textRows()
    {
        QFETCH(QString, part);
        QFETCH(bool, accepted);
        VokReplyCheck check(Uid, Now);
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokReplyCheck"));
        QCOMPARE(check.textRows("mems", part), accepted);
    }
};

// The class is declared in a .cpp file, so the moc output included below has to supply its
// meta-object, through which Qt Test finds the slots.
VOK_TEST_MAIN_CORE(TestVokReplyCheck)
#include "tst_vokreplycheck.moc"
