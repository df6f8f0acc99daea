#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include "fixturedata.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureMem;

namespace {
const QString Uid = DataFixture::defaultUid();
constexpr int Kills = 24;
constexpr int PageSize = 10;

QString childProgram()
{
    return QCoreApplication::applicationDirPath() + "/data_memsavechild";
}

QVariant value(DataFixture& fixture, const QString& sql)
{
    return fixture.scalar(fixture.userFile(), sql);
}
} // namespace

// A writer killed at any moment leaves a sound file in which every page is
// wholly written or not at all, and the statistics agree with the mems.
class TestVokMemSaveKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLosesNoPageHalfWay()
    {
        QVERIFY2(QFileInfo::exists(childProgram()), qPrintable(childProgram()));
        DataFixture fixture;
        fixture.addBook(QStringLiteral("5c00000000000000000b0001"), "book", 1);
        // Twenty studied items that every page reviews one of.
        for (int n = 0; n < 20; ++n) {
            FixtureMem base;
            base.uid = Uid;
            base.krid = QStringLiteral("base_%1").arg(n);
            base.level = 3;
            fixture.addMemRow(base);
        }
        QRandomGenerator random(20240611);
        int interrupted = 0;
        for (int kill = 0; kill < Kills; ++kill) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(childProgram(), {fixture.programDir(), Uid, QString::number(kill * 100000)});
            QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
            // The kill falls at a random moment after the first page, not
            // during the start-up, which a busy machine can stretch past any
            // fixed delay.
            QVERIFY2(child.waitForReadyRead(30000), "the child wrote no page");
            QThread::msleep(random.bounded(300));
            const bool running = child.state() == QProcess::Running;
            // SIGKILL: no chance to finish the page or close the file.
            child.kill();
            child.waitForFinished(5000);
            QVERIFY2(running, qPrintable(QString("the child ended on its own: %1").arg(child.exitCode())));
            interrupted += child.readAllStandardOutput().isEmpty() ? 0 : 1;
            checkFile(fixture, kill);
            if (QTest::currentTestFailed())
                return;
        }
        // The children wrote pages before they were killed.
        QVERIFY(value(fixture, "select count(*) from mems where krid like 'k%'").toInt() > 0);
        QVERIFY(interrupted > 0);
    }

private:
    void checkFile(DataFixture& fixture, int kill)
    {
        const QString where = QStringLiteral(" (after kill %1)").arg(kill + 1);
        QCOMPARE(value(fixture, "PRAGMA quick_check").toString(), QString("ok"));
        // Every page: all of its new items or none.
        const int torn = value(fixture, "select count(*) from (select substr(krid, 1, instr(krid, '_')) as page, "
                                        "count(*) as n from mems where krid like 'k%' group by page having n != 10)")
                             .toInt();
        QVERIFY2(torn == 0, qPrintable("a page was written half" + where));
        const int newItems = value(fixture, "select count(*) from mems where krid like 'k%'").toInt();
        QCOMPARE(newItems % PageSize, 0);
        const int reviews = value(fixture, "select ifnull(sum(failed), 0) from mems where krid like 'base%'").toInt();
        QCOMPARE(reviews * PageSize, newItems);
        if (newItems == 0)
            return;
        // The statistics hold exactly what the mems hold, in every table.
        const int seconds = 7 * (newItems + reviews);
        for (const QString table : {"allmemstats", "hourlymemstats", "dailymemstats", "weeklymemstats",
                                     "monthlymemstats", "allkbasememstats", "hourlykbasememstats",
                                     "dailykbasememstats", "weeklykbasememstats", "monthlykbasememstats"}) {
            const QString sums = QStringLiteral("select sum(%1) from %2").arg("%1", table);
            QVERIFY2(value(fixture, sums.arg("new")).toInt() == newItems, qPrintable(table + where));
            QVERIFY2(value(fixture, sums.arg("rvw")).toInt() == reviews, qPrintable(table + where));
            QVERIFY2(value(fixture, sums.arg("time")).toInt() == seconds, qPrintable(table + where));
            QVERIFY2(value(fixture, sums.arg("offset_time")).toInt() == seconds, qPrintable(table + where));
        }
        QCOMPARE(value(fixture, "select count(*) from usedbooks").toInt(), 1);
    }
};

VOK_TEST_MAIN_CORE(TestVokMemSaveKill)
#include "tst_vokmemsavekill.moc"
