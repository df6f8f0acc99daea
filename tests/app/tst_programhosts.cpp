/*
 * Tests the hosts that installProgramHosts() puts in place, through the calls the rest of the
 * program makes. Each test starts with a new data fixture holding one kbase and with the hosts
 * installed, and cleanup() takes both away again, so no test sees another's sounds or singletons.
 * krecord() builds the card a test works on, and giveSound() makes it playable.
 */
#include <QSignalSpy>

#include "apppref.h"
#include "audioplayer.h"
#include "downloader.h"
#include "fakesoundplayer.h"
#include "fixturedata.h"
#include "mediafixture.h"
#include "programhosts.h"
#include "speaker.h"
#include "voklearninghost.h"
#include "vokmediahelpers.h"
#include "vokphononplayer.h"
#include "voksoundfolders.h"
#include "voktest.h"

using VokTest::DataFixture;

// What the program's answers connect below it: the sound output, the learn
// controller's prefetching and the framework's stopping of all sound.
class TestProgramHosts : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // The kbase's id: init() adds it and krecord() puts it in kbiid, so both must use the same
    // value.
    static constexpr int Words = 10;

    VokKrecord krecord(const QString& question, int qtype = 0)
    {
        VokKrecord k;
        k.id = 1;
        k._id = DataFixture::newId();
        k.kbiid = Words;
        k.bkid = QStringLiteral("5b00000000000000000000b1");
        k.question = question;
        k.qtype = qtype;
        return k;
    }
    // The sound comes as a download or an installed archive brings it, and
    // the look-ups are told so.
    void giveSound(const VokKrecord& k)
    {
        // The file name is the question in lower case: "Haus" is stored under "haus".
        QVERIFY(VokTest::writeFile(VokTest::localVoicePath(k.kbiid, k.question.toLower()), "sound"));
        VokSoundFolders::changed();
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(Words, 1, 1, 0, QString(), QStringLiteral("de"));
        // A loopback address, so the downloads a test starts stay on this machine.
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        installProgramHosts();
    }
    void cleanup()
    {
        // The singletons go first, while the hosts and the fixture are still there.
        VokSingletons::destroyAll();
        uninstallProgramHosts();
        FakeSoundPlayer::uninstall();
        m_fixture.reset();
    }

    void programPlaysThroughPhonon()
    {
        std::unique_ptr<VokSoundPlayer> player(VokSoundPlayer::create());
        QVERIFY(qobject_cast<VokPhononPlayer*>(player.get()));
    }

    void learnControllerPrefetchesThroughTheDownloader()
    {
        VokLearningHost& media = VokLearningHost::get();
        const VokKrecord spoken = krecord("Haus");
        QVERIFY(!media.canPlay(spoken));
        giveSound(spoken);
        QVERIFY(media.canPlay(spoken));

        VokKrecord pictures = krecord("Bild", 1);
        pictures.notes1 = QStringLiteral("1,2");
        media.downloadImages(pictures);
        // The two numbers in notes1 make two downloads: one runs and the other waits.
        QCOMPARE(Downloader::instance()->runningCount(), 1);
        QCOMPARE(Downloader::instance()->waitingTasks().size(), 1);
    }

    void stopAllSoundSilencesSpeechAndPlayers()
    {
        // Installed before the speaker and the card make their players; otherwise the casts below
        // would give null.
        FakeSoundPlayer::install();
        const VokKrecord k = krecord("Haus");
        giveSound(k);
        Speaker::instance()->speakForMe(k, 3);
        AudioPlayer card(false);
        card.setKrecord(k);
        auto* speech = qobject_cast<FakeSoundPlayer*>(Speaker::instance()->player());
        auto* cardSound = qobject_cast<FakeSoundPlayer*>(card.mediaObject());
        // Both must be playing first, or the states after the stop would prove nothing.
        QCOMPARE(speech->state(), VokSoundPlayer::PlayingState);
        QCOMPARE(cardSound->state(), VokSoundPlayer::PlayingState);

        Vok::stopAllSound();
        QCOMPARE(speech->state(), VokSoundPlayer::StoppedState);
        QVERIFY(Speaker::instance()->currentId().isEmpty());
        // The card's player is only paused, while the speech is stopped and its id cleared.
        QCOMPARE(cardSound->state(), VokSoundPlayer::PausedState);
        QVERIFY(!card.isPlaying());
    }
};

VOK_TEST_MAIN(TestProgramHosts)
#include "tst_programhosts.moc"
