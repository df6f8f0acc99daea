#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "bookappmodel.h"
#include "figurefixture.h"
#include "fixturedata.h"
#include "imagetrimmer.h"
#include "picturescreator.h"
#include "pictureslayout.h"
#include "vokappmemstat.h"
#include "vokworkerregistry.h"
#include "voktest.h"

using VokTest::DataFixture;

// The home page's worker threads end with the program: the thumbnail, the
// picture wall and the book apps progress threads are stopped and waited
// for while busy, so no running thread is destroyed at exit.
class TestHomeWorkers : public QObject
{
    Q_OBJECT

private slots:
    void busyWorkersStopAtExit()
    {
        DataFixture fixture(DataFixture::defaultUid(), true, QString(), [](const QString& dir) {
            VokTest::setEditionValue(dir, "app_learn_info", "true");
        });
        QTemporaryDir dir;
        QImage big(1200, 3000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        const QString source = dir.filePath("big.png");
        QVERIFY(big.save(source));

        ImageTrimmer* trimmer = ImageTrimmer::instance();
        for (int i = 0; i < 40; ++i)
            trimmer->addJob(source, dir.filePath(QStringLiteral("t/%1.png").arg(i)), "k", i);
        trimmer->start();

        PicturesLayout layout;
        layout.generate(21);
        std::vector<WallPicture> pictures;
        for (int i = 0; i < 21; ++i)
            pictures.push_back({QStringLiteral("p%1").arg(i), source, {}});
        PicturesCreator* creator = PicturesCreator::instance();
        creator->setLayout(layout.gridSize(), layout.cells());
        creator->setPictures(pictures);
        creator->request(QSize(2000, 600));

        QVector<BookAppModel::StatJob> jobs;
        for (int i = 0; i < 2000; ++i)
            jobs.append({QStringLiteral("app%1").arg(i), {DataFixture::demoBookId()}});
        VokAppMemStat::instance()->startJobs(jobs, 1);

        QVERIFY(trimmer->isRunning());
        QVERIFY(creator->isRunning());
        QVERIFY(VokAppMemStat::instance()->isRunning());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(VokWorkerRegistry::instance()->stopAll(VokAppMemStat::StopTimeoutMs));
        QVERIFY(!trimmer->isRunning());
        QVERIFY(!creator->isRunning());
        QVERIFY(!VokAppMemStat::instance()->isRunning());
        QVERIFY(clock.elapsed() < VokAppMemStat::StopTimeoutMs);
        // The singletons go as at exit, with nothing left running.
        VokSingletons::destroyAll();
    }
};

VOK_TEST_MAIN(TestHomeWorkers)
#include "tst_homeworkers.moc"
