/*
 * Asks the program's downloader and download queue for sounds and pictures and checks the files,
 * requests and signals that result. init() gives each case a fresh data folder, a clock set by
 * hand and an HTTP server on loopback, then points the settings to that server. A case puts files
 * under the server's root, makes its requests, and turns the event loop until the signals arrive.
 * The server answers on its own threads, so the request log and speech texts are shared under a
 * mutex and the overlap counters are atomic. cleanup() must take the singletons down before the
 * server they are connected to.
 */
#include <atomic>
#include <mutex>

#include <QSignalSpy>
#include <QUrlQuery>

#include <httplib.h>

#include "apppref.h"
#include "downloader.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "networkaccessmanager.h"
#include "speaker.h"
#include "standinfixture.h"
#include "standinserver.h"
#include "vokdatautils.h"
#include "vokdownloadqueue.h"
#include "vokkrecords.h"
#include "voksessioncontroller.h"
#include "voktest.h"

using VokTest::DataFixture;

// The media downloader and the download queue under it, against a loopback
// server: what is looked up on disk, what is fetched, in which order, and
// what every listener hears.
class TestDownloader : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // Moved on by hand, so that the cases about the ten-second window need no real waiting.
    std::unique_ptr<FakeClock> m_clock;
    // The folder the server hands files out from: sounds lie under voice/, pictures under image/.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<StandinServer> m_server;
    // Guards m_requests and m_speechTexts, which the server's threads append to while the test
    // thread reads them.
    std::mutex m_mutex;
    QStringList m_requests;
    QStringList m_speechTexts;
    std::atomic<int> m_inFlight{0};
    // The highest value m_inFlight has reached. Only the slow image route raises it, so a sound
    // running beside a picture does not show here.
    std::atomic<int> m_mostInFlight{0};
    const QString m_book = QStringLiteral("5b00000000000000000000b1");
    // In this kbase the sound's file name comes from the word itself: "Apfel" is looked for as
    // apfel.mp3. In RecordingKbase the cases name the file in the question's [[audio(...)]]
    // markup.
    static constexpr int Kbase = 10;
    static constexpr int RecordingKbase = 11;

    // Fetched anew at every use, because cleanup() destroys the singletons and a pointer kept from
    // one case would dangle in the next.
    Downloader* downloader() { return Downloader::instance(); }
    VokDownloadQueue* queue() { return VokDownloadQueue::instance(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }

    // Returns a copy made under the lock, so a caller can loop over it while the server goes on
    // logging.
    QStringList requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // Compares the end of the path, so a file counts the same whether it was asked for below
    // /voice/ or directly. The path carries no query, which is why speech requests can be counted
    // by "/test-tts".
    int requestCount(const QString& pathEnd)
    {
        int n = 0;
        for (const QString& path : requests())
            n += path.endsWith(pathEnd) ? 1 : 0;
        return n;
    }

    // A failed QVERIFY marks the case as failed but returns from this helper only; the calling
    // test runs on.
    void serveFile(const QString& relative, const QByteArray& content)
    {
        QVERIFY(VokTest::writeFile(m_root->path() + "/" + relative, content));
    }
    // Gives an empty array for a file that is missing as well as for one that is empty, so the
    // checks for absence use QFile::exists() instead.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The counter is static and goes on rising from case to case, and the other two ids are new on
    // each call, so reports can be matched to one record by its _id.
    VokKrecord krecord(const QString& question, int kbiid = Kbase, int qtype = 0)
    {
        static int n = 0;
        VokKrecord k;
        k.id = ++n;
        k._id = DataFixture::newId();
        k.ref_id = DataFixture::newId();
        k.kbiid = kbiid;
        k.bkid = m_book;
        k.question = question;
        k.answer = QStringLiteral("answer of ") + question;
        k.qtype = qtype;
        return k;
    }
    static QString picturePath(const VokKrecord& k, int n)
    {
        // The first arg() fills %1 and %2 together, the second fills the number, as the overload
        // for several strings takes no int. Picture 2 of a record becomes
        // /books/krs/<date>/<_id>_2.jpg, with the date taken from the _id.
        return QStringLiteral("/books/krs/%1/%2_%3.jpg").arg(vokutils::objectIdDate(k._id), k._id).arg(n);
    }
    // Where the picture is stored locally. Unlike the path on the server, this one has the book id
    // in front of krs.
    QString pictureTarget(const VokKrecord& k, int n)
    {
        return AppPref::instance()->booksPath()
               + QStringLiteral("/%1/krs/%2/%3_%4.jpg").arg(k.bkid, vokutils::objectIdDate(k._id), k._id).arg(n);
    }

    // The image server answers slowly and counts how many of its answers
    // overlap.
    void addSlowImageRoute()
    {
        // Copied into the handler by value, since the handler runs later on a server thread, after
        // this local is gone.
        const QString root = m_root->path();
        m_server->http().Get("/slow/(.*)", [this, root](const httplib::Request& request, httplib::Response& response) {
            const int now = ++m_inFlight;
            int most = m_mostInFlight;
            // Raises the maximum without losing a higher value set by another thread. When the
            // exchange fails, most is reloaded and the condition is tested again: with now = 2 and
            // most = 1 it stores 2, while a thread with now = 1 leaves that 2 alone.
            while (now > most && !m_mostInFlight.compare_exchange_weak(most, now)) {
            }
            // Keeps an answer open long enough for a second transfer, if one were started, to
            // overlap with it and be counted.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            QFile file(root + "/image/" + QString::fromStdString(request.matches[1]));
            if (file.open(QIODevice::ReadOnly))
                response.set_content(file.readAll().toStdString(), "image/jpeg");
            else
                response.status = 404;
            --m_inFlight;
        });
    }
    void addSpeechRoute()
    {
        // A speech service of the test's own, beside the stand-in's "/tts".
        m_server->http().Get("/test-tts", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The inner block releases the lock before the answer is built. An entry reads
                // language, bar, text, as in "de|Birne".
                std::lock_guard<std::mutex> lock(m_mutex);
                m_speechTexts << QString::fromStdString(request.get_param_value("tl")) + "|"
                                     + QString::fromStdString(request.get_param_value("q"));
            }
            // The text decides the outcome: "missing word" gets a 404, and "Birne" gets the body
            // "spoken Birne", which a case can look for in the stored file.
            if (request.get_param_value("q").find("missing") != std::string::npos)
                response.status = 404;
            else
                response.set_content("spoken " + request.get_param_value("q"), "audio/mpeg");
        });
    }

    // The content servers and the sync server at server (this test's own
    // by default).
    void writeServers(bool loadBalance, QString server = QString())
    {
        // Resolved here because a default argument cannot call a member function on this object.
        if (server.isEmpty())
            server = base();
        // Both server entries end in a slash and the media paths begin with one, so requests
        // arrive with a double slash, such as /voice//books/voices/10/voice/apfel.mp3. The last
        // key begins with the server name set below.
        const QByteArray servers = QStringLiteral("[loadbalance]\nvoice_servers_1=%1/voice/\nimage_servers_1=%1/slow/\n"
                                                  "kalvo-pelmo-loadbalance=%2\n")
                                       .arg(server, loadBalance ? "true" : "false")
                                       .toUtf8();
        QVERIFY(VokTest::writeFile(m_fixture->programDir() + "/servers.txt", servers));
        // Done after the file is written, so that the instance created by the next call starts
        // with the new server list in place.
        AppPref::destroyInstance();
        AppPref::instance()->setServerName(QStringLiteral("kalvo-pelmo"));
        AppPref::instance()->setServerDomain(server + "/");
    }
    void waitIdle()
    {
        // Turns the event loop while it waits, which the transfers need to make progress. On a
        // timeout only this helper returns, with the case already marked as failed.
        QTRY_VERIFY_WITH_TIMEOUT(!queue()->isBusy() && queue()->pendingCount() == 0, 10000);
        // Reports advance the waiting list through a zero-delay timer.
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        m_clock.reset(new FakeClock);
        m_fixture->addKbase(Kbase, 1, 1, 0, QString(), QStringLiteral("de"));
        m_fixture->addKbase(RecordingKbase, 2, 0, 0, QString(), QStringLiteral("de"));
        m_root.reset(new QTemporaryDir);
        m_server.reset(new StandinServer(m_root->path().toStdString()));
        m_requests.clear();
        m_speechTexts.clear();
        // m_inFlight needs no reset, since the handler takes back what it added whether or not it
        // found the file.
        m_mostInFlight = 0;
        // Runs on a server thread for requests that end in a 404 as well as for those answered
        // with a file, so failed lookups are counted too.
        m_server->http().set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests << QString::fromStdString(request.path);
        });
        // The routes and the logger are set before start(), while no server thread is reading them
        // yet.
        addSlowImageRoute();
        addSpeechRoute();
        // Port 0 asks for any free port. base() needs the real one, so the server list and the
        // speech address are written after this.
        QVERIFY(m_server->start(0));
        writeServers(true);
        AppPref::instance()->setValue(QStringLiteral("tts_url"), base() + "/test-tts");
    }
    void cleanup()
    {
        // The sessions and the manager go first, with their connections to
        // the server.
        VokSessionController::destroyInstance();
        Downloader::destroyInstance();
        VokDownloadQueue::destroyInstance();
        NetworkAccessManager::destroyInstance();
        // m_root is left alone until the next init() replaces it, so the served folder outlives
        // the server.
        m_server.reset();
        // Removed while the data fixture, which was created first and goes last, still exists.
        AppPref::instance()->remove(QStringLiteral("tts_url"));
        m_clock.reset();
        m_fixture.reset();
    }

    // The report comes from within the call itself: the count is compared at once, without turning
    // the event loop.
    void soundOnDiskIsReportedWithoutTransfer()
    {
        const VokKrecord k = krecord(QStringLiteral("Apfel"));
        QVERIFY(VokTest::writeFile(AppPref::instance()->packsDirs().first() + "/books/voices/10/voice/apfel.mp3",
                                   "local"));
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        downloader()->downLoadAudioFileForKrecord(k, false);
        QCOMPARE(finished.count(), 1);
        // The arguments are the record's _id, the picture number and whether the file is there. A
        // sound has no picture number and reports -1.
        QCOMPARE(finished.at(0), QVariantList({k._id, -1, true}));
        QCOMPARE(downloader()->runningCount(), 0);
        QVERIFY(!queue()->isBusy());
    }

    void soundIsFetchedIntoTheCache_data()
    {
        QTest::addColumn<bool>("loadBalance");
        QTest::addColumn<QString>("requestPath");
        QTest::newRow("from the voice server") << true << "/voice//books/voices/10/voice/apfel.mp3";
        QTest::newRow("from the sync server") << false << "/books/voices/10/voice/apfel.mp3";
    }
    void soundIsFetchedIntoTheCache()
    {
        QFETCH(bool, loadBalance);
        QFETCH(QString, requestPath);
        // Replaces the list init() wrote with load balancing on. It runs before the first call to
        // downloader() in this case.
        writeServers(loadBalance);
        serveFile("voice/books/voices/10/voice/apfel.mp3", "served sound");
        const VokKrecord k = krecord(QStringLiteral("Apfel"));
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        downloader()->downLoadAudioFileForKrecord(k, false);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0), QVariantList({k._id, -1, true}));
        QCOMPARE(requests(), QStringList{requestPath});
        QCOMPARE(readFile(AppPref::instance()->cachePath() + "/books/voices/10/voice/apfel.mp3"),
                 QByteArray("served sound"));
    }

    // The demo's stand-in keeps a recording of every word of the demo book
    // (spoken by its speech program when asked for) at the path the program
    // asks for; a word outside the book has none.
    void demoWordsHaveRecordedVoices()
    {
        StandinOptions options;
        // echo stands in for the speech program: what it prints is the sound.
        options.speechProgram = "echo";
        // A second server with its own content; the one from init() keeps running but is not asked
        // here.
        VokTest::StandinFixture standin(options);
        QVERIFY(standin.started());
        // As the demo asks: of the sync server, without load balancing.
        writeServers(false, standin.baseUrl().chopped(1));
        QVector<VokKrecord> words;
        // Ids are tried upwards from 1 until one has no record, so a gap would end the list early.
        // The size check below keeps a short or empty list from passing unnoticed.
        for (int id = 1;; ++id) {
            const VokKrecord k = VokKrecords::instance()->krecordById(DataFixture::demoBookId(), id);
            if (k.isEmpty())
                break;
            words << k;
        }
        QVERIFY(words.size() > 100);
        VokKrecord outside = words.first();
        outside._id = DataFixture::newId();
        outside.question = QStringLiteral("nonexistentword");

        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        QSignalSpy errors(downloader(), &Downloader::downLoadError);
        for (const VokKrecord& k : qAsConst(words))
            downloader()->downLoadAudioFileForKrecord(k, false);
        downloader()->downLoadAudioFileForKrecord(outside, false);
        // Counts finishes and errors together, so the wait ends when every word has been reported,
        // however it went. The comparison after it then allows one error, for the added word.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count() + errors.count(), words.size() + 1, 30000);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), outside._id);
        VokKrecords* krecords = VokKrecords::instance();
        for (const VokKrecord& k : qAsConst(words)) {
            QFile file(AppPref::instance()->cachePath() + krecords->voicePath(krecords->voiceName(k), k));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(k.question));
            // The stored sound is the argument list that echo printed, with its line end. A word
            // "apple" would give "-v en --stdout apple", which also proves that each file belongs
            // to its own word.
            QCOMPARE(file.readAll(), "-v en --stdout " + k.question.toUtf8() + "\n");
        }
    }

    void sameSoundIsFetchedOnceWithinTenSeconds_data()
    {
        QTest::addColumn<int>("secondsBetween");
        QTest::addColumn<int>("transfers");
        // The window includes its last second: 10 still counts as running, 11 does not.
        QTest::newRow("asked again after 9 s: one transfer") << 9 << 1;
        QTest::newRow("asked again after 10 s: one transfer") << 10 << 1;
        QTest::newRow("asked again after 11 s, unreported: a second transfer") << 11 << 2;
    }
    void sameSoundIsFetchedOnceWithinTenSeconds()
    {
        QFETCH(int, secondsBetween);
        QFETCH(int, transfers);
        serveFile("voice/books/voices/10/voice/apfel.mp3", "served sound");
        const VokKrecord k = krecord(QStringLiteral("Apfel"));
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        downloader()->downLoadAudioFileForKrecord(k, false);
        // Only the fake clock moves between the two asks. The event loop does not turn here, so
        // the first transfer has not been reported when the second ask comes.
        m_clock->advanceSecs(secondsBetween);
        downloader()->downLoadAudioFileForKrecord(k, false);
        waitIdle();
        QCOMPARE(requestCount("/apfel.mp3"), transfers);
        // The second report of the same URL has nobody left to tell.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(downloader()->runningCount(), 0);
    }

    void picturesRunOneAtATimeAndTheLatestAskGoesFirst()
    {
        serveFile("voice/books/voices/10/voice/apfel.mp3", "served sound");
        VokKrecord pictures = krecord(QStringLiteral("Bild"), Kbase, 1);
        // The label in brackets is dropped and the empty entry between the two commas is skipped,
        // which leaves pictures 1, 2 and 3.
        pictures.notes1 = QStringLiteral("1(front),,2,3");
        for (int n : {1, 2, 3})
            serveFile("image" + picturePath(pictures, n), "picture " + QByteArray::number(n));
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);

        // A running sound counts against the single transfer.
        downloader()->downLoadAudioFileForKrecord(krecord(QStringLiteral("Apfel")), false);
        downloader()->downLoadImageFilesForKrecord(pictures);
        QVector<int> order;
        for (const DownloadTask& task : downloader()->waitingTasks())
            order << task.index;
        QCOMPARE(order, QVector<int>({1, 2, 3}));
        // Picture 2 is already waiting. Asking again moves it to the front and adds no second
        // entry, so 1, 2, 3 becomes 2, 1, 3.
        downloader()->downLoadImageFileForKrecord(pictures.bkid, pictures._id, 2);
        order.clear();
        for (const DownloadTask& task : downloader()->waitingTasks())
            order << task.index;
        QCOMPARE(order, QVector<int>({2, 1, 3}));

        // Four reports: the sound and the three pictures.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 4, 10000);
        QStringList pictureRequests;
        for (const QString& path : requests()) {
            // "/slow/" has six characters, so /slow//books/krs/... is cut to /books/krs/..., the
            // form picturePath() returns.
            if (path.startsWith("/slow/"))
                pictureRequests << path.mid(6);
        }
        QCOMPARE(pictureRequests, QStringList({picturePath(pictures, 2), picturePath(pictures, 1),
                                               picturePath(pictures, 3)}));
        // Only meaningful because the route holds each answer open; two pictures fetched side by
        // side would have raised this to 2.
        QCOMPARE(m_mostInFlight.load(), 1);
        for (int n : {1, 2, 3})
            QCOMPARE(readFile(pictureTarget(pictures, n)), "picture " + QByteArray::number(n));
    }

    void pictureFoundMeanwhileIsReportedAndTheNextStarts()
    {
        serveFile("voice/books/voices/10/voice/apfel.mp3", "served sound");
        VokKrecord pictures = krecord(QStringLiteral("Bild"), Kbase, 1);
        pictures.notes1 = QStringLiteral("1,2");
        // Picture 1 is deliberately not served: a request for it would fail, so its good report
        // can only come from the file on disk.
        serveFile("image" + picturePath(pictures, 2), "picture 2");
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        downloader()->downLoadAudioFileForKrecord(krecord(QStringLiteral("Apfel")), false);
        downloader()->downLoadImageFilesForKrecord(pictures);
        // Both pictures wait because the sound holds the single transfer. That leaves time to put
        // picture 1 in place before its turn.
        QCOMPARE(downloader()->waitingTasks().size(), 2);
        QVERIFY(VokTest::writeFile(pictureTarget(pictures, 1), "arrived meanwhile"));

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 10000);
        // Report 0 is the sound's, so the pictures begin at 1.
        QCOMPARE(finished.at(1), QVariantList({pictures._id, 1, true}));
        QCOMPARE(finished.at(2), QVariantList({pictures._id, 2, true}));
        QCOMPARE(requestCount(picturePath(pictures, 1)), 0);
        QCOMPARE(requestCount(picturePath(pictures, 2)), 1);
    }

    void clearedWaitingListStopsAfterTheRunningTransfer()
    {
        VokKrecord pictures = krecord(QStringLiteral("Bild"), Kbase, 1);
        pictures.notes1 = QStringLiteral("1,2,3");
        for (int n : {1, 2, 3})
            serveFile("image" + picturePath(pictures, n), "picture");
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        // Nothing else is running, so picture 1 starts within this call and 2 and 3 wait. Clearing
        // the list drops those two and leaves the running one to finish and report.
        downloader()->downLoadImageFilesForKrecord(pictures);
        QCOMPARE(downloader()->runningCount(), 1);
        downloader()->clearWaiting();
        waitIdle();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0), QVariantList({pictures._id, 1, true}));
        QCOMPARE(requestCount(".jpg"), 1);
    }

    // A file the server answered "not found" for is reported at once for the
    // rest of the run, as the transfer reported it, without asking again;
    // a new server is asked again.
    void missingFileIsNotAskedForAgain_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pathEnd");
        QTest::newRow("voice file") << 0 << "/birne.mp3";
        QTest::newRow("speech") << 1 << "/test-tts";
        QTest::newRow("picture") << 2 << "_1.jpg";
    }
    void missingFileIsNotAskedForAgain()
    {
        QFETCH(int, kind);
        QFETCH(QString, pathEnd);
        // Each kind needs its own way to fail: the speech route refuses texts with "missing" in
        // them, while no file for Birne or its picture is ever put under the root.
        VokKrecord k = krecord(kind == 1 ? QStringLiteral("missing word") : QStringLiteral("Birne"), Kbase,
                               kind == 2 ? 1 : 0);
        k.notes1 = QStringLiteral("1");
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        QSignalSpy errors(downloader(), &Downloader::downLoadError);
        auto ask = [&] {
            if (kind == 2)
                downloader()->downLoadImageFileForKrecord(k.bkid, k._id, 1);
            else
                downloader()->downLoadAudioFileForKrecord(k, kind == 1);
        };
        // Speech reports a failure as a finish without the file; the others
        // as an error.
        auto reports = [&] { return kind == 1 ? finished.count() : errors.count(); };

        ask();
        QTRY_COMPARE(reports(), 1);
        waitIdle();
        QCOMPARE(requestCount(pathEnd), 1);
        // Later asks, past the ten seconds in which a running transfer is
        // not asked for again, are answered at once.
        for (int again = 2; again <= 4; ++again) {
            m_clock->advanceSecs(11);
            ask();
            // Compared without waiting, since an answer from memory has to arrive before ask()
            // returns.
            QCOMPARE(reports(), again);
        }
        waitIdle();
        QCOMPARE(requestCount(pathEnd), 1);
        if (kind == 1)
            QCOMPARE(finished.last(), QVariantList({k._id, -1, false}));
        else
            QVERIFY(finished.isEmpty());

        // Another server (and back) may have the file.
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:9/"));
        // The domain ends where it began, so it is the change itself that makes the downloader
        // forget what was missing. The fifth report then comes from a second real request.
        AppPref::instance()->setServerDomain(base() + "/");
        m_clock->advanceSecs(11);
        ask();
        QTRY_COMPARE(reports(), 5);
        waitIdle();
        QCOMPARE(requestCount(pathEnd), 2);
    }

    void failuresAreReportedByKind()
    {
        const VokKrecord voiceMissing = krecord(QStringLiteral("Birne"));
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        QSignalSpy errors(downloader(), &Downloader::downLoadError);

        // A voice file the server does not have: an error, so the speaker
        // can ask for speech; nothing is written.
        downloader()->downLoadAudioFileForKrecord(voiceMissing, false);
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), voiceMissing._id);
        QVERIFY(finished.isEmpty());
        QVERIFY(!QFile::exists(AppPref::instance()->cachePath() + "/books/voices/10/voice/birne.mp3"));

        // Speech that fails: finished with false, no error.
        const VokKrecord speechMissing = krecord(QStringLiteral("missing word"));
        downloader()->downLoadAudioFileForKrecord(speechMissing, true);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0), QVariantList({speechMissing._id, -1, false}));
        QCOMPARE(errors.count(), 1);

        // Speech that works lands where the voice file would.
        const VokKrecord spoken = krecord(QStringLiteral("Birne"));
        downloader()->downLoadAudioFileForKrecord(spoken, true);
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1), QVariantList({spoken._id, -1, true}));
        QCOMPARE(readFile(AppPref::instance()->cachePath() + "/books/voices/10/voice/birne.mp3"),
                 QByteArray("spoken Birne"));
        // Locked because the list belongs to the server's threads as well. The language in front
        // of each text is the one init() gave the kbase.
        std::lock_guard<std::mutex> lock(m_mutex);
        QCOMPARE(m_speechTexts, QStringList({"de|missing word", "de|Birne"}));
    }

    void noSpeechServiceMeansNoSpeech()
    {
        // With an empty address the request ends inside the call, as finished without a file, and
        // the queue is not touched.
        AppPref::instance()->setValue(QStringLiteral("tts_url"), QString());
        const VokKrecord k = krecord(QStringLiteral("Birne"));
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        downloader()->downLoadAudioFileForKrecord(k, true);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0), QVariantList({k._id, -1, false}));
        QVERIFY(!queue()->isBusy());
    }

    void namesFromContentStayInTheirFolders_data()
    {
        QTest::addColumn<QString>("bookId");
        QTest::addColumn<QString>("question");
        QTest::newRow("picture of a book id with ../") << "../../../x" << "Bild";
        QTest::newRow("recording named ../ in its markup") << m_book << "[[audio(../../x.mp3)]]";
        QTest::newRow("recording of a book id with ../") << "../.." << "[[audio(x.mp3)]]";
        // The NUL is put in as a QChar, so the name stays one string of full length with the NUL
        // between a and b.
        QTest::newRow("recording named with a NUL") << m_book << QStringLiteral("[[audio(a%1b.mp3)]]").arg(QChar(0));
    }
    void namesFromContentStayInTheirFolders()
    {
        QFETCH(QString, bookId);
        QFETCH(QString, question);
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        QSignalSpy errors(downloader(), &Downloader::downLoadError);
        // The question doubles as the switch between the two kinds: the picture row reports an
        // error, the recording rows a finish with false.
        if (question == QLatin1String("Bild")) {
            VokKrecord k = krecord(question, Kbase, 1);
            k.bkid = bookId;
            k.notes1 = QStringLiteral("1");
            downloader()->downLoadImageFilesForKrecord(k);
            QCOMPARE(errors.count(), 1);
        } else {
            VokKrecord k = krecord(question, RecordingKbase);
            k.bkid = bookId;
            downloader()->downLoadAudioFileForKrecord(k, false);
            // The same name is tried as speech too, since that would be stored under the name of
            // the voice file.
            downloader()->downLoadAudioFileForKrecord(k, true);
            QCOMPARE(finished.count(), 2);
            QCOMPARE(finished.at(0).at(2).toBool(), false);
            QCOMPARE(finished.at(1).at(2).toBool(), false);
        }
        QVERIFY(!queue()->isBusy());
        QCOMPARE(downloader()->runningCount(), 0);
        // The names are refused before any request: no transfer runs and the server has logged
        // nothing.
        QVERIFY(requests().isEmpty());
        QVERIFY(!QFile::exists(QDir::cleanPath(AppPref::instance()->booksPath() + "/../x")));
    }

    void reportsOfOtherTransfersAreIgnored()
    {
        // Creating the spies also creates the downloader, so it exists when the queue's signals
        // are emitted below.
        QSignalSpy finished(downloader(), &Downloader::downLoadFininshed);
        QSignalSpy errors(downloader(), &Downloader::downLoadError);
        emit queue()->downloadFileSucceed(base() + "/voice/other.mp3");
        emit queue()->downloadFileFailed(base() + "/tts?q=other");
        QVERIFY(finished.isEmpty());
        QVERIFY(errors.isEmpty());
    }

    void queueTakesOneFileAtATimeAndStoresOnlyRealBodies()
    {
        serveFile("voice/books/one.mp3", "one");
        serveFile("voice/books/empty.mp3", "");
        const QString folder = AppPref::instance()->cachePath() + "/queue";
        QSignalSpy succeeded(queue(), &VokDownloadQueue::downloadFileSucceed);
        QSignalSpy failed(queue(), &VokDownloadQueue::downloadFileFailed);
        // Asked for by path alone, so the queue has to pick the server. The report still carries
        // the address exactly as it was asked for, not the full one.
        QVERIFY(queue()->downloadFile("/books/one.mp3", folder + "/one.mp3"));
        QVERIFY(queue()->downloadFile(base() + "/voice/books/absent.mp3", folder + "/absent.mp3"));
        QVERIFY(queue()->downloadFile(base() + "/voice/books/empty.mp3", folder + "/empty.mp3"));
        QVERIFY(queue()->downloadFile("http://127.0.0.1:1/refused.mp3", folder + "/refused.mp3"));
        // No event has been handled yet, so all four are still counted as pending.
        QCOMPARE(queue()->pendingCount(), 4);
        waitIdle();
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(succeeded.at(0).at(0).toString(), QStringLiteral("/books/one.mp3"));
        // Three different failures: a 404, an answer with an empty body, and a connection that is
        // refused. None of them may leave a file behind or stop the files after it.
        QCOMPARE(failed.count(), 3);
        QCOMPARE(failed.at(0).at(0).toString(), base() + "/voice/books/absent.mp3");
        QCOMPARE(readFile(folder + "/one.mp3"), QByteArray("one"));
        for (const char* name : {"/absent.mp3", "/empty.mp3", "/refused.mp3"})
            QVERIFY2(!QFile::exists(folder + name), name);
    }

    // A word without a sound is looked for, and its folder is found
    // missing; a sound that comes later is found all the same, whether the
    // queue brings its folder or it lands beside sounds already there.
    void soundArrivingLaterIsFound_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("stored by the download queue") << false;
        QTest::newRow("put beside the kbase's other sounds") << true;
    }
    void soundArrivingLaterIsFound()
    {
        QFETCH(bool, folderThere);
        const QString relative = QStringLiteral("/books/voices/10/voice/birne.mp3");
        const QString target = AppPref::instance()->cachePath() + relative;
        if (folderThere)
            QVERIFY(VokTest::writeFile(AppPref::instance()->cachePath() + "/books/voices/10/voice/kiwi.mp3", "kiwi"));
        const VokKrecord k = krecord(QStringLiteral("Birne"));
        // Looks twice, so that the second look can meet whatever the first one remembered about
        // the missing file or folder.
        for (int look = 0; look < 2; ++look)
            QVERIFY(Speaker::instance()->localVoiceFile(k).isEmpty());
        if (folderThere) {
            QVERIFY(VokTest::writeFile(target, "by hand"));
        } else {
            serveFile("voice" + relative, "served");
            // The target's folder does not exist in this row; storing the file has to create it,
            // and the lookup afterwards has to notice.
            QVERIFY(queue()->downloadFile(relative, target));
            waitIdle();
        }
        QCOMPARE(Speaker::instance()->localVoiceFile(k), target);
    }

    void accountControllerForwardsTheQueue()
    {
        serveFile("voice/books/two.mp3", "two");
        VokSessionController* controller = VokSessionController::instance();
        QSignalSpy succeeded(controller, &VokSessionController::downloadFileSucceed);
        QSignalSpy failed(controller, &VokSessionController::downloadFileFailed);
        const QString folder = AppPref::instance()->cachePath() + "/controller";
        // Asks through the controller, while waitIdle() watches the queue singleton, which is
        // where the work is done.
        QVERIFY(controller->downloadFile(base() + "/voice/books/two.mp3", folder + "/two.mp3"));
        QVERIFY(controller->downloadFile(base() + "/voice/books/none.mp3", folder + "/none.mp3"));
        waitIdle();
        QCOMPARE(succeeded.count(), 1);
        // The forwarded signals carry the address unchanged, so a listener can match a report to
        // its own request.
        QCOMPARE(succeeded.at(0).at(0).toString(), base() + "/voice/books/two.mp3");
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), base() + "/voice/books/none.mp3");
        QCOMPARE(readFile(folder + "/two.mp3"), QByteArray("two"));
    }
};

// The include below is needed because a class with Q_OBJECT is declared in this source file, so
// its generated code must be compiled together with it.
VOK_TEST_MAIN_CORE(TestDownloader)
#include "tst_downloader.moc"
