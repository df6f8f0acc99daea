#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QSslSocket>

#include <httplib.h>

#include "apppref.h"
#include "fixturedata.h"
#include "standinfixture.h"
#include "voklowdelaysockets.h"
#include "voknetcheckerthread.h"
#include "voksession.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

// The HTTP session layer against the in-process stand-in server: resumed
// ranges and how a server's answer to them is written, the ending signal of
// every kind of reply, redirects by policy, the idle limit, HTTP
// authentication from the store and from the receiver, TLS, the form body
// on the wire and the server probe.
class TestVokSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<StandinFixture> m_standin;
    std::mutex m_mutex;
    QList<QPair<QString, QString>> m_requests; // path and Range header
    QByteArray m_lastBody;
    QByteArray m_lastAgent;
    const QByteArray m_content = makeContent(2000);

    static QByteArray makeContent(int size)
    {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>('a' + (i * 7) % 26);
        return bytes;
    }
    QString url(const QString& path) const { return m_standin->baseUrl() + path.mid(1); }
    QString temp(const QString& relative) const { return AppPref::instance()->tempDir() + "/" + relative; }
    QList<QPair<QString, QString>> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The session's one ending signal: {succeeded, status}. The wait is
    // for a loaded machine; the limit under test is what ends the request.
    static QPair<bool, int> ending(QSignalSpy& succeeded, QSignalSpy& failed)
    {
        if (!QTest::qWaitFor([&] { return succeeded.count() + failed.count() > 0; }, 60000))
            return {false, -999};
        QTest::qWait(20);
        if (succeeded.count() + failed.count() != 1)
            return {false, -998};
        return succeeded.count() ? qMakePair(true, succeeded.at(0).at(0).toInt())
                                 : qMakePair(false, failed.at(0).at(0).toInt());
    }
    QPair<bool, int> run(VokSession& session, const std::function<bool()>& start)
    {
        QSignalSpy succeeded(&session, &VokSession::getSucceed);
        QSignalSpy failed(&session, &VokSession::getFailed);
        if (!start())
            return {false, -997};
        return ending(succeeded, failed);
    }
    // This process's connected sockets to a local port: the test's client
    // ends (the server's ends are connected to other ports).
    static QVector<int> socketsTo(quint16 port)
    {
        QVector<int> fds;
        QDir folder(QStringLiteral("/proc/self/fd"));
        for (const QString& name : folder.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            const int fd = name.toInt();
            sockaddr_in peer{};
            socklen_t length = sizeof(peer);
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET
                && ntohs(peer.sin_port) == port)
                fds << fd;
        }
        return fds;
    }
    // The other copy's start: its own requests, one session after another,
    // beside the first copy's spool in the folder they share.
    void actAsAnotherCopy(const QString& folder)
    {
        const QString shared = QFileInfo(folder).path();
        qputenv("TMPDIR", QFile::encodeName(QFileInfo(shared).path()));
        QCOMPARE(QFileInfo(AppPref::instance()->tempDir()).path(), shared);
        std::vector<std::unique_ptr<VokSession>> sessions;
        for (int i = 0; i < 64; ++i) {
            sessions.push_back(std::make_unique<VokSession>());
            VokSession& session = *sessions.back();
            QCOMPARE(
                run(session, [&] { return session.post(QStringLiteral("echo"), "the other copy's reply", false); }),
                qMakePair(true, 200));
        }
    }
    void writeServers(const QString& staticServer)
    {
        const QByteArray servers = "[loadbalance]\nstatic_servers_1=" + staticServer.toUtf8() + "\n";
        QVERIFY(VokTest::writeFile(m_fixture->programDir() + "/servers.txt", servers));
        const QString domain = AppPref::instance()->serverDomain();
        AppPref::destroyInstance();
        AppPref::instance()->setServerDomain(domain);
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture(QString(), false));
        m_root.reset(new QTemporaryDir);
        QVERIFY(VokTest::writeFile(m_root->path() + "/books/file.bin", m_content));
        QVERIFY(VokTest::writeFile(m_root->path() + "/books/other.bin", "other file"));
        StandinOptions options;
        options.root = m_root->path().toStdString();
        m_standin.reset(new StandinFixture(options));
        QVERIFY(m_standin->started());
        m_requests.clear();
        m_standin->server().http().set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests << qMakePair(QString::fromStdString(request.path),
                                    QString::fromStdString(request.get_header_value("Range")));
            m_lastBody = QByteArray::fromStdString(request.body);
            m_lastAgent = QByteArray::fromStdString(request.get_header_value("User-Agent"));
        });
        // Answers a range with a 206 that starts at 0, whatever was asked.
        m_standin->server().http().Get("/wrong-range", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.has_header("Range")) {
                // Chunked, so the server library leaves the range alone.
                response.status = 206;
                response.set_header("Content-Range", "bytes 0-99/2000");
                const std::string part = m_content.left(100).toStdString();
                response.set_chunked_content_provider("application/octet-stream",
                                                      [part](size_t offset, httplib::DataSink& sink) {
                                                          if (offset == 0)
                                                              sink.write(part.data(), part.size());
                                                          else
                                                              sink.done();
                                                          return true;
                                                      });
            } else {
                response.set_content(m_content.toStdString(), "application/octet-stream");
            }
        });
        m_standin->server().http().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.body, "text/plain");
        });
        // A compressed text reply of an announced length, cut after half of
        // it, or the same whole.
        const auto compressed = [this](bool cut) {
            return [this, cut](const httplib::Request& request, httplib::Response& response) {
                // Packed when the client takes it so; qCompress writes the
                // length first, "deflate" is the bare stream.
                const bool pack = request.get_header_value("Accept-Encoding").find("deflate") != std::string::npos;
                const QByteArray plain = makeContent(200000);
                const auto wire = std::make_shared<std::string>((pack ? qCompress(plain).mid(4) : plain).toStdString());
                const size_t total = wire->size();
                if (pack)
                    response.set_header("Content-Encoding", "deflate");
                response.set_content_provider(
                    total, "text/plain", [wire, cut, total](size_t offset, size_t length, httplib::DataSink& sink) {
                        if (cut && offset >= total / 2)
                            return false;
                        const size_t end = cut ? total / 2 : total;
                        sink.write(wire->data() + offset, std::min(length, end - offset));
                        return true;
                    });
            };
        };
        m_standin->server().http().Get("/compressed-whole", compressed(false));
        m_standin->server().http().Get("/compressed-cut", compressed(true));
        // A little data after 400 ms, then nothing for five seconds.
        StandinServer* server = &m_standin->server();
        m_standin->server().http().Get("/stall-after-data", [server](const httplib::Request&,
                                                                     httplib::Response& response) {
            const auto provider = [server](size_t, httplib::DataSink& sink) {
                server->pause(400);
                sink.write("first part", 10);
                server->pause(5000);
                sink.done();
                return true;
            };
            response.set_chunked_content_provider("application/octet-stream", provider);
        });
    }
    void cleanup()
    {
        VokSession::setDefaultIdleLimit(VokSession::DefaultIdleLimitMs);
        VokSession::setDefaultPace(VokTransferLimits::MinimumBytesPerSecond, VokTransferLimits::DefaultPaceWindowMs);
        VokNetCheckerThread::destroyInstance();
        m_standin.reset();
        m_root.reset();
        m_fixture.reset();
    }

    void resumedDownloadsAskForTheRestAndWriteItRight_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("onDisk");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("range");
        QTest::newRow("1000 bytes on disk: from byte 999") << "/books/file.bin" << 1000 << false << "" << "bytes=999-";
        QTest::newRow("an empty file: no range") << "/books/file.bin" << 0 << false << "" << "";
        QTest::newRow("no file: no range") << "/books/file.bin" << -1 << false << "" << "";
        QTest::newRow("restart: no range") << "/books/file.bin" << 1000 << true << "" << "";
        QTest::newRow("server ignoring the range: written from 0")
            << "/books/file.bin" << 1000 << false << "norange" << "bytes=999-";
        QTest::newRow("206 from another byte: restarted") << "/wrong-range" << 1000 << false << "" << "bytes=999-";
    }
    void resumedDownloadsAskForTheRestAndWriteItRight()
    {
        QFETCH(QString, path);
        QFETCH(int, onDisk);
        QFETCH(bool, restart);
        QFETCH(QString, fault);
        QFETCH(QString, range);
        QFile::remove(temp("dl/file.bin"));
        if (onDisk >= 0)
            QVERIFY(VokTest::writeFile(temp("dl/file.bin"), m_content.left(onDisk)));
        if (!fault.isEmpty())
            QVERIFY(m_standin->setSwitch(path, fault));
        VokSession session;
        QCOMPARE(run(session, [&] { return session.download(url(path), "dl/file.bin", restart); }),
                 qMakePair(true, 200 + (range.isEmpty() || !fault.isEmpty() || path == "/wrong-range" ? 0 : 6)));
        QCOMPARE(requests().first().second, range);
        QCOMPARE(readFile(temp("dl/file.bin")), m_content);
        QCOMPARE(session.filePath(), QDir::cleanPath(temp("dl/file.bin")));
        QVERIFY(session.replyComplete());
    }

    // What the server answered (the e-mail, every learned row, a pack zip)
    // is written for this user alone, in a folder only this user enters.
    void repliesAreTheUsersAlone()
    {
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        VokSession session;
        QCOMPARE(run(session, [&] { return session.post(QStringLiteral("echo"), "email=a%40b", false); }),
                 qMakePair(true, 200));
        QCOMPARE(QFile::permissions(session.filePath()) & (ownerOnly | others), ownerOnly);
        QCOMPARE(run(session, [&] { return session.download(url("/books/file.bin"), "dl/pack.zip", false); }),
                 qMakePair(true, 200));
        QCOMPARE(QFile::permissions(session.filePath()) & (ownerOnly | others), ownerOnly);
        const QString spool = AppPref::instance()->tempDir();
        QCOMPARE(QFile::permissions(spool) & (ownerOnly | others | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 ownerOnly);
    }

    // A second copy of the program that the single-instance check lets run
    // (another runtime folder, the same user) spools in the same folder: its
    // requests must neither empty nor overwrite this program's replies
    // before they are read. The test runs itself as that other program.
    void aReplyStaysThisProgramsWhileAnotherCopyRuns()
    {
        const QString neighbourOf = qEnvironmentVariable("VOK_SPOOL_NEIGHBOUR_OF");
        if (!neighbourOf.isEmpty()) {
            actAsAnotherCopy(neighbourOf);
            return;
        }
        const QString folder = AppPref::instance()->tempDir();
        VokSession session;
        QCOMPARE(run(session, [&] { return session.post(QStringLiteral("echo"), "this program's reply", false); }),
                 qMakePair(true, 200));
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VOK_SPOOL_NEIGHBOUR_OF", folder);
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::MergedChannels);
        other.start(QCoreApplication::applicationFilePath(), {"aReplyStaysThisProgramsWhileAnotherCopyRuns"});
        QVERIFY(other.waitForFinished(60000));
        QVERIFY2(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0, other.readAll().constData());
        QCOMPARE(session.data(), QByteArray("this program's reply"));
    }

    void namedTargetsStayInTheTemporaryFolder()
    {
        VokSession session;
        QVERIFY(!session.download(url("/books/file.bin"), "../outside.bin", true));
        QVERIFY(!session.download(url("/books/file.bin"), "dl/../../outside.bin", true));
        QVERIFY(!session.isBusy());
        // An absolute name is taken below the folder too.
        QCOMPARE(run(session, [&] { return session.download(url("/books/file.bin"), "/abs/file.bin", true); }),
                 qMakePair(true, 200));
        QCOMPARE(session.filePath(), QDir::cleanPath(temp("abs/file.bin")));
    }

    void everyReplyEndsInOneSignal_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<int>("status");
        QTest::newRow("200") << "" << true << 200;
        QTest::newRow("404 counts as answered") << "404" << true << 404;
        // A failure says whether the server answered with an error status
        // or no answer came at all.
        QTest::newRow("500") << "500" << false << 500;
        QTest::newRow("cut short after a 200") << "truncate" << false << 0;
        QTest::newRow("refused") << "refused" << false << 0;
    }
    void everyReplyEndsInOneSignal()
    {
        QFETCH(QString, fault);
        QFETCH(bool, succeeded);
        QFETCH(int, status);
        if (!fault.isEmpty() && fault != "refused")
            QVERIFY(m_standin->setSwitch("/books/file.bin", fault));
        const QString address = fault == "refused" ? QStringLiteral("http://127.0.0.1:1/books/file.bin")
                                                   : url("/books/file.bin");
        VokSession session;
        QCOMPARE(run(session, [&] { return session.get(address, "dl/reply.bin", true); }), qMakePair(succeeded, status));
        QCOMPARE(session.state(), int(VokSession::Handled));
        // A whole body is on disk after a success; after a failure the file
        // holds at most the part that arrived, kept for a resume, and never
        // an error page.
        if (status == 200)
            QCOMPARE(readFile(temp("dl/reply.bin")), m_content);
        else
            QVERIFY(m_content.startsWith(readFile(temp("dl/reply.bin"))));
        if (status == 404)
            QVERIFY(session.data().isEmpty());
    }

    // A server that packs its replies when the client lets it: a reply
    // unpacked on the way in loses its announced length, so a connection
    // closed part-way would pass for the whole body. A reply cut short is a
    // transfer that failed, never a shorter body handed on as whole.
    void aCompressedReplyCutShortFails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("whole") << "/compressed-whole" << true;
        QTest::newRow("cut short") << "/compressed-cut" << false;
    }
    void aCompressedReplyCutShortFails()
    {
        QFETCH(QString, path);
        QFETCH(bool, succeeded);
        VokSession session;
        QCOMPARE(run(session, [&] { return session.get(url(path)); }), qMakePair(succeeded, succeeded ? 200 : 0));
        QCOMPARE(session.replyComplete(), succeeded);
        if (succeeded) {
            QCOMPARE(session.data(), makeContent(200000));
        } else {
            QVERIFY(session.data().isEmpty());
            QVERIFY(!session.failureReason().isEmpty());
        }
    }

    void busySessionRefusesAndAbortIsSilent()
    {
        QVERIFY(m_standin->setSwitch("/books/file.bin", "slow:100"));
        VokSession session;
        QSignalSpy succeeded(&session, &VokSession::getSucceed);
        QSignalSpy failed(&session, &VokSession::getFailed);
        QVERIFY(session.download(url("/books/file.bin"), "dl/partial.bin", true));
        QVERIFY(!session.get(url("/books/other.bin")));
        QVERIFY(!session.post(QStringLiteral("echo"), "x", false));
        QTRY_VERIFY(QFileInfo(temp("dl/partial.bin")).size() > 0);
        QVERIFY(session.abort());
        QVERIFY(!session.abort());
        QTest::qWait(300);
        QVERIFY(succeeded.isEmpty());
        QVERIFY(failed.isEmpty());
        const qint64 kept = QFileInfo(temp("dl/partial.bin")).size();
        QVERIFY(kept > 0 && kept < m_content.size());
        QCOMPARE(readFile(temp("dl/partial.bin")), m_content.left(kept));
        // The session takes the next request.
        QCOMPARE(run(session, [&] { return session.get(url("/books/other.bin")); }), qMakePair(true, 200));
        QCOMPARE(session.data(), QByteArray("other file"));
    }

    void idleTransfersAreCut()
    {
        QVERIFY(m_standin->setSwitch("/books/file.bin", "stall:5000"));
        VokSession::setDefaultIdleLimit(200);
        VokSession session;
        QCOMPARE(session.idleLimit(), 200);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(session, [&] { return session.download(url("/books/file.bin"), "dl/stalled.bin", true); }),
                 qMakePair(false, 0));
        // Cut by the idle limit, not by the stalled server.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(session.failureReason().startsWith(QLatin1String("no data")), qPrintable(session.failureReason()));
        // What arrived before the stall is kept for a resume.
        QVERIFY(m_content.startsWith(readFile(temp("dl/stalled.bin"))));
    }

    // The idle limit counts from the last data, not from a fixed tick: a
    // transfer that went quiet is cut once the limit has passed since then.
    void idleLimitCountsFromTheLastData()
    {
        VokSession::setDefaultIdleLimit(1000);
        VokSession session;
        QSignalSpy failed(&session, &VokSession::getFailed);
        QElapsedTimer clock;
        clock.start();
        qint64 lastGrowth = -1;
        qint64 size = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            const qint64 now = QFileInfo(temp("dl/quiet.bin")).size();
            if (now != size) {
                size = now;
                lastGrowth = clock.elapsed();
            }
        });
        watch.start(5);
        QVERIFY(session.get(url("/stall-after-data"), "dl/quiet.bin", true));
        QVERIFY(QTest::qWaitFor([&] { return failed.count() > 0; }, 5000));
        const qint64 cutAt = clock.elapsed();
        QCOMPARE(failed.first().first().toInt(), 0);
        QVERIFY2(lastGrowth > 0, "some data arrived first");
        // A repeating tick of the limit's length would cut only at its
        // second tick, 1600 ms after the data.
        QVERIFY2(cutAt - lastGrowth >= 950 && cutAt - lastGrowth < 1400,
                 qPrintable(QStringLiteral("cut %1 ms after the last data").arg(cutAt - lastGrowth)));
        QVERIFY(session.failureReason().contains(QLatin1String("no data")));
    }

    // Time is judged by pace, never in all. A reply that keeps the pace
    // finishes however long it takes (here several windows, where a fixed
    // ceiling of a window would have cut it at the same point on every
    // try); one that trickles a byte now and then, with a length or
    // without, never trips the idle limit and falls below the pace at the
    // end of a window. The pace is scaled down: a kibibyte a second over a
    // second.
    void aTransferIsJudgedByItsPace_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("finishes");
        // 512 bytes every 10 ms: some 50 KB a second, for about three
        // seconds.
        QTest::newRow("steady, longer than a window") << "slow:10" << true;
        QTest::newRow("trickling, no length") << "trickle:50" << false;
        QTest::newRow("trickling, a length it will never reach") << "lie:50:200000" << false;
    }
    void aTransferIsJudgedByItsPace()
    {
        QFETCH(QString, fault);
        QFETCH(bool, finishes);
        const QByteArray large = makeContent(160 * 1024);
        QVERIFY(VokTest::writeFile(m_root->path() + "/books/large.bin", large));
        QVERIFY(m_standin->setSwitch("/books/large.bin", fault));
        const int window = 1000;
        VokSession::setDefaultIdleLimit(60000);
        VokSession::setDefaultPace(1024, window);
        VokSession session;
        QCOMPARE(session.paceWindow(), window);
        QElapsedTimer clock;
        clock.start();
        const QPair<bool, int> ended =
            run(session, [&] { return session.get(url("/books/large.bin"), "dl/paced.bin", true); });
        qInfo("%s ended after %lld ms", qPrintable(fault), clock.elapsed());
        if (finishes) {
            QCOMPARE(ended, qMakePair(true, 200));
            QCOMPARE(readFile(temp("dl/paced.bin")), large);
            QVERIFY2(clock.elapsed() > 2 * window, "the transfer outlived a window or two");
            return;
        }
        QCOMPARE(ended, qMakePair(false, 0));
        // Never before a whole window was judged.
        QVERIFY2(clock.elapsed() >= window, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(session.failureReason().startsWith(QLatin1String("the transfer moved only")),
                 qPrintable(session.failureReason()));
        QVERIFY(!session.isBusy());
    }

    // A body going up moves the transfer as a reply coming down does: a
    // large upload on a slow line, longer than the idle limit, finishes.
    // The server reads it at some 4 MB a second through a small buffer, so
    // that the client can send only as fast as it reads.
    void aSteadyUploadOutlivesTheIdleLimit()
    {
        StandinOptions options;
        options.root = m_root->path().toStdString();
        options.receiveBufferBytes = 64 * 1024;
        StandinFixture slow(options);
        QVERIFY(slow.started());
        StandinServer* server = &slow.server();
        slow.server().http().Post("/slow-reader", [server](const httplib::Request&, httplib::Response& response,
                                                           const httplib::ContentReader& content) {
            size_t bytes = 0;
            size_t sincePause = 0;
            content([&](const char*, size_t length) {
                bytes += length;
                sincePause += length;
                if (sincePause >= 200 * 1024) {
                    sincePause = 0;
                    server->pause(50);
                }
                return true;
            });
            response.set_content(std::to_string(bytes), "text/plain");
        });
        const int idle = 1000;
        VokSession::setDefaultIdleLimit(idle);
        VokSession::setDefaultPace(1024, idle);
        VokSession session;
        const QByteArray body(12 * 1024 * 1024, 'u');
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(session, [&] { return session.post(QStringLiteral("slow-reader"), body, true); }),
                 qMakePair(true, 200));
        qInfo("the upload took %lld ms", clock.elapsed());
        QVERIFY2(clock.elapsed() > 2 * idle, "the upload outlived the idle limit");
        QCOMPARE(session.data(), QByteArray::number(body.size()));
    }

    // Every request is limited by the kind of reply its address asks for.
    // One that announces more than such a reply can be is refused as soon
    // as its headers come, before any of it is read; one that grows past
    // it (300 MB of valid JSON, or of blanks after a sound reply) is cut
    // there. Either fails as a transfer that got no answer, says why, and
    // leaves no file.
    void repliesBeyondTheirKindAreRefused_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<qint64>("limit");
        const QString lie = QStringLiteral("lie:1000");
        const QString huge = QStringLiteral("pad:%1").arg(300 * VokReplyLimits::MiB);
        const qint64 account = VokReplyLimits::Account.maxBytes;
        const qint64 userInfo = VokReplyLimits::UserInfo.maxBytes;
        const qint64 learning = VokReplyLimits::LearningData.maxBytes;
        QTest::newRow("login, announced") << true << "/sync3/login" << lie << account;
        QTest::newRow("login, 300 MB") << true << "/sync3/login" << huge << account;
        QTest::newRow("user information, announced") << true << "/sync3/userInfo" << lie << userInfo;
        QTest::newRow("user information, 300 MB") << true << "/sync3/userInfo" << huge << userInfo;
        QTest::newRow("learning data, announced") << true << "/sync3/dynamicData" << lie << learning;
        QTest::newRow("learning data, 300 MB") << true << "/sync3/dynamicData" << huge << learning;
        QTest::newRow("md5, announced") << false << "/books/list.md5" << lie << VokReplyLimits::Digest.maxBytes;
        QTest::newRow("md5, a page") << false << "/books/list.md5"
                                     << "pad:5000" << VokReplyLimits::Digest.maxBytes;
        QTest::newRow("book list zip, announced")
            << false << "/books/list.zip" << lie << VokReplyLimits::Archive.maxBytes;
    }
    void repliesBeyondTheirKindAreRefused()
    {
        QFETCH(bool, post);
        QFETCH(QString, path);
        QFETCH(QString, fault);
        QFETCH(qint64, limit);
        QVERIFY(VokTest::writeFile(m_root->path() + "/books/list.md5", "0123456789abcdef0123456789abcdef"));
        QVERIFY(VokTest::writeFile(m_root->path() + "/books/list.zip", m_content));
        QVERIFY(m_standin->setSwitch(path, fault));
        VokSession session;
        QElapsedTimer clock;
        clock.start();
        const auto start = [&] {
            return post ? session.post(path.mid(1), QByteArray("a=1"), false) : session.get(url(path));
        };
        QCOMPARE(run(session, start), qMakePair(false, 0));
        QCOMPARE(session.replyLimit().maxBytes, limit);
        qInfo("%s refused after %lld ms", qPrintable(fault.left(4)), clock.elapsed());
        // Refused by the size, not by the idle limit or the pace: the trickle
        // would take a second a byte, and 300 MB would be read whole.
        QVERIFY2(session.failureReason().contains(QLocale().formattedDataSize(limit, 0)),
                 qPrintable(session.failureReason()));
        QVERIFY(session.data().isEmpty());
        QVERIFY(!QFileInfo::exists(session.filePath()));
    }

    // A pack is as large as the catalogue says, with a margin: a zip
    // announced far beyond it is refused before it is written.
    void aPackBeyondItsCatalogueSizeIsRefused()
    {
        QVERIFY(m_standin->setSwitch("/books/file.bin", "lie:1000"));
        VokSession session;
        session.setNextReplyLimit(VokReplyLimits::forPack(m_content.size()));
        QCOMPARE(run(session, [&] { return session.download(url("/books/file.bin"), "dl/pack.zip", true); }),
                 qMakePair(false, 0));
        QCOMPARE(session.replyLimit().maxBytes, m_content.size() + m_content.size() / 4 + VokReplyLimits::MiB);
        QCOMPARE(QFileInfo(temp("dl/pack.zip")).size(), 0);
        // The next request is limited by its address again.
        QCOMPARE(run(session, [&] { return session.get(url("/books/other.bin")); }), qMakePair(true, 200));
        QCOMPARE(session.replyLimit().maxBytes, VokReplyLimits::File.maxBytes);
    }

    void redirectsFollowThePolicy_data()
    {
        QTest::addColumn<bool>("staticOnly");
        QTest::addColumn<bool>("fromStaticServer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("job: followed into the same file") << false << false << 200 << QByteArray("other file");
        QTest::newRow("account: handed on") << true << false << 302 << QByteArray();
        QTest::newRow("account, static server: followed") << true << true << 200 << QByteArray("other file");
    }
    void redirectsFollowThePolicy()
    {
        QFETCH(bool, staticOnly);
        QFETCH(bool, fromStaticServer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        writeServers(fromStaticServer ? url("/books/") : QStringLiteral("http://127.0.0.1:1/static/"));
        QVERIFY(m_standin->setSwitch("/books/file.bin", "redirect:/books/other.bin"));
        VokSession session;
        session.setStaticRedirectsOnly(staticOnly);
        QCOMPARE(run(session, [&] { return session.get(url("/books/file.bin")); }), qMakePair(true, status));
        // The redirect's own body never lands in the file.
        QCOMPARE(session.data(), body);
    }

    void authenticationComesFromTheStoreThenTheReceiver()
    {
        QVERIFY(m_standin->setSwitch("/books/*", "auth:reader:open sesame"));
        AppPref* pref = AppPref::instance();
        VokSession session;
        int asked = 0;
        connect(&session, &VokSession::authenticationRequired, this, [&asked](QString& user, QString& password) {
            ++asked;
            user = QStringLiteral("reader");
            password = QStringLiteral("open sesame");
        });
        QCOMPARE(run(session, [&] { return session.get(url("/books/file.bin")); }), qMakePair(true, 200));
        QCOMPARE(asked, 1);
        // Kept for the server, not for the one path.
        QCOMPARE(pref->value(m_standin->baseUrl() + ":auth_username").toString(), QStringLiteral("reader"));
        QCOMPARE(pref->authPassword(), QStringLiteral("open sesame"));
        NetworkAccessManager::destroyInstance();
        VokSession second;
        connect(&second, &VokSession::authenticationRequired, this, [&asked](QString&, QString&) { ++asked; });
        QCOMPARE(run(second, [&] { return second.get(url("/books/other.bin")); }), qMakePair(true, 200));
        QCOMPARE(asked, 1);
        // Nothing stored and nobody answering: the request fails with the
        // server's answer.
        pref->remove(m_standin->baseUrl() + ":auth_username");
        NetworkAccessManager::destroyInstance();
        VokSession third;
        QCOMPARE(run(third, [&] { return third.get(url("/books/file.bin")); }), qMakePair(false, 401));
    }

    void storedUserOfTheOldKeyStillAnswers()
    {
        QVERIFY(m_standin->setSwitch("/books/*", "auth:reader:open sesame"));
        AppPref::instance()->setValue(url("/books/file.bin") + ":auth_username", QStringLiteral("reader"));
        AppPref::instance()->setAuthPassword(QStringLiteral("open sesame"));
        VokSession session;
        QSignalSpy asked(&session, &VokSession::authenticationRequired);
        QCOMPARE(run(session, [&] { return session.get(url("/books/file.bin")); }), qMakePair(true, 200));
        QVERIFY(asked.isEmpty());
    }

    void untrustedCertificatesFailUnlessAllowed_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("refused by default") << false;
        QTest::newRow("allowed for a test server") << true;
    }
    void untrustedCertificatesFailUnlessAllowed()
    {
        QFETCH(bool, allowed);
        if (!QSslSocket::supportsSsl())
            QSKIP("this Qt has no TLS support");
        StandinOptions options;
        options.root = m_root->path().toStdString();
        options.certificateFile = (VokTest::sourceDir() + "/tests/sync/data/selfsigned.crt").toStdString();
        options.keyFile = (VokTest::sourceDir() + "/tests/sync/data/selfsigned.key").toStdString();
        StandinServer secure(options);
        QVERIFY(secure.start(0));
        AppPref::instance()->setValue(QStringLiteral("allow_untrusted_servers"), allowed);
        VokSession session;
        const QString address = QString::fromStdString(secure.baseUrl()) + "books/other.bin";
        QCOMPARE(run(session, [&] { return session.get(address); }), qMakePair(allowed, allowed ? 200 : 0));
        AppPref::instance()->remove(QStringLiteral("allow_untrusted_servers"));
        NetworkAccessManager::destroyInstance();
    }

    void formFieldsGoEncodedInKeyOrder()
    {
        VokSession session;
        const QMap<QString, QString> fields{{"b", "x y"}, {"a[1]", QStringLiteral("é")}, {"c", "a+b%c&d"}};
        QCOMPARE(run(session, [&] { return session.post(QStringLiteral("echo"), fields); }), qMakePair(true, 200));
        QCOMPARE(session.data(), QByteArray("a%5B1%5D=%C3%A9&b=x%20y&c=a%2Bb%25c%26d"));
        QVERIFY(m_lastAgent.startsWith("vok." + AppPref::instance()->appKey().toUtf8() + "/"));
        // A binary body goes as it is.
        QCOMPARE(run(session, [&] { return session.post(QStringLiteral("echo"), "[raw]", true); }), qMakePair(true, 200));
        QCOMPARE(session.data(), QByteArray("[raw]"));
    }

    // A body posted on a kept-alive connection leaves without Nagle's delay,
    // which held it back until the server acknowledged the headers.
    void postsGoWithoutNaglesDelay()
    {
        VokSession session;
        QCOMPARE(run(session, [&] { return session.post(QStringLiteral("echo"), "first", true); }),
                 qMakePair(true, 200));
        QCOMPARE(run(session, [&] { return session.post(QStringLiteral("echo"), "second", true); }),
                 qMakePair(true, 200));
        const QVector<int> clients = socketsTo(static_cast<quint16>(QUrl(m_standin->baseUrl()).port()));
        QVERIFY(!clients.isEmpty());
        for (int fd : clients)
            QVERIFY(VokLowDelaySockets::isLowDelay(fd));
    }

    void offlineModeMarksRequestPaths()
    {
        AppPref::instance()->setOnlineMode(false);
        VokSession session;
        run(session, [&] { return session.get(QStringLiteral("books/file.bin.zip")); });
        run(session, [&] { return session.get(QStringLiteral("sync3/captcha/refresh/1")); });
        run(session, [&] { return session.post(QStringLiteral("sync3/login"), "x=1", false); });
        AppPref::instance()->setOnlineMode(true);
        QStringList paths;
        for (const auto& request : requests())
            paths << request.first;
        QCOMPARE(paths, QStringList({"/books/file.bin.zip", "/sync3/captcha/refresh/1/init_mode:1",
                                     "/sync3/login/init_mode:1"}));
    }

    void progressPercentages_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("resumed at 500, 250 of the 500 left") << 500ll << 250ll << 500ll << 75;
        QTest::newRow("resumed at 500, all 250 left") << 500ll << 250ll << 250ll << 100;
        QTest::newRow("total unknown") << 0ll << 100ll << -1ll << -1;
        QTest::newRow("empty body") << 0ll << 0ll << 0ll << -1;
        QTest::newRow("half") << 0ll << 50ll << 100ll << 50;
    }
    void progressPercentages()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(VokSession::progressPercent(offset, received, total), percent);
    }

    void probeUsesTheServersHostAndPort_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("port and path") << "http://127.0.0.1:8123/base/" << "127.0.0.1" << 8123;
        QTest::newRow("http default") << "http://example.com/" << "example.com" << 80;
        QTest::newRow("https default") << "https://example.com/sync/" << "example.com" << 443;
    }
    void probeUsesTheServersHostAndPort()
    {
        QFETCH(QString, server);
        QFETCH(QString, host);
        QFETCH(int, port);
        QCOMPARE(VokNetCheckerThread::probeHost(QUrl(server)), host);
        QCOMPARE(int(VokNetCheckerThread::probePort(QUrl(server))), port);
    }

    void probeSwitchesBackOnceTheServerAnswers()
    {
        std::atomic<int> state{3};
        VokNetCheckerThread* probe = VokNetCheckerThread::instance();
        probe->setIntervals(50, 1000);
        probe->watch(&state, 3, 2, QUrl("http://127.0.0.1:1/base/"));
        QTest::qWait(300);
        QCOMPARE(state.load(), 3);
        QSignalSpy reached(probe, &VokNetCheckerThread::serverReached);
        probe->watch(&state, 3, 2, QUrl(m_standin->baseUrl() + "base/"));
        QTRY_COMPARE(state.load(), 2);
        QTRY_COMPARE(reached.count(), 1);
        // A state changed meanwhile is left alone.
        state = 0;
        QTest::qWait(200);
        QCOMPARE(state.load(), 0);
        probe->stop();
        QVERIFY(probe->isFinished());
    }
};

VOK_TEST_MAIN_CORE(TestVokSession)
#include "tst_voksession.moc"
