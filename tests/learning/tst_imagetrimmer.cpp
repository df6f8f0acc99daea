/*
 * Runs real picture files through the one ImageTrimmer thread and checks the target files and the
 * signals that come back. A slot makes its sources in a temporary folder, queues them with trim()
 * and waits on a spy for imageCropFinished, which comes once per job even when the job fails.
 * Because the trimmer is shared by the whole run, a slot waits for its own jobs before it ends, so
 * that none of their signals reach the next slot's spy. The last slot is the exception: it leaves
 * its jobs unfinished and stops the worker.
 */
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "figurefixture.h"
#include "fixturedata.h"
#include "imagetrimmer.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
QString picture(const QTemporaryDir& dir, const QString& name, const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

// An unreadable file gives an empty array, which never equals a written picture, so a missing copy
// fails the comparison.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Queues a job and starts the worker the way the item lists do.
void trim(const QString& source, const QString& target, const QString& key, int index = -1)
{
    ImageTrimmer* trimmer = ImageTrimmer::instance();
    // The job goes in before the running check, so a worker started here already finds it. If the
    // worker is just ending, the check may still see it running; jobQueuedAsTheWorkerEndsIsDone
    // covers that moment.
    trimmer->addJob(source, target, key, index);
    if (!trimmer->isRunning())
        trimmer->start();
}
} // namespace

// The thumbnail thread: which pictures are copied, which are scaled, what
// becomes of a broken file and of a job queued as the thread ends. The
// distribution asks for double resolution in one process of this test
// (RETINA), where the thumbnail height is 120.
class TestImageTrimmer : public QObject
{
    Q_OBJECT

    int limit() const { return m_retina ? 120 : 60; }

public:
    explicit TestImageTrimmer(bool retina) : m_retina(retina) {}

private slots:
    void initTestCase()
    {
        // The edition value is written through the fixture's callback and must agree with limit(),
        // since the expected sizes are computed from the same flag.
        m_fixture.reset(new DataFixture(DataFixture::defaultUid(), true, QString(), [this](const QString& dir) {
            VokTest::setEditionValue(dir, "supportRetina", m_retina ? "true" : "false");
        }));
    }
    void cleanupTestCase() { m_fixture.reset(); }

    void smallAndTallPictures()
    {
        QTemporaryDir dir;
        QSignalSpy finished(ImageTrimmer::instance(), &ImageTrimmer::imageCropFinished);
        // Exactly as high as the limit, the largest height that is still copied.
        const QString small = picture(dir, "small.png", QSize(80, limit()), Qt::red);
        // Four times the limit, so both sides shrink by four: 100 x 240 becomes 25 x 60, or 100 x
        // 480 becomes 25 x 120 at double resolution.
        const QString tall = picture(dir, "tall.png", QSize(100, 4 * limit()), Qt::blue);
        trim(small, dir.filePath("out/small.png"), "k1", 1);
        trim(tall, dir.filePath("out/tall.png"), "k2", 2);
        QTRY_COMPARE(finished.count(), 2);
        // The signal hands back source, target, key and index as they were queued. Nothing here
        // creates the "out" folder; the trimmer has to.
        QCOMPARE(finished.at(0), (QVariantList{small, dir.filePath("out/small.png"), "k1", 1}));
        // Not taller than the limit: the file as it is, byte for byte.
        QCOMPARE(bytesOf(dir.filePath("out/small.png")), bytesOf(small));
        const QImage scaled(dir.filePath("out/tall.png"));
        QCOMPARE(scaled.size(), QSize(25, limit()));
        QCOMPARE(ImageTrimmer::heightLimit(), limit());
    }

    void brokenPictureWritesNothing()
    {
        QTemporaryDir dir;
        QSignalSpy finished(ImageTrimmer::instance(), &ImageTrimmer::imageCropFinished);
        QVERIFY(VokTest::writeFile(dir.filePath("broken.png"), "not a picture at all"));
        // One file has a picture's name but no picture in it, the other does not exist. Both jobs
        // must still be answered, or a list waiting for them would wait for ever.
        trim(dir.filePath("broken.png"), dir.filePath("out/broken.png"), "k", -1);
        trim(dir.filePath("missing.png"), dir.filePath("out/missing.png"), "m", -1);
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(!QFile::exists(dir.filePath("out/broken.png")));
        QVERIFY(!QFile::exists(dir.filePath("out/missing.png")));
    }

    void copyKeepsAnOldTargetScaleReplacesIt()
    {
        QTemporaryDir dir;
        QSignalSpy finished(ImageTrimmer::instance(), &ImageTrimmer::imageCropFinished);
        const QString small = picture(dir, "small.png", QSize(10, 10), Qt::green);
        const QString tall = picture(dir, "tall.png", QSize(10, 3 * limit()), Qt::green);
        QVERIFY(VokTest::writeFile(dir.filePath("out/a.png"), "old"));
        QVERIFY(VokTest::writeFile(dir.filePath("out/b.png"), "old"));
        trim(small, dir.filePath("out/a.png"), "a");
        trim(tall, dir.filePath("out/b.png"), "b");
        // Two jobs for one target, answered in queue order.
        trim(small, dir.filePath("out/c.png"), "first");
        // Either order would leave a picture of the limit's height, because a copy keeps a target
        // that is already there. The order is therefore proved by the keys of the signals, not by
        // the file.
        trim(tall, dir.filePath("out/c.png"), "second");
        QTRY_COMPARE(finished.count(), 4);
        QCOMPARE(bytesOf(dir.filePath("out/a.png")), QByteArray("old"));
        QCOMPARE(QImage(dir.filePath("out/b.png")).height(), limit());
        QCOMPARE(finished.at(2).at(2).toString(), QString("first"));
        QCOMPARE(finished.at(3).at(2).toString(), QString("second"));
        QCOMPARE(QImage(dir.filePath("out/c.png")).height(), limit());
    }

    void jobQueuedAsTheWorkerEndsIsDone()
    {
        QTemporaryDir dir;
        const QString small = picture(dir, "small.png", QSize(10, 10), Qt::green);
        ImageTrimmer* trimmer = ImageTrimmer::instance();
        QSignalSpy finished(trimmer, &ImageTrimmer::imageCropFinished);
        // The worker ends about a second after its last job: queue the next
        // one at moments around that end.
        for (int delay = 900; delay <= 1140; delay += 30) {
            // This job makes sure the worker is running and starts its idle second anew; its
            // signal is cleared so that the next count belongs to the late job alone.
            trim(small, dir.filePath(QStringLiteral("out/%1.png").arg(delay)), "warm");
            QTRY_COMPARE(finished.count(), 1);
            finished.clear();
            QThread::msleep(static_cast<unsigned long>(delay));
            trim(small, dir.filePath(QStringLiteral("out/late%1.png").arg(delay)), "late");
            // A job stranded in the queue of an ended worker would never be answered, and shows
            // here as a timeout with no signal.
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
            QCOMPARE(finished.at(0).at(2).toString(), QString("late"));
            finished.clear();
        }
    }

    void stopsAtExit()
    {
        QTemporaryDir dir;
        const QString tall = picture(dir, "tall.png", QSize(400, 2000), Qt::blue);
        // Thirty large pictures that all need scaling, so the worker has a queue left when it is
        // told to stop. No spy waits for them.
        for (int i = 0; i < 30; ++i)
            trim(tall, dir.filePath(QStringLiteral("out/%1.png").arg(i)), "k");
        QVERIFY(ImageTrimmer::instance()->isRunning());
        // The program's own way out: every registered worker stops.
        QVERIFY(VokWorkerRegistry::instance()->stopAll(10000));
        QVERIFY(!ImageTrimmer::instance()->isRunning());
    }

private:
    bool m_retina;
    std::unique_ptr<DataFixture> m_fixture;
};

// The test object takes its resolution as an argument, so it is built here by hand. RETINA counts
// as soon as it is set, even to nothing, and the environment is prepared before the application
// object exists.
int main(int argc, char** argv)
{
    VokTest::initEnvironment();
    QApplication app(argc, argv);
    TestImageTrimmer test(qEnvironmentVariableIsSet("RETINA"));
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_imagetrimmer.moc"
