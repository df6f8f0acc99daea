/*
 * Plays generated WAV data and deliberately bad sources, then judges the player by its signals,
 * its state and the time that passed. Playback is asynchronous, so the tests wait in the event
 * loop with upper limits instead of checking right after play. Sound files go into one temporary
 * directory that lives as long as the test object, while each test creates its own player. The
 * test of lazy loading has to run before the others, because it expects a process in which the
 * library is not mapped yet.
 */
#include <QSignalSpy>
#include <QTemporaryDir>

#include "fixturedata.h"
#include "vokphononplayer.h"
#include "voksoundlibraryloader.h"
#include "voktest.h"

namespace {
// Whether this process has the media framework's library mapped.
bool phononMapped()
{
    // Linux lists the files mapped into the process here. If the list cannot be opened the answer
    // is false, the same as for a library that is not mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libphonon4qt5");
}
} // namespace

// The program's sound player on the real Phonon backend (GStreamer, set by
// the test environment): the media framework is loaded with the first sound,
// not with the first player; a short sound plays to its end and says so, and
// a missing or broken file ends in the error state instead of silence.
class TestVokPhononPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The path comes back even when the file could not be written; the failure then shows in the
    // test that plays it. The local QFile closes on return, before a player opens the path.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }
    // Takes the first argument of each recorded signal, keeping order and repeats, so that a
    // caller can count a state as well as look for it.
    static QList<VokSoundPlayer::State> states(const QSignalSpy& spy)
    {
        QList<VokSoundPlayer::State> result;
        for (const QVariantList& args : spy)
            result << args.at(0).value<VokSoundPlayer::State>();
        return result;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("voktest"));
        QVERIFY(m_dir.isValid());
    }

    // First in this process: nothing has loaded the sound library yet.
    void theFirstSoundLoadsTheMediaFramework()
    {
        QVERIFY(!phononMapped());
        VokPhononPlayer player;
        player.setVolume(0.5);
        player.setMuted(true);
        QCOMPARE(player.state(), VokSoundPlayer::StoppedState);
        QCOMPARE(player.totalTime(), -1);
        player.stop();
        QVERIFY(!VokSoundLibraryLoader::isLoaded());
        QVERIFY(!phononMapped());

        // Setting the source is what loads the library: both checks below come before play.
        player.setSource(writeFile("first.wav", VokTest::makeWav(200)));
        QVERIFY2(VokSoundLibraryLoader::isLoaded(), qPrintable(VokSoundLibraryLoader::errorString()));
        QVERIFY(phononMapped());
        QSignalSpy finished(&player, &VokSoundPlayer::finished);
        player.play();
        QVERIFY2(finished.wait(5000), "the first sound never reported its end");
        // Volume and mute were set before the library was loaded and must still hold after the
        // sound has played.
        QCOMPARE(player.volume(), 0.5);
        QVERIFY(player.isMuted());
    }

    void shortSoundPlaysToItsEnd_data()
    {
        QTest::addColumn<bool>("fromMemory");
        QTest::newRow("a file") << false;
        QTest::newRow("bytes in memory") << true;
    }
    void shortSoundPlaysToItsEnd()
    {
        QFETCH(bool, fromMemory);
        const QByteArray wav = VokTest::makeWav(300);
        VokPhononPlayer player;
        QSignalSpy finished(&player, &VokSoundPlayer::finished);
        QSignalSpy stateChanges(&player, &VokSoundPlayer::stateChanged);
        // The spies are attached before the source is set, so a length announced while setting it
        // is recorded too.
        QSignalSpy lengths(&player, &VokSoundPlayer::totalTimeChanged);
        if (fromMemory)
            player.setSourceData(wav);
        else
            player.setSource(writeFile("tone.wav", wav));
        // Started before play, so the measured time includes the start-up. The limit of 250 ms
        // leaves some slack below the 300 ms of the sound.
        QElapsedTimer clock;
        clock.start();
        player.play();
        QVERIFY2(finished.wait(5000), "the sound never reported its end");
        QCOMPARE(finished.count(), 1);
        // It really played: the end comes no sooner than the sound's length.
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(states(stateChanges).contains(VokSoundPlayer::PlayingState));
        QVERIFY(!states(stateChanges).contains(VokSoundPlayer::ErrorState));
        QVERIFY(!lengths.isEmpty());
        QVERIFY2(qAbs(lengths.first().at(0).toLongLong() - 300) <= 20, qPrintable(lengths.first().at(0).toString()));
        for (const QVariantList& args : lengths)
            QVERIFY(args.at(0).toLongLong() >= 0);
    }

    void unplayableSourceEndsInError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a missing file") << QString() << QByteArray();
        QTest::newRow("a broken file") << "broken.mp3" << QByteArray("this is no sound at all");
    }
    void unplayableSourceEndsInError()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        // An empty name stands for the missing file: its path is built but nothing is written
        // there.
        const QString path = name.isEmpty() ? m_dir.filePath("absent.wav") : writeFile(name, content);
        VokPhononPlayer player;
        // Set before the source and well below the 3000 ms that the test waits for the error.
        player.setStartTimeout(600);
        QSignalSpy stateChanges(&player, &VokSoundPlayer::stateChanged);
        QSignalSpy finished(&player, &VokSoundPlayer::finished);
        player.setSource(path);
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(states(stateChanges).contains(VokSoundPlayer::ErrorState), 3000);
        QCOMPARE(player.state(), VokSoundPlayer::ErrorState);
        QCOMPARE(states(stateChanges).count(VokSoundPlayer::ErrorState), 1);
        QVERIFY(finished.isEmpty());

        // The same player plays a good sound afterwards.
        player.setSource(writeFile("after.wav", VokTest::makeWav(200)));
        // The new source alone must clear the error, before play is called.
        QCOMPARE(player.state() == VokSoundPlayer::ErrorState, false);
        player.play();
        QVERIFY2(finished.wait(5000), "the player did not recover");
    }

    void pauseAndSeekHoldThePosition()
    {
        VokPhononPlayer player;
        player.setSource(writeFile("long.wav", VokTest::makeWav(1500)));
        QSignalSpy stateChanges(&player, &VokSoundPlayer::stateChanged);
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(player.state(), VokSoundPlayer::PlayingState, 3000);
        player.pause();
        QTRY_COMPARE_WITH_TIMEOUT(player.state(), VokSoundPlayer::PausedState, 3000);
        // The seek is made while paused, and the position may differ from the target by up to 100
        // ms.
        player.seek(1000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(player.currentTime() - 1000) <= 100, 3000);
        QSignalSpy finished(&player, &VokSoundPlayer::finished);
        QElapsedTimer clock;
        // With 1500 ms of sound and a seek to 1000, about 500 ms remain. A restart from the
        // beginning would need the full 1500 ms and miss the limit of 1450.
        clock.start();
        player.play();
        QVERIFY(finished.wait(5000));
        // Only the last half second was left to play.
        QVERIFY2(clock.elapsed() < 1450, qPrintable(QString::number(clock.elapsed())));
    }
};

VOK_TEST_MAIN(TestVokPhononPlayer)
#include "tst_vokphononplayer.moc"
