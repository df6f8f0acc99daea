#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "apppref.h"
#include "cannedreplyserver.h"
#include "fixturedata.h"
#include "syncjobdriver.h"
#include "synctestdata.h"
#include "vokappssync.h"
#include "vokbooks.h"
#include "vokbooksync.h"
#include "vokdatabase.h"
#include "voklinkdatasync.h"
#include "voksession.h"
#include "voktest.h"
#include "vokusedbook.h"

using VokTest::CannedReplyServer;
using VokTest::DataFixture;
using VokTest::SyncJobDriver;
using VokTest::readFile;
using VokTest::zipOf;

namespace {

const QString UsedElsewhere = QStringLiteral("5e0be10064656d6f03000002");
const QString NewBook = QStringLiteral("5e0be10064656d6f03000070");

QByteArray md5Of(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

} // namespace

// The catalogue jobs against a server that answers what each case needs:
// the book list and the book apps behind their md5 files (a zip is
// installed only when it matches its md5, and only then is the md5 kept),
// and the link data fetched on request into the cache database.
class TestVokCatalogSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<CannedReplyServer> m_server;

    QString booksMd5Path() const { return "/books/packs/" + VokBookSync::listName() + ".md5"; }
    QString booksZipPath() const { return "/books/packs/" + VokBookSync::listName() + ".zip"; }
    QString booksFile() const { return AppPref::instance()->dataDir() + "/pack_vok_books_v1.rdb"; }
    // A books list that can take the old one's place.
    static QByteArray newList() { return VokTest::bookListDatabase(NewBook, QStringLiteral("A new book")); }
    QString appsPath(const QString& kind, const QString& extension) const
    {
        return QStringLiteral("/download/sync/%1_%2.%3").arg(kind).arg(VokDataSync::appId()).arg(extension);
    }
    void storeMd5(const QString& name, const QByteArray& md5)
    {
        if (md5.isNull())
            QFile::remove(VokDataSync::md5Dir() + "/" + name);
        else
            QVERIFY(VokDataSync::storeMd5(name, md5));
    }
    int cacheRows(const QString& table)
    {
        QSqlDatabase cache;
        bool existed = false;
        if (!VokDatabase::instance()->openCacheDatabase(cache, existed))
            return -1;
        QSqlQuery query(cache);
        return query.exec("select count(*) from " + table) && query.next() ? query.value(0).toInt() : -1;
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        m_server.reset(new CannedReplyServer);
    }
    void cleanup()
    {
        m_server.reset();
        m_fixture.reset();
    }

    // md5 replies of the wrong length never count as equal; a zip that
    // does not match its md5 installs nothing and keeps the old md5.
    void bookListFollowsItsMd5_data()
    {
        const QByteArray zip = zipOf({{"pack_vok_books_v1.rdb", newList()}});
        const QByteArray md5 = md5Of(zip);
        QByteArray flipped = md5;
        flipped[0] = flipped.at(0) == 'a' ? 'b' : 'a';
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("storedAfter");
        QTest::newRow("unchanged") << zip << md5 << md5 << false << false << md5;
        QTest::newRow("changed") << zip << QByteArray("0123456789abcdef0123456789abcdef") << md5 << true << true << md5;
        QTest::newRow("first time") << zip << QByteArray() << md5 << true << true << md5;
        QTest::newRow("31 bytes") << zip << md5.left(31) << md5.left(31) << true << false << md5.left(31);
        QTest::newRow("33 bytes") << zip << md5 + "\n" << md5 + "\n" << true << true << md5;
        QTest::newRow("a flipped digit") << zip << QByteArray("old") << flipped << true << false << QByteArray("old");
        QByteArray damaged = zip;
        damaged[damaged.size() / 2] = damaged.at(damaged.size() / 2) ^ 0x55;
        QTest::newRow("a flipped byte of the zip") << damaged << QByteArray("old") << md5 << true << false
                                                   << QByteArray("old");
    }
    void bookListFollowsItsMd5()
    {
        QFETCH(QByteArray, zip);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, reply);
        QFETCH(bool, fetched);
        QFETCH(bool, installed);
        QFETCH(QByteArray, storedAfter);
        storeMd5(VokBookSync::listName() + ".md5", stored);
        m_server->answer(booksMd5Path(), reply);
        m_server->answer(booksZipPath(), zip, "application/zip");
        VokBookSync job;
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        // A list fetched and not installed fails the run.
        QCOMPARE(driver.events().last(),
                 fetched && !installed ? QStringLiteral("failed 2") : QStringLiteral("finished 2"));
        QCOMPARE(m_server->requests().contains(booksZipPath()), fetched);
        QCOMPARE(readFile(booksFile()) == newList(), installed);
        QCOMPARE(job.appliedUpdate(), installed);
        QCOMPARE(VokDataSync::storedMd5(VokBookSync::listName() + ".md5"), storedAfter);
        // The download never stays behind to be resumed into the next one.
        if (fetched)
            QVERIFY(!QFile::exists(job.session()->filePath()));
    }

    // A list that matches its md5 is still only installed when it is a
    // books list: a damaged file, an empty one, another database or one
    // without a book is refused. The list waiting to be installed stays as
    // it was, no md5 is kept (the next sync fetches the list again) and the
    // run fails.
    void onlyAUsableBookListIsInstalled_data()
    {
        const QByteArray good = newList();
        QByteArray damaged = good;
        for (int at = damaged.size() / 2; at < damaged.size(); at += 7)
            damaged[at] = char(0xa5);
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("installed");
        QTest::newRow("a good list") << good << true;
        QTest::newRow("damaged") << damaged << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("an unrelated SQLite database") << VokTest::packDatabase("a pack's question") << false;
        QTest::newRow("a list without a book") << VokTest::emptyBookListDatabase() << false;
    }
    void onlyAUsableBookListIsInstalled()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, installed);
        QVERIFY(!list.isNull());
        // The list a sync before brought and the program has not taken yet.
        const QByteArray waiting = VokTest::bookListDatabase(UsedElsewhere, QStringLiteral("Waiting"));
        QVERIFY(VokTest::writeFile(booksFile(), waiting));
        const QByteArray zip = zipOf({{"pack_vok_books_v1.rdb", list}});
        storeMd5(VokBookSync::listName() + ".md5", "old");
        m_server->answer(booksMd5Path(), md5Of(zip));
        m_server->answer(booksZipPath(), zip, "application/zip");
        VokBookSync job;
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().last(), installed ? QStringLiteral("finished 2") : QStringLiteral("failed 2"));
        QCOMPARE(job.state(), int(installed ? VokDataSyncBase::NoFailure : VokDataSyncBase::JobFailure));
        QCOMPARE(job.appliedUpdate(), installed);
        QCOMPARE(readFile(booksFile()), installed ? list : waiting);
        QCOMPARE(VokDataSync::storedMd5(VokBookSync::listName() + ".md5"), installed ? md5Of(zip) : "old");
        // Nothing of the refused file is left beside the list.
        const QStringList beside =
            QDir(AppPref::instance()->dataDir()).entryList({"pack_vok_books_v1.rdb*"}, QDir::Files);
        QCOMPARE(beside, QStringList{"pack_vok_books_v1.rdb"});
    }

    void appsCheckTheImagesBehindTheirOwnMd5_data()
    {
        QTest::addColumn<bool>("appsChanged");
        QTest::addColumn<bool>("imagesChanged");
        QTest::addColumn<QStringList>("zipsFetched");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("both unchanged") << false << false << QStringList() << false;
        QTest::newRow("images changed") << false << true << QStringList{"img_apps"} << true;
        QTest::newRow("apps changed") << true << false << QStringList{"apps"} << true;
        QTest::newRow("both changed") << true << true << QStringList{"apps", "img_apps"} << true;
    }
    void appsCheckTheImagesBehindTheirOwnMd5()
    {
        QFETCH(bool, appsChanged);
        QFETCH(bool, imagesChanged);
        QFETCH(QStringList, zipsFetched);
        QFETCH(bool, reloaded);
        const QByteArray appsZip = zipOf({{"apps_0.json", R"([{"_id":"a1","name":"Folder"}])"}});
        const QByteArray imagesZip = zipOf({{"bookapp_5e0be10064656d6f07000065.png", "png bytes"}});
        m_server->answer(appsPath("apps", "md5"), md5Of(appsZip));
        m_server->answer(appsPath("apps", "zip"), appsZip, "application/zip");
        m_server->answer(appsPath("img_apps", "md5"), md5Of(imagesZip));
        m_server->answer(appsPath("img_apps", "zip"), imagesZip, "application/zip");
        storeMd5("apps.md5", appsChanged ? QByteArray("stale") : md5Of(appsZip));
        storeMd5("img_apps.md5", imagesChanged ? QByteArray() : md5Of(imagesZip));

        VokAppsSync job;
        QSignalSpy reloads(&job, &VokAppsSync::bookAppsChanged);
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().last(), QStringLiteral("finished 3"));
        QStringList fetched;
        for (const QString& kind : {QStringLiteral("apps"), QStringLiteral("img_apps")}) {
            if (m_server->requests().contains(appsPath(kind, "zip")))
                fetched << kind;
        }
        QCOMPARE(fetched, zipsFetched);
        // The image md5 is asked whatever became of the apps.
        QVERIFY(m_server->requests().contains(appsPath("img_apps", "md5")));
        QCOMPARE(reloads.count(), reloaded ? 1 : 0);
        QCOMPARE(VokDataSync::storedMd5("apps.md5"), md5Of(appsZip));
        QCOMPARE(VokDataSync::storedMd5("img_apps.md5"), md5Of(imagesZip));
        QCOMPARE(QFile::exists(AppPref::instance()->appsPath() + "/bookapp_5e0be10064656d6f07000065.png"),
                 imagesChanged);
    }

    void aBadAppsZipFailsTheJobAndKeepsTheOldMd5()
    {
        const QByteArray appsZip = zipOf({{"apps_0.json", "[]"}});
        m_server->answer(appsPath("apps", "md5"), md5Of("something else"));
        m_server->answer(appsPath("apps", "zip"), appsZip, "application/zip");
        storeMd5("apps.md5", "old");
        VokAppsSync job;
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().last(), QStringLiteral("failed 3"));
        QCOMPARE(job.state(), int(VokDataSyncBase::JobFailure));
        QCOMPARE(VokDataSync::storedMd5("apps.md5"), QByteArray("old"));
        // Not asked: the run ended with the apps.
        QVERIFY(!m_server->requests().contains(appsPath("img_apps", "md5")));
    }

    // After the list, the book sync asks the server for the books the user
    // learned that no local place holds (learned on another computer); they
    // come as linked books, into the cache, where the book look-ups find
    // them. A missing or wrong answer writes nothing and the run still ends
    // as finished; with every used book at hand nothing is asked.
    void usedBooksMissingHereAreAskedFor_data()
    {
        QTest::addColumn<bool>("listedHere");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("cachedAfter");
        const QByteArray book = "books&|_id,name,kbiid,pkiid,kbiids,pkiids\n" + UsedElsewhere.toUtf8()
                                + ",Learned elsewhere,2,2,2,2{error:0}";
        QTest::newRow("learned on another computer") << false << book << true << 1;
        QTest::newRow("every used book at hand") << true << book << false << 0;
        QTest::newRow("no answer") << false << QByteArray() << true << 0;
        QTest::newRow("a book without its id")
            << false << QByteArray("books&|_id,name\n,Learned elsewhere{error:0}") << true << 0;
        QTest::newRow("an error object") << false << QByteArray(R"({"error":5,"errmsg":"no"})") << true << 0;
    }
    void usedBooksMissingHereAreAskedFor()
    {
        QFETCH(bool, listedHere);
        QFETCH(QByteArray, reply);
        QFETCH(bool, asked);
        QFETCH(int, cachedAfter);
        const QByteArray md5 = "0123456789abcdef0123456789abcdef";
        storeMd5(VokBookSync::listName() + ".md5", md5);
        m_server->answer(booksMd5Path(), md5);
        if (!reply.isEmpty())
            m_server->answer("/sync3/linkData", reply);
        if (listedHere)
            m_fixture->addBook(UsedElsewhere, "Listed", 2, 2);
        const QString uid = AppPref::instance()->currentUserId();
        QVERIFY(!uid.isEmpty());
        QCOMPARE(VokUsedBook::updateBookLearned(uid, UsedElsewhere, 2, 0, 1, 0, 1), 0);
        VokBookSync job;
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().last(), QStringLiteral("finished 2"));
        QCOMPARE(job.state(), int(VokDataSyncBase::NoFailure));
        QCOMPARE(m_server->requests().contains("/sync3/linkData"), asked);
        if (asked) {
            const QString body = QUrl::fromPercentEncoding(m_server->lastBody("/sync3/linkData"));
            QVERIFY2(body.endsWith("&data[BookIds]=" + UsedElsewhere), qPrintable(body));
        }
        QCOMPARE(cacheRows("books"), cachedAfter);
        QCOMPARE(job.appliedUpdate(), cachedAfter > 0);
        QCOMPARE(VokBooks::instance()->bookById(UsedElsewhere)._id.isEmpty(), !listedHere && cachedAfter == 0);
    }

    void aServerThatDoesNotAnswerFailsTheJob()
    {
        // Nobody listens: no HTTP status, state -98.
        m_server->answer(booksMd5Path(), QByteArray());
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        VokBookSync job;
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().last(), QStringLiteral("failed 2"));
        QCOMPARE(job.state(), int(VokDataSyncBase::NoAnswer));
    }

    // Link data: every queued request in one run, each opened by its own
    // syncStarted, one outcome at the end; rows land in the cache database
    // only for tables it has and only as many parts as tables are named.
    void linkDataPostsEveryQueuedRequest()
    {
        const QByteArray reply = "krecords,books&|_id,question,answer\n"
                                 "5e0be10064656d6f01000001,q1,a1\n5e0be10064656d6f01000002,q2,a2"
                                 "&|_id,name\n5e0be10064656d6f03000009,Linked book"
                                 "&|_id,nick\nnobody,extra part{error:0}";
        m_server->answer("/sync3/linkData", reply);
        VokLinkDataSync job;
        job.enqueue({"5e0be10064656d6f03000009"}, {"5e0be10064656d6f01000001", "5e0be10064656d6f01000002"});
        job.enqueue({}, {"a+b&c=d"});
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events(), (QStringList{"started 10", "received 10", "started 10", "received 10", "finished 10"}));
        QCOMPARE(m_server->requests().count("/sync3/linkData"), 2);
        QCOMPARE(job.queuedCount(), 0);
        // The second request's id arrived whole, the form unharmed.
        QVERIFY(m_server->lastBody("/sync3/linkData").endsWith("&get_ord_field=1&krecords%5B0%5D=a%2Bb%26c%3Dd")
                || m_server->lastBody("/sync3/linkData").endsWith("&get_ord_field=1&krecords[0]=a%2Bb%26c%3Dd"));
        // Two requests, each inserting its rows: 2 x 2 krecords, 2 books.
        QCOMPARE(cacheRows("krecords"), 4);
        QCOMPARE(cacheRows("books"), 2);
        QCOMPARE(cacheRows("authors"), 0);
    }

    void linkDataReplies_data()
    {
        QTest::addColumn<QByteArray>("firstReply");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("queuedAfter");
        QTest::addColumn<int>("krecordsAfter");
        // A failing first request: the second still goes, one failure ends the run.
        QTest::newRow("plain error") << QByteArray(R"({"error":5,"errmsg":"no"})")
                                     << QStringList{"started 10", "received 10", "error 5 no", "started 10",
                                                    "received 10", "failed 10"}
                                     << 0 << 1;
        QTest::newRow("not a reply") << QByteArray("<html>proxy</html>")
                                     << QStringList{"started 10", "received 10", "started 10", "received 10",
                                                    "failed 10"}
                                     << 0 << 1;
        QTest::newRow("a part with only its columns") << QByteArray("krecords&|_id,question{error:0}")
                                                      << QStringList{"started 10", "received 10", "started 10",
                                                                     "received 10", "finished 10"}
                                                      << 0 << 1;
        // One wrong value fails the reply: none of its rows is kept.
        const QStringList wrong{"started 10", "received 10", "started 10", "received 10", "failed 10"};
        QTest::newRow("an item without its id")
            << QByteArray("krecords&|_id,question\n5e0be10064656d6f01000001,q1\n,q2{error:0}") << wrong << 0 << 1;
        QTest::newRow("an id of no form")
            << QByteArray("krecords&|_id,question\n5e0be10064656d6f01000001,q1\nnot-an-id,q2{error:0}") << wrong << 0
            << 1;
        QTest::newRow("a kbase that is no number")
            << QByteArray("krecords&|_id,kbiid,question\n5e0be10064656d6f01000001,x,q1{error:0}") << wrong << 0 << 1;
        QTest::newRow("a line that does not fit its header")
            << QByteArray("krecords&|_id,question\n5e0be10064656d6f01000001,q1,more{error:0}") << wrong << 0 << 1;
        QTest::newRow("a book without its id") << QByteArray("books&|_id,name\n,Linked book{error:0}") << wrong << 0
                                               << 1;
        // An expired session: the run goes quiet, the request stays queued.
        QTest::newRow("expired session") << QByteArray(R"({"error":-1,"errmsg":"login"})")
                                         << QStringList{"started 10", "received 10"} << 2 << 0;
    }
    void linkDataReplies()
    {
        QFETCH(QByteArray, firstReply);
        QFETCH(QStringList, events);
        QFETCH(int, queuedAfter);
        QFETCH(int, krecordsAfter);
        m_server->answer("/sync3/linkData", firstReply);
        VokLinkDataSync job;
        job.enqueue({}, {"5e0be10064656d6f01000001"});
        job.enqueue({}, {"5e0be10064656d6f01000002"});
        SyncJobDriver driver(&job);
        // The second request is answered well.
        connect(&job, &VokDataSyncBase::syncDataReceived, this,
                [this] {
                    m_server->answer("/sync3/linkData",
                                     "krecords&|_id,question\n5e0be10064656d6f01000002,q2{error:0}");
                },
                Qt::DirectConnection);
        driver.runToEnd();
        QCOMPARE(driver.events(), events);
        QCOMPARE(job.queuedCount(), queuedAfter);
        QCOMPARE(cacheRows("krecords"), krecordsAfter);
        if (queuedAfter > 0) {
            // After the new login the same request goes again, from step 0.
            m_server->clearRequests();
            SyncJobDriver again(&job);
            QVERIFY(again.runToEnd());
            QCOMPARE(again.events().last(), QStringLiteral("finished 10"));
            QCOMPARE(m_server->requests().count("/sync3/linkData"), 2);
            QCOMPARE(job.queuedCount(), 0);
        }
    }
};

VOK_TEST_MAIN(TestVokCatalogSync)
#include "tst_vokcatalogsync.moc"
