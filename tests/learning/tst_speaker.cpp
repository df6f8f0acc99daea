/*
 * Drives the speaker with small voice packs on disk and a fake player that keeps the bytes it is
 * given, so each sound can be told by its content. A test makes a krecord, calls speakForMe() and
 * moves playback on by hand with finish() or fail(). The sound may come from a local file, a slice
 * of a voice pack or a download, and the server address leads nowhere unless a test opens a socket
 * itself. Speaker, downloader and queue are singletons that are destroyed around each test, and
 * the fake player is installed before a new speaker is made.
 */
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>

#include "apppref.h"
#include "downloader.h"
#include "fakesoundplayer.h"
#include "fixturedata.h"
#include "mediafixture.h"
#include "speaker.h"
#include "vokdatabase.h"
#include "vokdownloadqueue.h"
#include "vokkbases.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureVoice;

// The speaker over a fixture voice pack with a quiet player: where each
// krecord's sound comes from, in which order sounds play, what the callers
// hear, and what happens without the server.
class TestSpeaker : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // Declared before m_installed, which points to it: members are destroyed in reverse order, so
    // the host outlives its installation. Tests switch offline on, and init() switches it off
    // again.
    VokTest::OfflineLearning m_host;
    VokLearningHost::ScopedInstall m_installed{&m_host};
    const QString m_book = QStringLiteral("5b00000000000000000000b1");
    // A word kbase with a voice pack, a sentence kbase whose answers are
    // spoken word by word from it, and a kbase of recordings named in markup.
    static constexpr int Words = 10;
    static constexpr int Sentences = 20;
    static constexpr int Recordings = 30;
    // Marks places in the slice table that are swapped for the real file size at run time, as the
    // table is built without looking at the file.
    static constexpr int Size = 1000000;

    Speaker* speaker() { return Speaker::instance(); }
    // Null as long as the speaker has no player, which is why played() and some loops test it
    // first.
    FakeSoundPlayer* player() { return qobject_cast<FakeSoundPlayer*>(speaker()->player()); }
    Downloader* downloader() { return Downloader::instance(); }

    // The word is part of the bytes, so the clips differ in content and partly in length: the one
    // for "baum" has 17 bytes.
    static QByteArray sound(const QString& word) { return "ID3 sound of " + word.toUtf8(); }

    VokKrecord krecord(const QString& question, int kbiid = Words, const QString& answer = QString())
    {
        // Counts on through the whole run. With the new _id below, two krecords for the same word
        // are still two separate requests.
        static int n = 0;
        VokKrecord k;
        k.id = ++n;
        k._id = DataFixture::newId();
        k.kbiid = kbiid;
        k.bkid = m_book;
        k.question = question;
        k.answer = answer;
        return k;
    }
    QString localSound(const QString& name, int kbiid = Words) { return VokTest::localVoicePath(kbiid, name); }
    // The sounds the player was given, by their bytes.
    QList<QByteArray> played() { return player() ? player()->sourceBytes : QList<QByteArray>(); }

private slots:
    void init()
    {
        Speaker::destroyInstance();
        Downloader::destroyInstance();
        VokDownloadQueue::destroyInstance();
        FakeSoundPlayer::install();
        m_host.offline = false;
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(Words, 1, 1, 0, QString(), QStringLiteral("de"));
        // Words is named here as the kbase that supplies the voices for the sentences.
        m_fixture->addKbase(Sentences, 1, 2, Words, QString(), QStringLiteral("de"));
        m_fixture->addKbase(Recordings, 2, 0, 0, QString(), QStringLiteral("de"));
        // Sentences is marked as having a voice pack too, but none is made for it: its words must
        // come from Words.
        for (int kbiid : {Words, Sentences, Recordings})
            VokTest::setKbaseVoicePack(*m_fixture, kbiid);
        VokTest::makeVoicePack(*m_fixture, Words,
                               {{"haus", sound("haus")}, {"baum", sound("baum")}, {"a", sound("a")},
                                {"c", sound("c")}, {"b", sound("b")}});
        // The apostrophe would end a quoted text early if the name were pasted into an SQL
        // statement.
        VokTest::makeVoicePack(*m_fixture, Recordings, {{"it's.mp3", sound("it's")}});
        // No server here: a transfer fails at once.
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        AppPref::instance()->setValue(QStringLiteral("tts_url"), QString());
    }
    void cleanup()
    {
        Speaker::destroyInstance();
        Downloader::destroyInstance();
        VokDownloadQueue::destroyInstance();
        FakeSoundPlayer::uninstall();
        // The fixture goes last, after the objects that may still have its files or databases
        // open.
        m_fixture.reset();
    }

    void localFileComesBeforeTheVoicePack()
    {
        // The bytes differ from the pack's clip for the same word, which shows which source won.
        // The question "Haus" leads to the file haus, so names are looked up in lower case.
        QVERIFY(VokTest::writeFile(localSound("haus"), "local haus"));
        speaker()->speakForMe(krecord("Haus"), 3);
        QCOMPARE(played(), QList<QByteArray>{"local haus"});
        QCOMPARE(player()->source, localSound("haus"));
        QCOMPARE(player()->state(), VokSoundPlayer::PlayingState);
    }

    void voicePackSliceIsCutExactly()
    {
        const VokKrecord k = krecord("Baum");
        int pos = 0;
        int len = 0;
        // Tells where the clip lies in the data file without playing it; for "baum" the length is
        // 17.
        QVERIFY(speaker()->kbaseVoice(k, pos, len));
        QCOMPARE(len, sound("baum").size());
        QVERIFY(speaker()->canPlay(k));
        speaker()->speakForMe(k, 3);
        QCOMPARE(played(), QList<QByteArray>{sound("baum")});
        // The player cannot be given a part of a file, so the slice is first written to a file of
        // its own in the temporary directory.
        QVERIFY2(player()->source.startsWith(AppPref::instance()->tempDir() + "/voice_"), qPrintable(player()->source));
        QCOMPARE(speaker()->currentId(), k._id);
    }

    void wordWithAQuoteIsFound()
    {
        // The name inside the markup, ending included, is the key under which the clip was put
        // into the pack.
        const VokKrecord k = krecord("[[audio(it's.mp3)]]", Recordings);
        QVERIFY(speaker()->canPlay(k));
        speaker()->speakForMe(k, 3);
        QCOMPARE(played(), QList<QByteArray>{sound("it's")});
        // The voice index is still whole.
        QSqlDatabase db;
        QVERIFY(VokDatabase::instance()->openVoiceDatabase(db, Recordings));
        QSqlQuery count(db);
        QVERIFY(count.exec("select count(*) from voices") && count.next());
        // One clip went in, so one row must be left after the lookup with the quote.
        QCOMPARE(count.value(0).toInt(), 1);
    }

    void sentenceIsSpokenWordByWord_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QList<QByteArray>>("sounds");
        QTest::addColumn<int>("transfers");
        // Commas and semicolons both separate words, and blanks around them are dropped. The order
        // is that of the answer, a, b, c, although the pack was filled with a, c, b.
        QTest::newRow("all words in the pack") << "a, b;c" << false
                                               << QList<QByteArray>{sound("a"), sound("b"), sound("c")} << 0;
        // Online, a single missing word gives up the word-by-word way: "a" and "c" are not played
        // either, and one transfer starts for the whole.
        QTest::newRow("a word missing online: the sound is fetched instead")
            << "a, x;c" << false << QList<QByteArray>() << 1;
        QTest::newRow("a word missing offline: the others play") << "a, x;c" << true
                                                                 << QList<QByteArray>{sound("a"), sound("c")} << 0;
        // Each word is looked up by itself, so one sentence can mix a pack slice and a local file.
        QTest::newRow("a word missing in the pack but on disk") << "a, hund" << false
                                                                << QList<QByteArray>{sound("a"), "local hund"} << 0;
    }
    void sentenceIsSpokenWordByWord()
    {
        QFETCH(QString, answer);
        QFETCH(bool, offline);
        QFETCH(QList<QByteArray>, sounds);
        QFETCH(int, transfers);
        m_host.offline = offline;
        QVERIFY(VokTest::writeFile(localSound("hund"), "local hund"));
        const VokKrecord k = krecord("Satz", Sentences, answer);
        // Needed for the row that expects a transfer: in the waiting mode a missing sound is
        // reported at once and never fetched.
        speaker()->setWaitSpeakFinished(false);
        QSignalSpy finished(speaker(), &Speaker::speakFinished);
        speaker()->speakForMe(k, 3);
        QCOMPARE(downloader()->runningCount(), transfers);
        // Each finish() makes the speaker start the next word. In the row where nothing plays the
        // list is empty and the loop is skipped.
        for (int i = 0; i < sounds.size() && player(); ++i)
            player()->finish();
        // Compared without waiting, so the words of one krecord follow each other with no pause.
        QCOMPARE(played(), sounds);
        if (!sounds.isEmpty())
            QVERIFY(speaker()->currentId().isEmpty());
    }

    void waitForFinishAnnouncesEveryKrecord()
    {
        speaker()->setWaitSpeakFinished(true);
        QSignalSpy begin(speaker(), &Speaker::beginSpeak);
        QSignalSpy finished(speaker(), &Speaker::speakFinished);
        QSignalSpy errors(speaker(), &Speaker::soundSourceError);

        // Nothing at hand: said at once, and nothing is fetched.
        const VokKrecord silent = krecord("Stille");
        speaker()->speakForMe(silent, 3);
        QCOMPARE(finished.count(), 1);
        // False says that no sound was played; beginSpeak is left out for such a krecord.
        QCOMPARE(finished.at(0), QVariantList({silent._id, false}));
        QCOMPARE(begin.count(), 0);
        QCOMPARE(downloader()->runningCount(), 0);
        QCOMPARE(speaker()->waitingCount(), 0);

        // Three words: begin before the first, finished after the last.
        const VokKrecord sentence = krecord("Satz", Sentences, "a;b;c");
        speaker()->speakForMe(sentence, 3);
        QCOMPARE(begin.count(), 1);
        // Still the one signal from the silent krecord. The sentence adds its own only after the
        // third finish() below.
        QCOMPARE(finished.count(), 1);
        player()->finish();
        player()->finish();
        QCOMPARE(finished.count(), 1);
        player()->finish();
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1), QVariantList({sentence._id, true}));
        // In this mode the false in speakFinished is the whole report, and no error signal comes
        // with it.
        QVERIFY(errors.isEmpty());
    }

    void brokenSoundCountsAsFinished()
    {
        speaker()->setWaitSpeakFinished(true);
        QSignalSpy finished(speaker(), &Speaker::speakFinished);
        const VokKrecord sentence = krecord("Satz", Sentences, "a;b");
        speaker()->speakForMe(sentence, 3);
        // The broken "a" makes the speaker go on to "b", just as a finished sound would.
        player()->fail();
        QCOMPARE(played().size(), 2);
        QCOMPARE(played().last(), sound("b"));
        player()->finish();
        QCOMPARE(finished.count(), 1);
        // True although the first word broke: the krecord as a whole was spoken.
        QCOMPARE(finished.at(0), QVariantList({sentence._id, true}));
    }

    void offlineWithoutSoundReportsAndKeepsTheRequest()
    {
        m_host.offline = true;
        QSignalSpy errors(speaker(), &Speaker::soundSourceError);
        const VokKrecord k = krecord("Stille");
        speaker()->speakForMe(k, 3);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), k._id);
        QCOMPARE(downloader()->runningCount(), 0);
        // The error is reported, yet the request stays in the waiting list. With a server in reach
        // it is removed after the last failed try, as the next test shows.
        QCOMPARE(speaker()->waitingCount(), 1);
    }

    void onlineWithoutSoundTriesVoiceFileThenSpeech()
    {
        // Neither the voice file nor speech can be had (no server, no
        // speech service): the request ends in an error, after both tries.
        QSignalSpy errors(speaker(), &Speaker::soundSourceError);
        QSignalSpy downloadErrors(downloader(), &Downloader::downLoadError);
        const VokKrecord k = krecord("Stille");
        speaker()->speakForMe(k, 3);
        // The transfer still counts as running, since its failure is only noticed once the event
        // loop gets its turn.
        QCOMPARE(downloader()->runningCount(), 1);
        QTRY_COMPARE(errors.count(), 1);
        // Two tries end in one download error and one sound error: the speaker stays silent about
        // the first failure and reports only the last.
        QCOMPARE(downloadErrors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), k._id);
        QCOMPARE(speaker()->waitingCount(), 0);
    }

    void arrivedSoundIsSpoken()
    {
        // A server that takes the request and never answers: the transfer
        // stays open while the file arrives by another way.
        QTcpServer silent;
        // No port is given, so the system picks a free one, which goes into the server address
        // below.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        const VokKrecord k = krecord("Stille");
        speaker()->speakForMe(k, 3);
        QCOMPARE(speaker()->waitingCount(), 1);
        // The file arrives where the downloader puts it.
        QVERIFY(
            VokTest::writeFile(AppPref::instance()->cachePath() + "/books/voices/10/voice/stille.mp3", "downloaded"));
        // Sent by hand in place of the downloader. The file has to be there before this, because
        // the speaker goes looking for it on this signal.
        emit downloader()->downLoadFininshed(k._id, -1, true);
        QTRY_COMPARE(played(), QList<QByteArray>{"downloaded"});
        QCOMPARE(speaker()->waitingCount(), 0);
        // Done here and not left to cleanup(), which runs only after the local server has gone out
        // of scope.
        VokDownloadQueue::destroyInstance();
    }

    void secondRequestWaitsForThePresentSound()
    {
        QVERIFY(VokTest::writeFile(localSound("stille"), "local stille"));
        const VokKrecord first = krecord("Haus");
        speaker()->speakForMe(first, 3);
        speaker()->speakForMe(krecord("Baum"), 3);
        const VokKrecord third = krecord("Stille", Words);
        speaker()->speakForMe(third, 3);
        QCOMPARE(played().size(), 1);
        // There is room for one waiting request: "Stille" has taken the place of "Baum", which is
        // never played.
        QCOMPARE(speaker()->waitingCount(), 1);
        QElapsedTimer clock;
        clock.start();
        player()->finish();
        QCOMPARE(played().size(), 1);
        QTRY_COMPARE(played().size(), 2);
        // Between two krecords there is a pause of at least 380 ms, unlike between the words of
        // one sentence.
        QVERIFY2(clock.elapsed() >= 380, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(played().last(), QByteArray("local stille"));
        QCOMPARE(speaker()->currentId(), third._id);
    }

    void cancelStopsAndForgets()
    {
        // Before anything was spoken: nothing changes, no player is made.
        speaker()->cancelSpeakForMe();
        // The player is made only when something is to be played, so a cancel alone leaves the
        // list empty.
        QVERIFY(FakeSoundPlayer::made().isEmpty());

        speaker()->setWaitSpeakFinished(true);
        QSignalSpy finished(speaker(), &Speaker::speakFinished);
        speaker()->speakForMe(krecord("Satz", Sentences, "a;b;c"), 3);
        speaker()->cancelSpeakForMe();
        QCOMPARE(player()->state(), VokSoundPlayer::StoppedState);
        QVERIFY(speaker()->currentId().isEmpty());
        // A late error of the stopped sound plays nothing more.
        player()->fail();
        // Had the cancel kept the words "b" and "c", this error would have started "b", as in
        // brokenSoundCountsAsFinished(), and the count would be 2.
        QCOMPARE(played().size(), 1);
    }

    void slicesAreCheckedAgainstTheDataFile_data()
    {
        // Size stands for the data file's size.
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("len");
        QTest::addColumn<bool>("ok");
        // int(Size) makes a temporary. The stream operator takes a reference, and before C++17
        // passing Size itself would need a definition outside the class.
        QTest::newRow("the whole file") << 0 << int(Size) << true;
        QTest::newRow("the last byte") << int(Size) - 1 << 1 << true;
        // The length alone would fit; only position and length together, size + 1, run past the
        // end.
        QTest::newRow("one byte past the end") << 1 << int(Size) << false;
        QTest::newRow("a huge length") << 0 << 2147483647 << false;
        QTest::newRow("a negative position") << -1 << 4 << false;
        QTest::newRow("at the end") << int(Size) << 1 << false;
        QTest::newRow("nothing to cut") << 3 << 0 << false;
    }
    void slicesAreCheckedAgainstTheDataFile()
    {
        QFETCH(int, pos);
        QFETCH(int, len);
        QFETCH(bool, ok);
        const int size = int(QFileInfo(AppPref::instance()->dataDir() + "/packs/pack_kbase_10_voices.dat").size());
        QVERIFY(size > 20);
        // Keeps the distance from the end: for a file of 90 bytes, Size - 1 becomes 89 and Size
        // becomes 90. Small and negative positions stay as they are.
        if (pos >= Size - 1)
            pos = size + (pos - Size);
        if (len == Size)
            len = size;
        FakeSoundPlayer target;
        QCOMPARE(speaker()->playVoiceSlice(Words, pos, len, &target), ok);
        // A refused slice must not reach the player at all, not even as an empty source.
        QCOMPARE(target.sources.size(), ok ? 1 : 0);
        if (ok)
            QCOMPARE(target.sourceBytes.first().size(), len);
    }

    void temporaryNamesAreReusedAfterTwentySlices()
    {
        FakeSoundPlayer target;
        for (int i = 0; i < 21; ++i)
            QVERIFY(speaker()->playVoiceSlice(Words, 15, 3, &target));
        // The same slice is cut 21 times and still gets 20 different names, so the names follow a
        // running count and not the content.
        QCOMPARE(QSet<QString>(target.sources.begin(), target.sources.end()).size(), 20);
        // The 21st slice takes the first name again, so a source is good only until twenty more
        // slices have been cut.
        QCOMPARE(target.sources.at(20), target.sources.at(0));
    }

    void packInstalledLaterIsNotSeenBySameSpeaker()
    {
        // Offline, a missing sound is reported inside speakForMe(), so the errors can be counted
        // without waiting.
        m_host.offline = true;
        const VokKrecord k = krecord("Eins", 40);
        m_fixture->addKbase(40, 1, 1, 0, QString(), QStringLiteral("de"));
        VokTest::setKbaseVoicePack(*m_fixture, 40);
        QSignalSpy errors(speaker(), &Speaker::soundSourceError);
        speaker()->speakForMe(k, 3);
        QCOMPARE(errors.count(), 1);
        VokTest::makeVoicePack(*m_fixture, 40, {{"eins", sound("eins")}});
        speaker()->speakForMe(k, 3);
        // The pack is on disk by now, but this speaker holds on to what it found at its first look
        // and fails again.
        QCOMPARE(errors.count(), 2);
        // A new speaker looks again and finds the pack, so one has to be made before a newly
        // installed pack can be heard.
        Speaker::destroyInstance();
        speaker()->speakForMe(k, 3);
        QCOMPARE(played(), QList<QByteArray>{sound("eins")});
    }

    void autoReadIsStoredPerUser()
    {
        QSignalSpy changed(speaker(), &Speaker::autoReadChanged);
        speaker()->setAutoRead(false);
        // The default is the opposite of what is expected, here and below, so a value that was
        // never stored fails the check.
        QCOMPARE(AppPref::instance()->value(DataFixture::defaultUid() + "/autoread", true).toBool(), false);
        speaker()->setAutoRead(true);
        QCOMPARE(AppPref::instance()->value(DataFixture::defaultUid() + "/autoread", false).toBool(), true);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
    }
};

VOK_TEST_MAIN_CORE(TestSpeaker)
#include "tst_speaker.moc"
