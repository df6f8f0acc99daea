/*
 * Runs the real migration twice, once cleanly and once with a table missing, and watches it
 * through the presenter's box. The presenter is given the migration thread object and starts the
 * copy; the test then waits for the thread to end and the box to hide before it reads the last
 * text, the bar and the files. Success shows as a full bar, no failure box and the old file gone;
 * failure is the opposite on all three.
 */
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

#include "migratefixture.h"
#include "tovmessagebox.h"
#include "vokdatamigrate.h"
#include "vokmigrateprogress.h"
#include "voktest.h"

using namespace VokTest::Migrate;

// The box that shows the migration of the old user data: it follows the
// copy on its thread and reports a failed one.
class TestVokMigrateProgress : public QObject
{
    Q_OBJECT

private slots:
    void progressBoxFollowsTheCopy_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("clean copy") << false;
        QTest::newRow("failed copy is reported") << true;
    }
    void progressBoxFollowsTheCopy()
    {
        QFETCH(bool, fails);
        MigrateFixture f;
        f.fillEveryTable();
        f.ready();
        if (fails)
            f.data.exec(f.data.userFile(), "drop table exams");
        VokDataMigrate* migrate = VokDataMigrate::instance();
        // The spy has to exist before the start, or a quick copy could finish unseen and the wait
        // below would time out.
        QSignalSpy threadDone(migrate, &QThread::finished);
        VokMigrateProgress presenter(migrate);
        presenter.startMigrate();
        QVERIFY(presenter.box());
        QVERIFY(presenter.box()->isVisible());
        QVERIFY(threadDone.wait(10000));
        QTRY_VERIFY(!presenter.box()->isVisible());
        const QString text = presenter.box()->textLabel()->text();
        QVERIFY(text.startsWith("migrate "));
        QVERIFY(presenter.box()->textLabel()->fontMetrics().horizontalAdvance(text) <= VokMigrateProgress::TextWidth);
        QProgressBar* bar = presenter.box()->findChild<QProgressBar*>("migrateProgress");
        QVERIFY(bar);
        // Checked both ways: a failed copy must leave the bar short of its maximum.
        QCOMPARE(bar->value() == bar->maximum(), !fails);
        QTRY_COMPARE(presenter.failureBox() != nullptr, fails);
        QCOMPARE(QFileInfo::exists(f.oldFile), fails);
    }
};

VOK_TEST_MAIN(TestVokMigrateProgress)
#include "tst_vokmigrateprogress.moc"
