/*
 * Checks how the audio player widget reacts to krecords, button clicks, download signals and the
 * end of a sound, and how the media pool lends out and takes back the players behind it. A test
 * usually writes a local voice file, hands the krecord to an AudioPlayer, and then uses the fake
 * backend to report a length, progress or the end. The results are read from the fake's counters
 * and from child widgets found by object name. Pool, downloader and settings are shared through
 * singletons, which are destroyed before and after each test so that absolute counts start afresh.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include "apppref.h"
#include "audioplayer.h"
#include "downloader.h"
#include "fakesoundplayer.h"
#include "fixturedata.h"
#include "mediafixture.h"
#include "mediaobjectmanager.h"
#include "voktest.h"

using VokTest::DataFixture;

// The embedded audio player and the media pool, with quiet players: loading
// and starting, looping, the remaining time, the per-user loop setting and
// pausing every player at once.
class TestAudioPlayer : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // All krecords here name this one book, but no pack is written for it: the player gets its
    // krecords directly from krecord().
    const QString m_book = QStringLiteral("5b00000000000000000000b1");
    static constexpr int Words = 10;     // kind 0
    static constexpr int Sentences = 20; // kind 1
    static constexpr int Other = 30;     // kind -1

    // Gives null unless the fake was installed before the AudioPlayer took its backend, hence the
    // install at the start of init().
    static FakeSoundPlayer* fake(AudioPlayer& player) { return qobject_cast<FakeSoundPlayer*>(player.mediaObject()); }
    // These helpers find the widget's parts by object name. Renaming one in the player makes its
    // helper return null, and the test then crashes on it instead of failing cleanly.
    static QToolButton* playButton(AudioPlayer& p) { return p.findChild<QToolButton*>("audio_player_play"); }
    static QToolButton* loopButton(AudioPlayer& p) { return p.findChild<QToolButton*>("audio_loop"); }
    static QLabel* timeLabel(AudioPlayer& p) { return p.findChild<QLabel*>("playTimeLbl"); }
    static QLabel* tipLabel(AudioPlayer& p) { return p.findChild<QLabel*>("playTipLbl"); }
    static QTimer* repeatTimer(AudioPlayer& p) { return p.findChild<QTimer*>("audioRepeatTimer"); }

    VokKrecord krecord(const QString& question, int kbiid = Words)
    {
        // The counter runs through the whole program, so no two krecords share an id. The fresh
        // _id matters more: download signals are matched to a player by it.
        static int n = 0;
        VokKrecord k;
        k.id = ++n;
        k._id = DataFixture::newId();
        k.kbiid = kbiid;
        k.bkid = m_book;
        k.question = question;
        k.answer = question;
        return k;
    }
    // A local sound file for the krecord's question.
    void giveSound(const VokKrecord& k)
    {
        // The file name is built from the question in lower case, "haus" for "Haus". The content
        // need not be real audio, as the fake does not decode it. A failed check leaves only this
        // helper; the calling test goes on but is marked as failed.
        QVERIFY(VokTest::writeFile(VokTest::localVoicePath(k.kbiid, k.question.toLower()), "sound"));
    }
    // Plays a loaded sound to its end as the backend reports it.
    static void playToEnd(FakeSoundPlayer* player)
    {
        player->finish();
    }

private slots:
    void init()
    {
        // Clears out singletons before the fake is installed, so that no pool with other players
        // is carried into the test.
        VokSingletons::destroyAll();
        FakeSoundPlayer::install();
        m_fixture.reset(new DataFixture);
        // The three kbases differ in the numbers that decide their kind, and the kind sets the
        // pause between repeats in loopRepeatsAfterTheKbasesPause().
        m_fixture->addKbase(Words, 1, 1, 0, QString(), QStringLiteral("de"));
        m_fixture->addKbase(Sentences, 1, 2, Words, QString(), QStringLiteral("de"));
        m_fixture->addKbase(Other, 2, 1, 0, QString(), QStringLiteral("de"));
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        // The settings store outlives a test.
        AppPref::instance()->remove(DataFixture::defaultUid() + "/audio_play_loop");
    }
    void cleanup()
    {
        // The singletons are destroyed while the fake player and the data set still exist, since
        // they may hold on to both.
        VokSingletons::destroyAll();
        FakeSoundPlayer::uninstall();
        m_fixture.reset();
    }

    void cardPlayerStartsAndManualPlayerWaits()
    {
        const VokKrecord k = krecord("Haus");
        giveSound(k);
        // The constructor flag tells the two uses apart: with false the player starts as soon as a
        // krecord with a sound is set, with true it waits for its play button.
        AudioPlayer card(false);
        card.setKrecord(k);
        QCOMPARE(fake(card)->playCount, 1);
        fake(card)->setTotal(1500);
        QVERIFY(card.isPlaying());
        QVERIFY(playButton(card)->isChecked());

        AudioPlayer album(true);
        album.setKrecord(k);
        // Learning the length of the sound must not start a manual player.
        fake(album)->setTotal(1500);
        QCOMPARE(fake(album)->playCount, 0);
        QVERIFY(!album.isPlaying());
        QVERIFY(!playButton(album)->isChecked());
        playButton(album)->click();
        QCOMPARE(fake(album)->playCount, 1);
        QVERIFY(album.isPlaying());
        QVERIFY(playButton(album)->isChecked());
        // The second click on the same button pauses, and the button has to follow the player back
        // to unchecked.
        playButton(album)->click();
        QCOMPARE(fake(album)->state(), VokSoundPlayer::PausedState);
        QVERIFY(!playButton(album)->isChecked());
    }

    void playWithoutASoundDoesNothing()
    {
        AudioPlayer album(true);
        // soundSourceError is overloaded, so the variant without arguments has to be picked
        // explicitly.
        QSignalSpy errors(&album, qOverload<>(&AudioPlayer::soundSourceError));
        const VokKrecord k = krecord("Stille");
        album.setKrecord(k);
        // The downloader answers that the sound cannot be had.
        emit Downloader::instance()->downLoadError(k._id);
        QCOMPARE(errors.count(), 1);
        // Tested with isHidden(), because the player is never shown and isVisible() would be false
        // in any case.
        QVERIFY(!tipLabel(album)->isHidden());
        playButton(album)->click();
        QCOMPARE(fake(album)->playCount, 0);
        QVERIFY(!album.isPlaying());
        // A checkable button checks itself on a click, so the player has to uncheck it again when
        // there is nothing to play.
        QVERIFY(!playButton(album)->isChecked());
        // Another krecord's answer is not ours.
        emit Downloader::instance()->downLoadError(DataFixture::newId());
        QCOMPARE(errors.count(), 1);
    }

    void arrivedSoundIsLoaded()
    {
        AudioPlayer card(false);
        const VokKrecord k = krecord("Spaet");
        // Compared as a difference and not as a fixed number, so that the check holds whatever
        // else the downloader is doing.
        const int running = Downloader::instance()->runningCount();
        card.setKrecord(k);
        // The voice found nowhere is asked for from the server.
        QCOMPARE(Downloader::instance()->runningCount(), running + 1);
        QCOMPARE(fake(card)->playCount, 0);
        // The file is written before either signal. What keeps the first signal from starting the
        // sound is therefore its number 2, not a missing file; only the one with -1 makes the
        // player load and play.
        giveSound(k);
        emit Downloader::instance()->downLoadFininshed(k._id, 2, true);
        QCOMPARE(fake(card)->playCount, 0);
        emit Downloader::instance()->downLoadFininshed(k._id, -1, true);
        QCOMPARE(fake(card)->playCount, 1);
        QVERIFY(tipLabel(card)->isHidden());
    }

    // Only the kbase of kind 0 gets the long pause of 2000 ms. The others use 10 ms, which still
    // goes through the timer.
    void loopRepeatsAfterTheKbasesPause_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<int>("interval");
        QTest::newRow("a word kbase: two seconds") << int(Words) << 2000;
        QTest::newRow("a sentence kbase: at once") << int(Sentences) << 10;
        QTest::newRow("a kbase of no kind: at once") << int(Other) << 10;
    }
    void loopRepeatsAfterTheKbasesPause()
    {
        QFETCH(int, kbiid);
        QFETCH(int, interval);
        const VokKrecord k = krecord("Haus", kbiid);
        giveSound(k);
        AudioPlayer card(false);
        card.setKrecord(k);
        // init() removed the stored loop setting, so loop is off here and one click turns it on. A
        // leftover setting would make this click turn it off.
        loopButton(card)->click();
        QVERIFY(loopButton(card)->isChecked());
        FakeSoundPlayer* player = fake(card);
        QCOMPARE(player->playCount, 1);
        playToEnd(player);
        // Still counts as playing while it waits to repeat.
        QVERIFY(card.isPlaying());
        // The sound is put back to its start as soon as it ends, before the wait, and not when the
        // repeat begins.
        QCOMPARE(player->seeks.last(), 0);
        QTimer* timer = repeatTimer(card);
        // The timer fires once, so each end of the sound has to start it anew.
        QVERIFY(timer && timer->isActive() && timer->isSingleShot());
        QCOMPARE(timer->interval(), interval);
        // Still the one play from setKrecord(): the repeat may begin only when the timer runs out.
        QCOMPARE(player->playCount, 1);
        // The limit allows two seconds beyond the pause itself, 4000 ms for words and 2010 ms for
        // the others, so a slow machine does not fail the test.
        QTRY_COMPARE_WITH_TIMEOUT(player->playCount, 2, interval + 2000);

        // Without loop the sound ends and stays at its start.
        loopButton(card)->click();
        playToEnd(player);
        QVERIFY(!card.isPlaying());
        QVERIFY(!timer->isActive());
        QVERIFY(!playButton(card)->isChecked());
    }

    void pauseStopsAWaitingRepeat()
    {
        const VokKrecord k = krecord("Haus", Words);
        giveSound(k);
        AudioPlayer card(false);
        card.setKrecord(k);
        loopButton(card)->click();
        playToEnd(fake(card));
        // At this moment the backend is not playing and only the timer is running. pause() must
        // therefore stop the timer too, or the sound would start again up to two seconds later.
        QVERIFY(repeatTimer(card)->isActive());
        card.pause();
        QVERIFY(!repeatTimer(card)->isActive());
        QVERIFY(!card.isPlaying());
        QVERIFY(!playButton(card)->isChecked());
    }

    void timeLabelCountsDownToZero()
    {
        const VokKrecord k = krecord("Haus");
        giveSound(k);
        AudioPlayer card(false);
        card.show();
        card.setKrecord(k);
        FakeSoundPlayer* player = fake(card);
        // 65000 ms are 1 minute and 5 seconds. After 4500 ms there are 60500 left, shown as 01:01
        // and not 01:00. Moving on by more than the whole length must stop at 00:00 and not go
        // negative.
        player->setTotal(65000);
        QCOMPARE(timeLabel(card)->text(), QStringLiteral("01:05"));
        player->advance(4500);
        QCOMPARE(timeLabel(card)->text(), QStringLiteral("01:01"));
        player->advance(70000);
        QCOMPARE(timeLabel(card)->text(), QStringLiteral("00:00"));
    }

    void loopSettingBelongsToTheUser()
    {
        const QString other = QStringLiteral("5a0000000000000000000002");
        const VokKrecord k = krecord("Haus");
        giveSound(k);
        AudioPlayer card(false);
        QSignalSpy broadcast(MediaObjectManager::instance(), &MediaObjectManager::loopChanged);
        card.setKrecord(k);
        QVERIFY(!loopButton(card)->isChecked());
        loopButton(card)->click();
        QCOMPARE(AppPref::instance()->value(DataFixture::defaultUid() + "/audio_play_loop").toBool(), true);
        QCOMPARE(broadcast.count(), 1);

        // A change of user alone does not touch the button. The setting is read again in
        // setKrecord(), under a key that begins with the user's id.
        AppPref::instance()->setCurrentUserId(other);
        card.setKrecord(k);
        QVERIFY(!loopButton(card)->isChecked());
        AppPref::instance()->setCurrentUserId(DataFixture::defaultUid());
        card.setKrecord(k);
        QVERIFY(loopButton(card)->isChecked());

        // An album player keeps its loop changes to itself.
        AudioPlayer album(true);
        // The stored setting is still on, so the album player starts with loop checked and the
        // click below turns it off.
        album.setKrecord(k);
        loopButton(album)->click();
        QCOMPARE(broadcast.count(), 1);
        // No further broadcast was sent, yet the new value is stored: keeping it to itself means
        // not telling other players, not leaving the setting alone.
        QCOMPARE(AppPref::instance()->value(DataFixture::defaultUid() + "/audio_play_loop").toBool(), false);
    }

    void pauseAllPausesEveryPlayingPlayer()
    {
        const VokKrecord k = krecord("Haus");
        giveSound(k);
        AudioPlayer card(false);
        AudioPlayer album(true);
        AudioPlayer idle(false);
        card.setKrecord(k);
        album.setKrecord(k);
        playButton(album)->click();
        QCOMPARE(fake(card)->state(), VokSoundPlayer::PlayingState);
        QCOMPARE(fake(album)->state(), VokSoundPlayer::PlayingState);
        MediaObjectManager::instance()->pauseAll();
        QCOMPARE(fake(card)->state(), VokSoundPlayer::PausedState);
        QCOMPARE(fake(album)->state(), VokSoundPlayer::PausedState);
        // The idle player never got a sound. pauseAll() has to skip it, since it pauses only
        // players that are playing.
        QCOMPARE(fake(idle)->pauseCount, 0);
        QVERIFY(!card.isPlaying());
        QVERIFY(!album.isPlaying());
        // The pause came from the pool and not from the button, so the widget must have followed
        // the change of its backend.
        QVERIFY(!playButton(album)->isChecked());
    }

    void playersArePooledAndStoppedWhenGivenBack()
    {
        const VokKrecord k = krecord("Haus");
        giveSound(k);
        MediaObjectManager* pool = MediaObjectManager::instance();
        // Kept beyond the block below. It stays valid there because the pool keeps the returned
        // player instead of deleting it.
        VokSoundPlayer* first = nullptr;
        {
            AudioPlayer card(false);
            card.setKrecord(k);
            first = card.mediaObject();
            QCOMPARE(pool->inUseCount(), 1);
        }
        QCOMPARE(pool->inUseCount(), 0);
        QCOMPARE(pool->freeCount(), 1);
        QCOMPARE(first->state(), VokSoundPlayer::StoppedState);
        // The id of the old krecord is wiped on return, so the next owner cannot take the old
        // sound for its own.
        QVERIFY(first->property("krecordId").toString().isEmpty());
        // The next player gets the same one, with nothing of the old sound:
        // its play button finds nothing to play.
        AudioPlayer next(true);
        QCOMPARE(next.mediaObject(), first);
        QCOMPARE(FakeSoundPlayer::made().size(), 1);
        // The reused fake still counts the play from its first owner, so the click is judged
        // against this value and not against 0.
        const int plays = fake(next)->playCount;
        playButton(next)->click();
        QCOMPARE(fake(next)->playCount, plays);
        QVERIFY(!next.isPlaying());
    }
};

VOK_TEST_MAIN(TestAudioPlayer)
#include "tst_audioplayer.moc"
