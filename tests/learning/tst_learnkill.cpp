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
    struct State
    {
        qint64 at = 0;
        // The level finishing the page would write; empty: no row.
        QString level;
    };
    // Per content id, every state it was given, in order.
    QMap<QString, QList<State>> states;
    qint64 lastAlive = 0;
};

Transcript readTranscript(const QByteArray& output)
{
    Transcript t;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.at(0) == "state" && words.size() == 4) {
            const QString level = words.at(3) == "none" ? QString() : QString::fromLatin1(words.at(3));
            t.states[QString::fromLatin1(words.at(2))] << Transcript::State{words.at(1).toLongLong(), level};
        } else if (words.at(0) == "alive" && words.size() == 2) {
            t.lastAlive = words.at(1).toLongLong();
        }
    }
    return t;
}

// The rows an item may have in the file: the state it had a second before
// the learner's last sign of life (none when it had none), or any state it
// was given after that.
QStringList allowedLevels(const Transcript& t, const QString& ref, bool* settled = nullptr)
{
    QString before;
    QStringList later;
    bool old = false;
    for (const Transcript::State& state : t.states.value(ref)) {
        if (state.at <= t.lastAlive - FinalAfterMs) {
            before = state.level;
            old = true;
        } else {
            later << state.level;
        }
    }
    if (settled)
        *settled = old && !before.isEmpty();
    return QStringList{before} + later;
}

// Whether an item had a row to write a second before the learner's last
// sign of life.
QString stateList(const Transcript& t, const QString& ref)
{
    QStringList said;
    for (const Transcript::State& state : t.states.value(ref))
        said << QStringLiteral("%1 at -%2 ms")
                    .arg(state.level.isEmpty() ? "none" : state.level)
                    .arg(t.lastAlive - state.at);
    return said.isEmpty() ? QStringLiteral("nothing") : said.join(", ");
}

bool hasOldState(const Transcript& t)
{
    for (auto it = t.states.constBegin(); it != t.states.constEnd(); ++it) {
        bool settled = false;
        allowedLevels(t, it.key(), &settled);
        if (settled)
            return true;
    }
    return false;
}
} // namespace

// A learner killed (SIGKILL) at a random moment of a study, on pages of 20
// and on a whole book in pages of 100, loses no answer given a second
// before: once its user's file is opened again, the mems are what finishing
// the page at the kill would have written for every such answer (Known,
// "don't know", skip and ranks alike), nothing else is there, the file is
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

    void killedLearnerKeepsEveryAnswer_data()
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
    void killedLearnerKeepsEveryAnswer()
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
        // Killed a random while after its first answer: before, at or
        // after a page end.
        QByteArray output;
        QDeadlineTimer started(60000);
        while (!output.contains("state ") && !started.hasExpired() && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        QVERIFY2(output.contains("state "), "the learner gave no answer");
        // On a loaded machine the learner may stall right after that answer:
        // wait until it has lived a second past one, then kill it a random
        // while later.
        QDeadlineTimer lived(120000);
        while (!hasOldState(readTranscript(output)) && !lived.hasExpired() && child.state() == QProcess::Running) {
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
        QMap<QString, QString> inFile;
        QSqlDatabase db = m_fixture->open(m_fixture->userFile(uid));
        QSqlQuery rows(db);
        rows.prepare(QStringLiteral("select krid, level from mems where uid = ?"));
        rows.addBindValue(uid);
        QVERIFY(rows.exec());
        int positive = 0;
        while (rows.next()) {
            inFile.insert(rows.value(0).toString(), rows.value(1).toString());
            positive += rows.value(1).toInt() > 0 ? 1 : 0;
        }
        rows.finish();
        QSet<QString> refs = QSet<QString>(inFile.keyBegin(), inFile.keyEnd());
        for (auto it = said.states.constBegin(); it != said.states.constEnd(); ++it)
            refs.insert(it.key());
        for (const QString& ref : qAsConst(refs)) {
            bool settled = false;
            const QStringList allowed = allowedLevels(said, ref, &settled);
            required += settled ? 1 : 0;
            const QString level = inFile.value(ref);
            QVERIFY2(allowed.contains(level),
                     qPrintable(QStringLiteral("%1: level %2 in the file, the learner said %3 (a second before its "
                                               "end: %4)")
                                    .arg(ref, level.isEmpty() ? "none" : level)
                                    .arg(stateList(said, ref), allowed.first().isEmpty() ? "none" : allowed.first())));
        }
        QVERIFY2(required > 0, "no answer was given a second before the kill");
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
