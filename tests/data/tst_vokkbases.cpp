/*
 * Checks how VokKbases turns kbase rows, their JSON settings and the user's preferences into
 * review intervals, level steps, ranks, view flags and question types. A test writes its rows with
 * addKbase() and setReviewPattern() first and asks the singleton afterwards, and many cases pin
 * the default that applies when a setting is absent or out of range. Two tests go beyond lookups:
 * one reads names through an installed translator, the other updates a kbase while a second thread
 * keeps reading it.
 */
#include <atomic>

#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
// A kbase row in the core database; the app row is dropped so that every
// kbase is visible.
void addKbase(DataFixture& fixture, int iid, const QString& settings, int type = 1, int pronounced = 1,
              int newWeight = 0, int reviewWeight = 0, int finishWeight = 0)
{
    // Repeated calls are fine: the delete then finds nothing, and the kbases added earlier stay.
    fixture.exec(fixture.coreFile(), "delete from kalvo");
    fixture.exec(fixture.coreFile(),
                 "insert into kbases (id, _id, name, type, pronounced, settings, iid, new_weight, review_weight, "
                 "finish_weight) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {iid, DataFixture::newId(), QString("kbase %1").arg(iid), type, pronounced, settings, iid, newWeight,
                  reviewWeight, finishWeight});
}

// Leaves a single preference row, with def_qtype 0, so the pattern under test is the one in force.
void setReviewPattern(DataFixture& fixture, int pattern)
{
    fixture.exec(fixture.userFile(), "delete from userprefs");
    fixture.exec(fixture.userFile(), "insert into userprefs (id, uid, review_pattern, def_qtype) values (1, ?, ?, 0)",
                 {DataFixture::defaultUid(), pattern});
}

// Row 0 and row 1 differ in each scheme, so a result tells which row was used. Review rows are
// indexed by level, with level 2 at entry 2 (20 or 21); upgrade and downgrade rows start at level
// 1, so level 1 is entry 0.
const char* const TwoRows = R"({"review_schemes":[[0,10,20,30],[0,11,21]],
    "upgrade_schemes":[[2,2,2],[3,3]], "downgrade_schemes":[[1,-1,1],[4]]})";
} // namespace

class TestVokKbases : public QObject
{
    Q_OBJECT

private slots:
    // Settings of "{}" bring no schemes, so the built-in intervals apply: 300 seconds are five
    // minutes, 86400 one day and 15552000 are 180 days. Level 15 has no further review and gives
    // 0.
    void defaultIntervals_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("seconds");
        QTest::newRow("level 0") << 0 << 0;
        QTest::newRow("level 1") << 1 << 300;
        QTest::newRow("level 6") << 6 << 86400;
        QTest::newRow("level 14") << 14 << 15552000;
        QTest::newRow("level 15") << 15 << 0;
    }
    void defaultIntervals()
    {
        QFETCH(int, level);
        QFETCH(int, seconds);
        DataFixture fixture;
        addKbase(fixture, 3, "{}");
        QCOMPARE(VokKbases::instance()->reviewInterval(3, level), seconds);
    }

    void schemeRowOfTheReviewPattern_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("interval2");
        QTest::addColumn<int>("upgrade1");
        QTest::addColumn<int>("downgrade1");
        QTest::newRow("pattern 0 uses row 0") << 0 << 20 << 2 << 1;
        QTest::newRow("pattern 1 uses row 0") << 1 << 20 << 2 << 1;
        // Patterns above 0 count from 1, so pattern 2 is row 1: interval 21, upgrade 3, downgrade
        // 4.
        QTest::newRow("pattern 2 uses row 1") << 2 << 21 << 3 << 4;
        // Row 2 does not exist. The built-in values apply then, not the last row: 900 seconds, one
        // step up, none down.
        QTest::newRow("pattern 3 has no row: defaults") << 3 << 900 << 1 << 0;
    }
    void schemeRowOfTheReviewPattern()
    {
        QFETCH(int, pattern);
        QFETCH(int, interval2);
        QFETCH(int, upgrade1);
        QFETCH(int, downgrade1);
        DataFixture fixture;
        addKbase(fixture, 3, TwoRows);
        setReviewPattern(fixture, pattern);
        VokKbases* kbases = VokKbases::instance();
        QCOMPARE(kbases->reviewInterval(3, 2), interval2);
        QCOMPARE(kbases->upgradeStep(3, 1), upgrade1);
        QCOMPARE(kbases->downgradeStep(3, 1), downgrade1);
    }

    // The expected steps are those of row 0 in TwoRows. Outside a row an upgrade still moves by 1,
    // while a downgrade does not move at all.
    void steps_data()
    {
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("step");
        QTest::newRow("upgrade from 15") << true << 15 << 1;
        QTest::newRow("upgrade beyond the row") << true << 5 << 1;
        QTest::newRow("upgrade inside the row") << true << 2 << 2;
        QTest::newRow("downgrade from 0") << false << 0 << 0;
        // Level 2 is the second entry of [1,-1,1]; a negative step is read as 0.
        QTest::newRow("downgrade entry -1 reads 0") << false << 2 << 0;
        QTest::newRow("downgrade beyond the row") << false << 4 << 0;
        QTest::newRow("downgrade inside the row") << false << 3 << 1;
    }
    void steps()
    {
        QFETCH(bool, upgrade);
        QFETCH(int, level);
        QFETCH(int, step);
        DataFixture fixture;
        addKbase(fixture, 3, TwoRows);
        VokKbases* kbases = VokKbases::instance();
        QCOMPARE(upgrade ? kbases->upgradeStep(3, level) : kbases->downgradeStep(3, level), step);
    }

    void levelNames()
    {
        DataFixture fixture;
        addKbase(fixture, 3, "{}");
        addKbase(fixture, 4, R"({"ranks":[{"rank":2,"name":"x","levels":[1,2,20]}]})");
        VokKbases* kbases = VokKbases::instance();
        // QMap gives its keys in ascending order, so the lists can be compared directly. Without
        // "ranks" the default ranks 1, 3, 4 and 5 appear.
        QCOMPARE(kbases->levelNames(3).keys(), (QList<int>{-101, -100, -3, -2, -1, 0, 1, 3, 4, 5}));
        // Ranks from the settings take the place of the default positive ones; the entries from
        // -101 to 0 stay.
        QCOMPARE(kbases->levelNames(4).keys(), (QList<int>{-101, -100, -3, -2, -1, 0, 2}));
        QCOMPARE(kbases->levelName(4, 2), QString("x"));
        // Level 20 of the settings is out of range and dropped, which also leaves the range at 1
        // to 2.
        QCOMPARE(kbases->kbase(4).ranks.first().levels, (QVector<int>{1, 2}));
        QCOMPARE(kbases->levelRange(4, 2), qMakePair(1, 2));
        QCOMPARE(kbases->rankOfLevel(4, 2), 2);
        // No rank of kbase 4 contains level 9, so the answer is the default rank, as for a kbase
        // without ranks.
        QCOMPARE(kbases->rankOfLevel(4, 9), 3);
    }

    // The rank and kbase names the program's own content defines read in
    // the edition's language beside the program's other names; a name of
    // another kbase stays as its maker wrote it.
    void ownRankNamesReadInTheEditionsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("ja") << "ja";
    }
    void ownRankNamesReadInTheEditionsLanguage()
    {
        QFETCH(QString, language);
        DataFixture fixture;
        addKbase(fixture, 4,
                 R"({"ranks":[{"rank":1,"name":"Learning","levels":[1,7]},{"rank":3,"name":"Almost","levels":[8,9]},)"
                 R"({"rank":4,"name":"Finished","levels":[10,14]},{"rank":5,"name":"Known","levels":[15]},)"
                 R"({"rank":6,"name":"x","levels":[16]}]})");
        // The program's own kbase is named in its words too.
        fixture.exec(fixture.coreFile(), "update kbases set name = 'English' where iid = 4");
        QTranslator translator;
        QVERIFY(translator.load(VokTest::binDir() + "/lang/vok_" + language + ".qm"));
        // Installed before the first instance() call, so the names are translated whether that
        // happens on loading or on reading.
        QCoreApplication::installTranslator(&translator);
        const QMap<int, QString> names = VokKbases::instance()->levelNames(4);
        const QString kbaseName = VokKbases::instance()->kbase(4).name;
        QCoreApplication::removeTranslator(&translator);
        // The expected text is asked from the translator object itself, which works without it
        // being installed.
        const QString english = translator.translate("VokKbases", "English");
        // A missing translation, or one equal to the source, would let the comparison pass without
        // proving anything.
        QVERIFY(!english.isEmpty() && english != QLatin1String("English"));
        QCOMPARE(kbaseName, english);
        const QStringList own{"Learning", "Almost", "Finished", "Known"};
        // Runs parallel to the names in own: ranks.at(i) is the rank that the settings call
        // own.at(i).
        const QList<int> ranks{1, 3, 4, 5};
        for (int i = 0; i < own.size(); ++i) {
            const QString wanted = translator.translate("VokKbases", qPrintable(own.at(i)));
            QVERIFY(!wanted.isEmpty() && wanted != own.at(i));
            QCOMPARE(names.value(ranks.at(i)), wanted);
        }
        QCOMPARE(names.value(6), QStringLiteral("x"));
    }

    void rankOfLevel_data()
    {
        QTest::addColumn<int>("iid");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("rank");
        QTest::newRow("level 9 without ranks") << 3 << 9 << 3;
        // Only kbase 3 was added by the test; id 0 is expected to use the default ranks.
        QTest::newRow("level 9 of kbase 0") << 0 << 9 << 3;
        // Levels end at 15. Level 16 gets the negative rank -3, while level 15 still has rank 5.
        QTest::newRow("level 16") << 3 << 16 << -3;
        QTest::newRow("level 0") << 3 << 0 << 0;
        QTest::newRow("never learned") << 3 << -101 << -101;
        QTest::newRow("level 15") << 3 << 15 << 5;
    }
    void rankOfLevel()
    {
        QFETCH(int, iid);
        QFETCH(int, level);
        QFETCH(int, rank);
        DataFixture fixture;
        addKbase(fixture, 3, "{}");
        QCOMPARE(VokKbases::instance()->rankOfLevel(iid, level), rank);
    }

    // The expected numbers are sums of bits: question and answer at 0 give 3, notes1 at 0 gives 4,
    // notes at 0 gives 8 and choice_question at 1 gives 16. Where no scheme applies the result is
    // 10, that is 8 + 2.
    void targetView_data()
    {
        QTest::addColumn<QString>("schemes");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("flags");
        QTest::newRow("question and answer shown") << R"({"3":{"question":0,"answer":0}})" << 3 << 3;
        QTest::newRow("choice question") << R"({"3":{"choice_question":1}})" << 3 << 16;
        QTest::newRow("key 16 ignored") << R"({"16":{"question":0}})" << 16 << 10;
        QTest::newRow("key -2 ignored") << R"({"-2":{"question":0}})" << -1 << 10;
        // A key that is no number converts to 0, so its scheme lands on level 0.
        QTest::newRow("key x sets level 0") << R"({"x":{"notes":0}})" << 0 << 8;
        // Level 5 has no scheme of its own and takes that of key -1, not that of the nearest
        // level.
        QTest::newRow("other level falls back to level -1") << R"({"-1":{"notes1":0},"3":{"answer":0}})" << 5 << 4;
        QTest::newRow("below -1") << R"({"3":{"answer":0}})" << -2 << 10;
    }
    void targetView()
    {
        QFETCH(QString, schemes);
        QFETCH(int, level);
        QFETCH(int, flags);
        DataFixture fixture;
        // Type 3 with pronounced 0 is the pair that kindsAndLanguages() expects to be kind 2.
        addKbase(fixture, 3, QString(R"({"target_view_schemes":%1})").arg(schemes), 3, 0);
        QCOMPARE(VokKbases::instance()->targetView(3, level), flags);
    }

    void weightsBelowOneKeepTheDefaults()
    {
        DataFixture fixture;
        addKbase(fixture, 3, "{}", 1, 1, 0, -4, 0);
        addKbase(fixture, 4, "{}", 1, 1, 7, 8, 9);
        VokKbases* kbases = VokKbases::instance();
        // The zeros and the -4 leave 10, 5 and 20 in force; weights from 1 up are taken as they
        // are, as kbase 4 shows.
        QCOMPARE(kbases->kbase(3).new_weight, 10);
        QCOMPARE(kbases->kbase(3).review_weight, 5);
        QCOMPARE(kbases->kbase(3).finish_weight, 20);
        QCOMPARE(kbases->kbase(4).review_weight, 8);
    }

    void visibleIdsFromTheSettingsFileSkipEmptyParts()
    {
        DataFixture fixture;
        // The template holds kbase 1 already.
        for (int iid : {7, 8})
            addKbase(fixture, iid, "{}");
        // addKbase() removed the app row, so the list in this file decides what is visible. It
        // must be complete and closed before the first instance() call.
        QFile file(fixture.programDir() + "/settings_vok.txt");
        QVERIFY(file.open(QIODevice::Append));
        file.write("kbiids=\"1,,7,\"\n");
        file.close();
        QVector<int> iids;
        for (const VokKbase& kbase : VokKbases::instance()->kbases())
            iids << kbase.iid;
        // The order of kbases() is not under test. Kbase 8 is in the database but not in the list,
        // so it must be missing here.
        std::sort(iids.begin(), iids.end());
        QCOMPARE(iids, (QVector<int>{1, 7}));
    }

    void updateWhileOtherThreadsRead()
    {
        DataFixture fixture;
        addKbase(fixture, 3, "{}");
        VokKbases* kbases = VokKbases::instance();
        // Loads the kbases on this thread before the reader starts.
        QCOMPARE(kbases->kbase(3).name, QString("kbase 3"));
        // Shared by both threads, hence atomic. The reader only counts odd results, and the main
        // thread checks the count once the reader has ended.
        std::atomic<bool> done{false};
        std::atomic<int> odd{0};
        QThread* reader = QThread::create([&] {
            while (!done) {
                // Taken by value, so the checks on the next line all look at one copy while
                // updates go on.
                const VokKbase k = kbases->kbase(3);
                // An empty kbase (iid 0) is accepted during an update; a kbase with any other name
                // than the old or a renamed one counts as odd.
                if (k.iid != 0 && !k.name.startsWith("kbase 3") && !k.name.startsWith("renamed"))
                    ++odd;
            }
        });
        reader->start();
        // The updates carry the stored _id, so they change this row instead of adding kbases.
        const QString id = kbases->kbase(3)._id;
        for (int i = 0; i < 200; ++i) {
            const QVariantMap row{{"_id", id}, {"name", QString("renamed %1").arg(i)}, {"iid", 3},
                                  {"ranks", QVariantList{}}, {"settings", QVariantMap{{"def_study_order", i}}}};
            QCOMPARE(kbases->update({row}), 0);
        }
        // Has to come before wait(), because the reader loops until it sees the flag.
        done = true;
        QVERIFY(reader->wait(10000));
        // A QThread may be deleted only after it has finished, which the successful wait() has
        // shown.
        delete reader;
        QCOMPARE(odd.load(), 0);
        QCOMPARE(kbases->kbase(3).name, QString("renamed 199"));
        QCOMPARE(kbases->kbase(3).def_study_order, 199);
    }

    // With def_qtype 0 the level decides, by its choice flag of 16; other values fix the type for
    // whatever level. Type 20 is 16 + 4, and a def_qtype without a type, such as 2, gives 0.
    void defaultQuestionType_data()
    {
        QTest::addColumn<int>("defQtype");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        QTest::newRow("0, level with the choice flag") << 0 << 1 << 16;
        QTest::newRow("0, level without it") << 0 << 4 << 0;
        QTest::newRow("1") << 1 << 4 << 16;
        QTest::newRow("3") << 3 << 4 << 6;
        QTest::newRow("6") << 6 << 4 << 20;
        QTest::newRow("2 has no type") << 2 << 4 << 0;
    }
    void defaultQuestionType()
    {
        QFETCH(int, defQtype);
        QFETCH(int, level);
        QFETCH(int, type);
        DataFixture fixture;
        fixture.exec(fixture.userFile(), "insert into userprefs (id, uid, review_pattern, def_qtype) values (1, ?, 0, ?)",
                     {DataFixture::defaultUid(), defQtype});
        // The template's kbase 1 is of kind 0 and marks levels 1 to 3 for choice questions.
        QCOMPARE(VokKbases::instance()->defaultQuestionType(1, level), type);
        // A kbase that does not exist gives 0 even where the preference alone would choose a type.
        QCOMPARE(VokKbases::instance()->defaultQuestionType(99, level), 0);
    }

    void kindsAndLanguages()
    {
        DataFixture fixture;
        addKbase(fixture, 3, "{}", 1, 1);
        addKbase(fixture, 4, "{}", 1, 2);
        addKbase(fixture, 5, "{}", 3, 0);
        VokKbases* kbases = VokKbases::instance();
        QCOMPARE(kbases->kbaseKind(3), 0);
        QCOMPARE(kbases->kbaseKind(4), 1);
        QCOMPARE(kbases->kbaseKind(5), 2);
        // Kinds start at 0, so an unknown kbase has to answer with -1; a kbase id of 0, as on the
        // next line, does mean none.
        QCOMPARE(kbases->kbaseKind(99), -1);
        QCOMPARE(kbases->kbaseIdByLanguage("xx", 1), 0);
        QCOMPARE(kbases->modeLevelRange(3, 0), qMakePair(10, 15));
        // An unknown rank gives an empty range: its start 15 lies above its end -1, so no level
        // falls inside.
        QCOMPARE(kbases->levelRange(3, 77), qMakePair(15, -1));
    }
};

VOK_TEST_MAIN_CORE(TestVokKbases)
#include "tst_vokkbases.moc"
