#include <QCoreApplication>
#include <QSignalSpy>

#include "vokphononplayer.h"
#include "voksoundlibraryloader.h"
#include "voktest.h"

// Without its sound library (a broken installation) the program's sound
// player stays usable: every play ends in the error state, as a file that
// cannot be played does, instead of silence or a crash.
class TestVokPhononNoLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Neither beside the test nor in a library folder.
        QCoreApplication::setLibraryPaths({});
    }

    void playEndsInErrorWithoutTheLibrary()
    {
        VokPhononPlayer player;
        QSignalSpy stateChanges(&player, &VokSoundPlayer::stateChanged);
        QSignalSpy finished(&player, &VokSoundPlayer::finished);
        player.setSourceData(QByteArray("RIFF"));
        player.play();
        QVERIFY(!VokSoundLibraryLoader::isLoaded());
        QVERIFY(!VokSoundLibraryLoader::errorString().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(player.state(), VokSoundPlayer::ErrorState, 3000);
        QCOMPARE(stateChanges.count(), 1);
        QVERIFY(finished.isEmpty());
        player.stop();
        player.seek(10);
        QCOMPARE(player.currentTime(), 0);
    }
};

VOK_TEST_MAIN(TestVokPhononNoLibrary)
#include "tst_vokphononnolibrary.moc"
