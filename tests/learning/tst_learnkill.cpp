#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "vokmemsave.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
const QString SmallPageBook = QStringLiteral("5b00000000000000000000c1");
const QString LargePageBook = QStringLiteral("5b00000000000000000000c2");
constexpr int SmallPageItems = 47;
constexpr int LargePageItems = 150;
// An answer is final this long before the kill must be in the file.
constexpr qint64 FinalAfterMs = 1000;

QString childProgram()
{
    return QCoreApplication::applicationDirPath() + "/learning_learnchild";
}

QList<FixtureItem> bookItems(const QString& prefix, int count)
{
    QList<FixtureItem> items;
    for (int i = 1; i <= count; ++i) {
        FixtureItem item(QStringLiteral("word%1").arg(i), QStringLiteral("meaning %1").arg(i));
        item.refId = prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        item.ord = i;
        items << item;
    }
    return items;
}

// What a killed learner said of itself.
struct Transcript
{
    // Per content id, every level it was given, in order, and when the last
    // one became final.
    QMap<QString, QList<int>> levels;
    QMap<QString, qint64> finalAt;
    qint64 lastAlive = 0;
};

Transcript readTranscript(const QByteArray& output)
{
    Transcript t;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.at(0) == "final" && words.size() == 4) {
            const QString ref = QString::fromLatin1(words.at(2));
            t.levels[ref] << words.at(3).toInt();
            t.finalAt[ref] = words.at(1).toLongLong();
        } else if (words.at(0) == "alive" && words.size() == 2) {
            t.lastAlive = words.at(1).toLongLong();
        }
    }
    return t;
}
// Whether an answer was final a second before the learner's last sign of life.
bool hasOldFinal(const Transcript& t)
{
    for (const qint64 at : t.finalAt) {
        if (at <= t.lastAlive - FinalAfterMs)
            return true;
    }
    return false;
}
} // namespace

// A learner killed (SIGKILL) at a random moment of a study, on pages of 20
// and on a whole book in pages of 100, loses nothing that was final a second
// before: once its user's file is opened again, every such item is in the
// mems with the level it was given, nothing unanswered is there, the file is
// sound and the statistics agree with the mems.
//
// "A second before" is measured on the learner's own transcript (its last
// sign of life), not on the test's clock, so that a loaded machine that
// holds the learner back cannot fail the test.
class TestLearnKill : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;

    QVariant value(const QString& uid, const QString& sql, const QVariantList& values = {})
    {
        return m_fixture->scalar(m_fixture->userFile(uid), sql, values);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(childProgram()), qPrintable(childProgram()));
        m_fixture.reset(new DataFixture);
        // A kbase of kind 1 pages by 20.
        m_fixture->addKbase(5, 1, 2);
        m_fixture->makePack(5, SmallPageBook, bookItems(QStringLiteral("5c00000000000000005e"), SmallPageItems), 5);
        m_fixture->addBook(SmallPageBook, "Pages of twenty", 5, 5);
        m_fixture->makePack(6, LargePageBook, bookItems(QStringLiteral("5c00000000000000006e"), LargePageItems), 1);
        m_fixture->addBook(LargePageBook, "Pages of a hundred", 6, 1);
        // The learners read the settings the fixture made (the books file is
        // current) from the store on disk.
        AppPref::instance()->sync();
    }
    void cleanupTestCase()
    {
        m_fixture.reset();
    }

    void killedLearnerKeepsWhatWasFinal_data()
    {
        QTest::addColumn<int>("kill");
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("items");
        QTest::addColumn<quint32>("seed");
        QRandomGenerator seeds(20261212);
        for (int kill = 1; kill <= 20; ++kill) {
            const bool small = kill % 2 == 1;
            QTest::addRow("%s, kill %d", small ? "pages of 20" : "pages of 100", kill)
                << kill << (small ? SmallPageBook : LargePageBook) << (small ? SmallPageItems : LargePageItems)
                << seeds.generate();
        }
    }
    void killedLearnerKeepsWhatWasFinal()
    {
        QFETCH(int, kill);
        QFETCH(QString, book);
        QFETCH(int, items);
        QFETCH(quint32, seed);
        // Every kill learns as a new user: each file starts empty.
        const QString uid = QStringLiteral("5a00000000000000000c%1").arg(kill, 4, 10, QLatin1Char('0'));

        QProcess child;
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(childProgram(), {m_fixture->programDir(), uid, book, QString::number(items),
                                     QString::number(seed)});
        QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
        // Killed a random while after its first final answer: before, at or
        // after a page end.
        QByteArray output;
        QDeadlineTimer started(60000);
        while (!output.contains("final ") && !started.hasExpired() && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        QVERIFY2(output.contains("final "), "the learner gave no final answer");
        // On a loaded machine the learner may stall right after that answer:
        // wait until it has lived a second past one, then kill it a random
        // while later.
        QDeadlineTimer lived(120000);
        while (!hasOldFinal(readTranscript(output)) && !lived.hasExpired() && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        QThread::msleep(100 + QRandomGenerator(seed).bounded(1500));
        QVERIFY2(child.state() == QProcess::Running, "the learner ended on its own");
        child.kill();
        QVERIFY(child.waitForFinished(30000));
        output += child.readAllStandardOutput();
        const Transcript said = readTranscript(output);

        // The program started again by the same user.
        QProcess restart;
        restart.setStandardErrorFile(QProcess::nullDevice());
        restart.start(childProgram(), {m_fixture->programDir(), uid, QStringLiteral("recover")});
        QVERIFY(restart.waitForFinished(120000));
        QCOMPARE(restart.exitCode(), 0);

        QCOMPARE(value(uid, "PRAGMA quick_check").toString(), QStringLiteral("ok"));
        int required = 0;
        for (auto it = said.finalAt.constBegin(); it != said.finalAt.constEnd(); ++it) {
            if (it.value() > said.lastAlive - FinalAfterMs)
                continue;
            ++required;
            const QVariant level = value(uid, "select level from mems where uid = ? and krid = ?", {uid, it.key()});
            QVERIFY2(level.isValid() && level.toInt() == said.levels.value(it.key()).last(),
                     qPrintable(QStringLiteral("%1: level %2 in the file, %3 answered %4 ms before the end")
                                    .arg(it.key(), level.isValid() ? level.toString() : "none")
                                    .arg(said.levels.value(it.key()).last())
                                    .arg(said.lastAlive - it.value())));
        }
        QVERIFY2(required > 0, "no answer was final a second before the kill");
        // Nothing is in the file that was not answered so.
        QSqlDatabase db = m_fixture->open(m_fixture->userFile(uid));
        QSqlQuery rows(db);
        rows.prepare(QStringLiteral("select krid, level from mems where uid = ?"));
        rows.addBindValue(uid);
        QVERIFY(rows.exec());
        int positive = 0;
        while (rows.next()) {
            const QString ref = rows.value(0).toString();
            QVERIFY2(said.levels.value(ref).contains(rows.value(1).toInt()),
                     qPrintable(QStringLiteral("%1 at level %2 was never answered so").arg(ref, rows.value(1).toString())));
            positive += rows.value(1).toInt() > 0 ? 1 : 0;
        }
        rows.finish();
        // The journal is empty once its pages are written.
        if (value(uid, "select count(*) from sqlite_master where name = ?", {VokMemSave::journalTable()}).toInt() > 0)
            QCOMPARE(value(uid, QStringLiteral("select count(*) from %1").arg(VokMemSave::journalTable())).toInt(), 0);
        // Every statistics table holds the new items the mems hold, and the
        // same time.
        const QVariant time = value(uid, "select sum(time) from allmemstats where uid = ?", {uid});
        for (const QString table : {"allmemstats", "hourlymemstats", "dailymemstats", "weeklymemstats",
                                     "monthlymemstats", "allkbasememstats", "hourlykbasememstats",
                                     "dailykbasememstats", "weeklykbasememstats", "monthlykbasememstats"}) {
            const QString sums = QStringLiteral("select ifnull(sum(%1), 0) from %2 where uid = ?").arg("%1", table);
            QVERIFY2(value(uid, sums.arg("new"), {uid}).toInt() == positive, qPrintable(table));
            QVERIFY2(value(uid, sums.arg("time"), {uid}).toInt() == time.toInt(), qPrintable(table));
        }
    }
};

VOK_TEST_MAIN_CORE(TestLearnKill)
#include "tst_learnkill.moc"
