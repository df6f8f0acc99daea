#include <memory>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUrl>

#include <httplib.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "standinserver.h"
#include "standinweibo.h"
#include "voktest.h"

// The stand-in server as a client sees it on the wire, through a plain
// HTTP client: which paths need the session cookie, form and zlib bodies,
// the rows it keeps per user, ranges, the served zips against their md5
// files, the account forms and the faults its switches play.
class TestStandinServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Talks to the port m_server was given, so it is made after the server has started and dropped
    // before the server goes. Tests that need another content type or extra headers on a POST use
    // it directly and then have to pass headers() themselves to stay signed in.
    std::unique_ptr<httplib::Client> m_client;
    // The name=value pair of the last Set-Cookie seen by post() or get(); empty means requests go
    // out without a session. Clearing it makes the client a stranger without logging out, so the
    // session on the server is left as it was.
    std::string m_cookie;

    // Builds a form body in the order of the list. Names are encoded as well as values, because
    // many hold brackets: {"books[0]", "a&b"} becomes books%5B0%5D=a%26b. Left raw, an ampersand
    // in a value would start a new field and a plus sign would be read as a space.
    static std::string form(const QList<QPair<QString, QString>>& fields)
    {
        // The separator depends on what is already in the body, so the first field gets none and a
        // list with one field has no stray ampersand.
        QByteArray body;
        for (const auto& field : fields)
            body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(field.first) + "="
                    + QUrl::toPercentEncoding(field.second);
        return body.toStdString();
    }
    // Without a cookie the request carries no Cookie header at all, rather than an empty one.
    httplib::Headers headers() const
    {
        return m_cookie.empty() ? httplib::Headers() : httplib::Headers{{"Cookie", m_cookie}};
    }
    // Takes over a session the server hands out. A failed request (a null result) or a reply
    // without Set-Cookie keeps the cookie there was, so a session lasts over replies that don't
    // renew it.
    void keepCookie(const httplib::Result& result)
    {
        if (!result || !result->has_header("Set-Cookie"))
            return;
        // Attributes after the first semicolon are for the client and are not sent back: "sid=abc;
        // Path=/" is kept as "sid=abc". Without a semicolon, find() gives npos and substr() takes
        // the whole text.
        const std::string cookie = result->get_header_value("Set-Cookie");
        m_cookie = cookie.substr(0, cookie.find(';'));
    }
    // Sends the kept cookie and afterwards takes over the one in the reply, which is how a login
    // made here signs in the requests that follow. The result is null when the connection failed,
    // so callers check it before reading the body or go through json(), which does.
    httplib::Result post(const std::string& path, const std::string& body)
    {
        httplib::Result result = m_client->Post(path.c_str(), headers(), body, "application/x-www-form-urlencoded");
        keepCookie(result);
        return result;
    }
    // Like post(), with room for more headers such as Range or Accept-Language. The header
    // container is a multimap: an extra header of the same name is added beside the first and
    // doesn't replace it.
    httplib::Result get(const std::string& path, httplib::Headers extra = {})
    {
        httplib::Headers all = headers();
        all.insert(extra.begin(), extra.end());
        httplib::Result result = m_client->Get(path.c_str(), all);
        keepCookie(result);
        return result;
    }
    // A failed request, a body that is not JSON and a JSON array give an empty object. A missing
    // "error" would then read as 0, the value for success, which is why checks for success use
    // toInt(-5): absence becomes -5 and the comparison fails.
    static QJsonObject json(const httplib::Result& result)
    {
        return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
    }
    // Signs in through the sync form and leaves the session in m_cookie by way of post(). The
    // checks inside return from this helper when they fail, not from the calling test; Qt Test has
    // marked the test as failed by then.
    void login(const QString& email = QStringLiteral("demo@example.com"),
               const QString& password = QStringLiteral("demo1234"))
    {
        const QJsonObject reply = json(post("/sync3/login", form({{"LoginForm[email]", email},
                                                                   {"LoginForm[password]", password},
                                                                   {"yt0", ""}})));
        QCOMPARE(reply.value("error").toInt(-5), 0);
        QVERIFY(reply.value("rtv").toBool());
    }
    // Makes one row of 13 values in the order of the raw_mems_headers the tests send: _id, uid,
    // kbiid, krid, level, ts, df, bkid, krid1, bkid1, nrt, failed, memo. The values carry no
    // names, so a column added to or moved in that header has to be changed here too. For ts 1000
    // the nrt column is 1600.
    static QString memUpload(const QString& krid, int level, uint ts, const QString& memo)
    {
        // As the client sends its rows: one flat list, the memo with its
        // field escapes.
        QString escaped = memo;
        // The ampersand has to go first, since the other two escapes bring in ampersands of their
        // own. "a,b&c" becomes "a,b&amp;c" and then "a&dot;b&amp;c"; the other way round, the
        // comma would end up as "&amp;dot;" and come back as the text "&dot;".
        escaped.replace("&", "&amp;").replace("\n", "&ln;").replace(",", "&dot;");
        // The memo is filled in last because arg() looks for place markers in the whole text so
        // far: a memo holding something like %1 would otherwise have it replaced by a later value.
        return QStringLiteral("5a0000000000000000000aa1,u,1,%1,%2,%3,0,b1,,,%4,0,%5")
            .arg(krid)
            .arg(level)
            .arg(ts)
            .arg(ts + 600)
            .arg(escaped);
    }
    // The reply's part of one kind as rows keyed by column.
    static QList<QMap<QString, QString>> rowsOf(const QString& reply, const QString& kind)
    {
        // A reply is a list of names, then one part per name, split by "&|", with {error:0} at the
        // end. In "krecords,books&|K&|B{error:0}" the name books has index 1 and its text B is
        // parts[2], one further on because the names take the first place.
        QList<QMap<QString, QString>> rows;
        // A refusal or a cut reply lacks the closing mark and gives no rows. An empty result alone
        // therefore doesn't show success; tests that expect no rows can check the ending beside
        // it.
        if (!reply.endsWith("{error:0}"))
            return rows;
        // Nine is the length of "{error:0}", which would otherwise stick to the last cell of the
        // last part.
        const QStringList parts = reply.left(reply.size() - 9).split("&|");
        const int index = parts.first().split(',').indexOf(kind);
        // Covers a kind the reply doesn't name and a name whose part is missing, so at() below
        // stays in range.
        if (index < 0 || index + 1 >= parts.size())
            return rows;
        // Rows are cut at line breaks and commas before the escapes are undone, so a comma or a
        // line break inside a memo can't split its row. The first line holds the column names; a
        // part of one line is a table without rows.
        const QStringList lines = parts.at(index + 1).split('\n');
        const QStringList header = lines.first().split(',');
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList cells = lines.at(i).split(',');
            QMap<QString, QString> row;
            // Stops at the shorter of the two lines. A column without a cell is left out of the
            // map and reads as an empty string later; cells beyond the header are dropped.
            for (int c = 0; c < header.size() && c < cells.size(); ++c) {
                // A copy, because replace() changes the string in place and the list is const. The
                // ampersand is undone last, the reverse of memUpload(): "&amp;dot;" has to become
                // the text "&dot;", and with the ampersand first it would go on to become a comma.
                QString cell = cells.at(c);
                row.insert(header.at(c), cell.replace("&dot;", ",").replace("&ln;", "\n").replace("&amp;", "&"));
            }
            rows << row;
        }
        return rows;
    }
    // Gives a part as it came, header line and escapes included, for parts that are one value,
    // such as sync_ts, and for checks on column names. It drops the last nine characters without
    // looking at them, so it is meant for replies that end in {error:0}.
    static QString partText(const QString& reply, const QString& kind)
    {
        const QStringList parts = reply.left(reply.size() - 9).split("&|");
        const int index = parts.first().split(',').indexOf(kind);
        return index < 0 ? QString() : parts.value(index + 1);
    }
    // Sends one sync and returns the reply's raw text. A failed request gives a null string, which
    // rowsOf() takes as a reply without its closing mark and answers with no rows.
    QString dynamicData(const QList<QPair<QString, QString>>& fields)
    {
        const httplib::Result result = post("/sync3/dynamicData", form(fields));
        return result ? QString::fromStdString(result->body) : QString();
    }
    // Reads from the directory init() gives the server as its root, so a served body can be
    // compared with the file behind it. A file that can't be opened gives empty bytes; tests that
    // hash the result or rely on its length check that first.
    static QByteArray fileOf(const QString& relative)
    {
        QFile file(VokTest::binDir() + "/standin/" + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // The tests upload under the same ids again and again ("k1" above all) and count the rows that
    // come back, so they rely on this new server for each run. dataDir stays unset here; the
    // restart test sets it when rows have to outlast a server.
    void init()
    {
        StandinOptions options;
        options.root = (VokTest::binDir() + "/standin").toStdString();
        // A program name that should not exist, so that speech requests fail in the same way
        // whether or not the machine has a speech program. Tests that want sound start a server of
        // their own with other options.
        options.speechProgram = "vok-no-such-speech-program";
        m_server.reset(new StandinServer(options));
        // Port 0 lets the system pick a free port, so runs side by side don't collide; the client
        // below asks the server which one it got.
        QVERIFY(m_server->start(0));
        m_client.reset(new httplib::Client("127.0.0.1", m_server->port()));
        // Qt Test uses one object for all the tests, so a cookie from the last test would still be
        // here and would belong to a server that is gone.
        m_cookie.clear();
    }
    void cleanup()
    {
        // The client goes first, in the reverse order of init(), while the server it is connected
        // to still exists.
        m_client.reset();
        m_server.reset();
    }

    // The last column says whether the path must answer error -1 without a live session. The open
    // paths get a form too short for them and may refuse it with another error; what they must not
    // do is ask for a login.
    void syncPathsNeedASignedInSession_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("needsSession");
        QTest::newRow("dynamicData") << "POST" << "/sync3/dynamicData" << true;
        QTest::newRow("userInfo") << "POST" << "/sync3/userInfo" << true;
        QTest::newRow("userExtendInfo") << "POST" << "/sync3/userExtendInfo" << true;
        QTest::newRow("baseData") << "GET" << "/sync3/baseData?appId=7" << true;
        QTest::newRow("linkData") << "POST" << "/sync3/linkData" << true;
        QTest::newRow("comments") << "POST" << "/sync3/comments" << true;
        QTest::newRow("changePassword") << "POST" << "/sync3/changePassword" << true;
        QTest::newRow("outside online mode") << "POST" << "/sync3/dynamicData/init_mode:1" << true;
        QTest::newRow("login") << "POST" << "/sync3/login" << false;
        QTest::newRow("reg") << "POST" << "/sync3/reg" << false;
        QTest::newRow("captcha") << "GET" << "/sync3/captcha/refresh/1" << false;
        QTest::newRow("ask for recovery") << "POST" << "/sync3/askForRecoverPassword" << false;
        QTest::newRow("recover") << "POST" << "/sync3/recoverPassword" << false;
    }
    void syncPathsNeedASignedInSession()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, needsSession);
        // Reads m_cookie anew on every call, so the same question can be put before the login,
        // after it, after the expiry and after the logout.
        const auto ask = [&] {
            const std::string where = path.toStdString();
            return json(method == "GET" ? get(where) : post(where, "appId=7"));
        };
        // Compares two truth values: true on both sides means the path demands a session and said
        // so. A reply without an "error" field reads as 0 and counts as not demanding one.
        QCOMPARE(ask().value("error").toInt() == -1, needsSession);
        login();
        QVERIFY(ask().value("error").toInt() != -1);
        // An expired session and a logged-out one need a new login.
        m_server->expireSessions();
        QCOMPARE(ask().value("error").toInt() == -1, needsSession);
        // A new login comes before the logout so that the refusal checked below is due to the
        // logout and not left over from the expired session.
        login();
        get("/site/logout");
        QCOMPARE(ask().value("error").toInt() == -1, needsSession);
    }

    // Each memo holds characters that some layer on the way treats as its own: plus, percent and
    // ampersand in the form, comma and line break in the row. The second one also contains a
    // literal "&amp;", which is lost if the row escapes are undone once too often.
    void memoArrivesByteExactAndComesBack_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::newRow("form escapes") << "a+b%c&d";
        QTest::newRow("row escapes") << "one, two\nthree &amp; four";
        QTest::newRow("quote and SQL") << "it's'); drop table rows; --";
        QTest::newRow("non-ASCII") << QStringLiteral("Übung 練習");
    }
    void memoArrivesByteExactAndComesBack()
    {
        QFETCH(QString, memo);
        login();
        // last_sync_time 0 asks for everything, so the reply brings back the row that came with
        // the same request, and one call covers both directions.
        const QString reply = dynamicData({{"appId", "7"},
                                           {"last_sync_time", "0"},
                                           {"raw_mems_headers", "_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo"},
                                           {"raw_mems", memUpload("k1", 3, 1000, memo)}});
        const QList<QMap<QString, QString>> rows = rowsOf(reply, "mem");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("memo"), memo);
        QCOMPARE(rows.first().value("krid"), QStringLiteral("k1"));
        // The row is the signed-in user's, whatever uid it came with.
        QCOMPARE(rows.first().value("uid"), QString::fromLatin1(StandinStore::DemoUid));
        // Looks past the reply into the store, under user, kind and item id. If the server kept
        // the memo with its escapes and sent it out unchanged, the reply above would still look
        // right; only the stored JSON shows the plain text.
        const std::optional<StandinStore::Row> stored = m_server->store().row(StandinStore::DemoUid, "mem", "k1");
        QVERIFY(stored);
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(stored->json)).object().value("memo").toString(), memo);
    }

    // Sends the same kind of row as a plain upload, but deflated and announced by enc=zlib in the
    // query. The body is the form text itself, so it needs the same percent encoding before it is
    // compressed.
    void compressedBodyIsReadLikeAForm()
    {
        login();
        const QByteArray body = QByteArray("appId=7&last_sync_time=0&raw_mems_headers=")
                                + QUrl::toPercentEncoding("_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo")
                                + "&raw_mems=" + QUrl::toPercentEncoding(memUpload("zipped", 2, 500, "z"));
        // The client's form: zlib's stream without the length in front.
        const QByteArray compressed = qCompress(body).mid(4);
        // qCompress() puts four bytes with the uncompressed length before the zlib stream, which
        // mid(4) above removes. The request goes straight to the client because post() fixes the
        // form content type; headers() keeps it signed in.
        httplib::Result result = m_client->Post("/sync3/dynamicData?enc=zlib", headers(), compressed.toStdString(),
                                                "application/octet-stream");
        QVERIFY(result);
        // value(0) on an empty list gives an empty row, so a reply without the row fails the
        // comparison instead of reading out of range.
        QCOMPARE(rowsOf(QString::fromStdString(result->body), "mem").value(0).value("krid"), QStringLiteral("zipped"));
        result = m_client->Post("/sync3/dynamicData?enc=zlib", headers(), "not zlib at all", "application/octet-stream");
        QVERIFY(result);
        // Garbage has to be answered with a JSON object that has a non-zero error: a body that
        // isn't JSON would read as 0 here and fail.
        QVERIFY(json(result).value("error").toInt() != 0);
    }

    // A body is taken up to the largest the program sends, once inflated
    // too; a zlib body that inflates beyond it is refused unread.
    void bodiesAreTakenUpToTheLargestTheProgramSends_data()
    {
        // The size after inflating, one row at the limit and one a single byte above it. The
        // compressed bodies are far smaller, a long run of one letter, so it is the inflated size
        // that decides.
        QTest::addColumn<qint64>("inflated");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the largest") << qint64(StandinServer::MaxBodyBytes) << true;
        QTest::newRow("a byte more") << qint64(StandinServer::MaxBodyBytes) + 1 << false;
    }
    void bodiesAreTakenUpToTheLargestTheProgramSends()
    {
        QFETCH(qint64, inflated);
        QFETCH(bool, taken);
        login();
        // Tens of megabytes to inflate and read on a loaded machine.
        m_client->set_read_timeout(120, 0);
        // leftJustified() pads up to a total length and counts the text already there, so the body
        // is exactly the wanted number of bytes. The padding becomes the value of the field
        // filler, which keeps the body a proper form.
        const QByteArray body = QByteArray("appId=7&last_sync_time=0&filler=").leftJustified(int(inflated), 'f');
        httplib::Result result = m_client->Post("/sync3/dynamicData?enc=zlib", headers(),
                                                qCompress(body).mid(4).toStdString(), "application/octet-stream");
        QVERIFY(result);
        // The status is 200 for a taken and for a refused body. The difference is in the text: a
        // taken one ends with the closing mark of a sync reply.
        QCOMPARE(result->status, 200);
        QCOMPARE(QString::fromStdString(result->body).endsWith(QLatin1String("{error:0}")), taken);
    }

    // Follows the time stamp a client keeps between syncs: the first reply hands out sync_ts, and
    // the client sends it back as last_sync_time to be spared what it already has.
    void replyCarriesRowsChangedSinceTheLastSync()
    {
        login();
        const QString header = "_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo";
        const QString first = dynamicData({{"last_sync_time", "0"}, {"raw_mems_headers", header},
                                           {"raw_mems", memUpload("k1", 1, 100, "")}});
        // toUInt() gives 0 for a missing or odd part, so the check below also proves that the part
        // is there and is a bare number.
        const uint syncTs = partText(first, "sync_ts").toUInt();
        QVERIFY(syncTs > 0);
        // Nothing changed since: the mem part is only its header.
        const QString later = dynamicData({{"last_sync_time", QString::number(syncTs + 1)}});
        // Checked before the empty row list, because rowsOf() returns no rows for a failed reply
        // as well.
        QVERIFY(later.endsWith("{error:0}"));
        QVERIFY(rowsOf(later, "mem").isEmpty());
        QVERIFY(later.startsWith("mem,"));
        // A first sync gets everything, also what another computer sent.
        QCOMPARE(rowsOf(dynamicData({{"last_sync_time", "0"}}), "mem").size(), 1);
    }

    // The server holds level 4 from time 100. An upload of level 9 with time 50 is older and must
    // leave 4; with time 150 it must give 9. The numbers are written 50u and 150u because Qt Test
    // wants the exact type of the column.
    void memoryKeepsTheNewerRow_data()
    {
        QTest::addColumn<uint>("uploadedTs");
        QTest::addColumn<QString>("level");
        QTest::newRow("older upload: the server's row stays") << 50u << "4";
        QTest::newRow("newer upload replaces it") << 150u << "9";
    }
    void memoryKeepsTheNewerRow()
    {
        QFETCH(uint, uploadedTs);
        QFETCH(QString, level);
        login();
        const QString header = "_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo";
        // Sets up the server's copy; its reply is of no interest. The second call asks from time
        // 0, so the row comes back whichever side has won.
        dynamicData({{"raw_mems_headers", header}, {"raw_mems", memUpload("k1", 4, 100, "")}});
        const QString reply = dynamicData({{"last_sync_time", "0"}, {"raw_mems_headers", header},
                                           {"raw_mems", memUpload("k1", 9, uploadedTs, "")}});
        QCOMPARE(rowsOf(reply, "mem").value(0).value("level"), level);
    }

    // A favourite or a note uploaded older than the server's copy (a change
    // another computer synced first) leaves the copy as it is, and the reply
    // brings the copy to the uploader; a newer one replaces it.
    void favouritesAndNotesKeepTheNewerChange_data()
    {
        // The last column is the "del" expected after the second upload, which always says
        // removed. The server's copy has time 100 and del 0: an upload at time 50 leaves 0, one at
        // 150 turns it into 1.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("uploadedTs");
        QTest::addColumn<int>("del");
        QTest::newRow("older favourite: the server's stays") << "favbooks" << 50 << 0;
        QTest::newRow("newer favourite replaces it") << "favbooks" << 150 << 1;
        QTest::newRow("older note: the server's stays") << "notes" << 50 << 0;
        QTest::newRow("newer note replaces it") << "notes" << 150 << 1;
    }
    void favouritesAndNotesKeepTheNewerChange()
    {
        QFETCH(QString, kind);
        QFETCH(int, uploadedTs);
        QFETCH(int, del);
        login();
        // Uploads the row, removed or not, and returns "del" of the row the
        // reply brings back.
        const auto upload = [&](int ts, int removed) {
            // The ids are the same in both uploads, so the second one meets the first row instead
            // of adding another. Only del and ts differ.
            const QJsonArray rows{QJsonObject{{"_id", "5c0000000000000000000e01"},
                                              {"bkid", "b1"},
                                              {"link_id", "k1"},
                                              {"kbiid", 1},
                                              {"del", removed},
                                              {"ts", ts},
                                              {"sync", 0}}};
            const QString text = QString::fromUtf8(QJsonDocument(rows).toJson());
            // The two kinds take different ways for the same rule. Notes go up as JSON in the sync
            // request and come back as comma-separated rows; favourites use the extended
            // information and come back as a JSON array.
            if (kind == "notes")
                return rowsOf(dynamicData({{"last_sync_time", "0"}, {"notes", text}}), "notes")
                    .value(0)
                    .value("del")
                    .toInt();
            const QJsonObject reply =
                json(post("/sync3/userExtendInfo", form({{"last_sync_time", "0"}, {kind, text}})));
            return reply.value(kind).toArray().first().toObject().value("del").toInt();
        };
        // Puts the copy on the server, not removed and at time 100. The upload after it marks the
        // row as removed, so a changed del shows that the later upload was taken.
        QCOMPARE(upload(100, 0), 0);
        QCOMPARE(upload(uploadedTs, 1), del);
    }

    // Uploads carry a running total and the growth since the last upload. The server has to add up
    // the growth, since the total of one computer knows nothing of what another one learned in the
    // same hour.
    void statisticsGrowByTheUploadedOffsets()
    {
        login();
        // time is the sender's own total and offset what it added since it last synced. Both are
        // also sent divided by ten as the "new" counters, so one call tests two columns. The _id
        // and ts0 stay the same, which makes the uploads meet in one row.
        const auto upload = [this](int time, int offset) {
            const QJsonArray rows{QJsonObject{{"_id", "s1"}, {"ts0", 3600}, {"time", time}, {"offset_time", offset},
                                              {"new", time / 10}, {"offset_new", offset / 10}, {"sync", 0}}};
            return dynamicData({{"last_sync_time", "0"},
                                {"memstats[1]", QString::fromUtf8(QJsonDocument(rows).toJson())}});
        };
        // A new row is taken as it is; the next upload of the same hour adds
        // what was learned since, also when another computer sent rows too.
        upload(100, 100);
        // 100 is stored, then 30 is added, which gives 130 and happens to equal the sent total.
        // The third upload tells the two apart: its total is 20, but 130 + 20 gives 150. The "new"
        // column goes 10, 13, 15 in the same way.
        QString reply = upload(130, 30);
        QCOMPARE(rowsOf(reply, "ms1").value(0).value("time"), QStringLiteral("130"));
        reply = upload(20, 20);
        QCOMPARE(rowsOf(reply, "ms1").value(0).value("time"), QStringLiteral("150"));
        QCOMPARE(rowsOf(reply, "ms1").value(0).value("new"), QStringLiteral("15"));
        // The offsets and the sync mark belong to the upload. The raw part is searched because it
        // includes the header line, so a column sent without values would be noticed too.
        QVERIFY(!partText(reply, "ms1").contains("offset_"));
        QVERIFY(!partText(reply, "ms1").contains("sync"));
    }

    // Uploads a row as the demo user, registers a second account as a new client, and checks that
    // the second user's full sync doesn't contain it.
    void rowsStayWithTheirUser()
    {
        const QString header = "_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo";
        login();
        dynamicData({{"raw_mems_headers", header}, {"raw_mems", memUpload("demo-item", 1, 100, "")}});
        // From here on the client is a stranger: the registration below starts without the demo
        // user's session.
        m_cookie.clear();
        QVERIFY(!json(get("/sync3/captcha/refresh/1")).value("url").toString().isEmpty());
        // A person would read the code off the picture; the test takes it from the server. It has
        // to be read after the refresh above, which makes the code that the form then has to name.
        const std::string code = m_server->lastCaptchaCode();
        QCOMPARE(json(post("/sync3/reg", form({{"RegForm[email]", "second@example.com"},
                                               {"RegForm[username]", "second"},
                                               {"RegForm[password]", "second1"},
                                               {"RegForm[password_confirm]", "second1"},
                                               {"RegForm[verifycode]", QString::fromStdString(code)}})))
                     .value("error")
                     .toInt(-5),
                 0);
        login("second@example.com", "second1");
        QVERIFY(rowsOf(dynamicData({{"last_sync_time", "0"}}), "mem").isEmpty());
    }

    void userInfoCarriesTheUserAndBothMd5Spellings()
    {
        login();
        // The settings go up as an array of one row but come back as a plain object inside "user",
        // which the skin_id check below relies on.
        const QJsonArray prefs{QJsonObject{{"skin_id", 2}, {"review_order", 1}, {"ts", 10}}};
        const QJsonObject reply = json(post("/sync3/userInfo", form({{"appId", "7"}, {"data_version", "1"},
                                                                    {"userpref", QJsonDocument(prefs).toJson()}})));
        QCOMPARE(reply.value("error").toInt(-5), 0);
        const QJsonObject user = reply.value("user").toObject();
        // Ids in this reply are wrapped in an object with the key "$id", so reading the id as a
        // plain string would give nothing.
        QCOMPARE(user.value("_id").toObject().value("$id").toString(), QString::fromLatin1(StandinStore::DemoUid));
        QCOMPARE(user.value("email").toString(), QStringLiteral("demo@example.com"));
        QCOMPARE(user.value("prefs").toObject().value("skin_id").toInt(), 2);
        QVERIFY(reply.value("serverTime").toDouble() > 0);
        // The digest is worked out from the file on disk, so the test follows when the served list
        // is rebuilt. Without the check for emptiness, a missing file would be hashed as no bytes
        // and only the comparison would hint at it.
        const QByteArray md5List = fileOf("books/packs/md5_vok_v1.zip");
        QVERIFY(!md5List.isEmpty());
        const QString md5 = QCryptographicHash::hash(md5List, QCryptographicHash::Md5).toHex();
        QCOMPARE(reply.value("md5s").toString(), md5);
        QCOMPARE(reply.value("md5smd5").toString(), md5);
    }

    // The uploaded exam must come back changed in three ways: the uid is the signed-in user's, not
    // the one sent; the time 500 is wrapped as an object with "sec"; and the sync mark is gone.
    void extendedInfoKeepsUploadedRowsAndSendsNewerBaseRows()
    {
        login();
        const QJsonArray exams{QJsonObject{{"uid", "someone else"}, {"bkid", "b1"}, {"ts", 500}, {"score", 80},
                                           {"sync", 0}}};
        const QJsonObject reply = json(post("/sync3/userExtendInfo",
                                            form({{"last_sync_time", "0"}, {"kbases[ts]", "0"},
                                                  {"exams", QJsonDocument(exams).toJson()}})));
        QCOMPARE(reply.value("error").toInt(-5), 0);
        const QJsonObject exam = reply.value("exams").toArray().first().toObject();
        QCOMPARE(exam.value("uid").toObject().value("$id").toString(), QString::fromLatin1(StandinStore::DemoUid));
        QCOMPARE(exam.value("ts").toObject().value("sec").toInt(), 500);
        QVERIFY(!exam.contains("sync"));
        // kbases[ts] is the newest time the client has for these rows. With 0 it gets the whole
        // set; with the far-off time in the next request nothing is newer and the array is empty.
        QVERIFY(reply.value("kbases").toArray().size() >= 3);
        QVERIFY(reply.value("sync_ts").toDouble() > 0);
        const QJsonObject later = json(post("/sync3/userExtendInfo", form({{"kbases[ts]", "4000000000"}})));
        QVERIFY(later.value("kbases").toArray().isEmpty());
    }

    // The server's own kbases are named in the language the program asks
    // in, beside the program's own word stock named in the edition's
    // language; the other languages' names stay on the server.
    void kbasesAreNamedInTheAskedLanguage_data()
    {
        // An empty first column means that no Accept-Language header is sent, which must give
        // English. The row with zh-CN shows that a region is accepted for its language.
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("phrases");
        QTest::addColumn<QString>("pictures");
        QTest::newRow("none") << QString() << "German"
                              << "German phrases"
                              << "Pictures";
        QTest::newRow("zh") << "zh-CN,zh;q=0.9"
                            << "德语"
                            << "德语短语"
                            << "看图识词";
        QTest::newRow("ja") << "ja"
                            << "ドイツ語"
                            << "ドイツ語フレーズ"
                            << "絵で覚える";
    }
    // Asks for the names by two routes, the base data and the extended information, since both
    // send kbase rows to the program.
    void kbasesAreNamedInTheAskedLanguage()
    {
        QFETCH(QString, accept);
        QFETCH(QString, words);
        QFETCH(QString, phrases);
        QFETCH(QString, pictures);
        login();
        httplib::Headers language;
        if (!accept.isEmpty())
            language.emplace("Accept-Language", accept.toStdString());
        const QJsonObject base = json(get("/sync3/baseData?appId=7", language));
        // Keyed by iid, so the checks don't depend on the order in which the server lists its
        // kbases.
        QMap<int, QString> names;
        for (const QJsonValue& kbase : base.value("kbases").toArray()) {
            names.insert(kbase.toObject().value("iid").toInt(), kbase.toObject().value("name").toString());
            QVERIFY(!kbase.toObject().contains("names"));
        }
        QCOMPARE(names.value(2), words);
        QCOMPARE(names.value(3), phrases);
        QCOMPARE(names.value(4), pictures);
        // The extended information's kbase rows too.
        httplib::Headers all = headers();
        // post() takes no extra headers, so the cookie and the language are joined by hand and the
        // request goes straight to the client. Without the cookie it would be refused for want of
        // a session.
        all.insert(language.begin(), language.end());
        const QJsonObject extended = json(m_client->Post("/sync3/userExtendInfo", all, form({{"kbases[ts]", "0"}}),
                                                         "application/x-www-form-urlencoded"));
        QStringList extendedNames;
        for (const QJsonValue& kbase : extended.value("kbases").toArray())
            extendedNames << kbase.toObject().value("name").toString();
        QVERIFY2(extendedNames.contains(words) && extendedNames.contains(phrases), qPrintable(extendedNames.join(',')));
    }

    // Asks for one book and three items, the last of which is no id at all. Two items have to come
    // back, in the order asked for, and the odd text must neither match anything nor spoil the
    // answer for the others.
    void linkedKrecordsComeFromThePacks()
    {
        login();
        const httplib::Result result
            = post("/sync3/linkData", form({{"books[0]", "5e0be10064656d6f03000002"},
                                             {"krecords[0]", "5e0be10064656d6f080007d1"},
                                             {"krecords[1]", "5e0be10064656d6f08000bb9"},
                                             {"krecords[2]", "'); drop table krecords; --"}}));
        QVERIFY(result);
        const QString reply = QString::fromStdString(result->body);
        // The order of the parts is the server's: krecords come first although the form names the
        // book first.
        QVERIFY(reply.startsWith("krecords,books&|"));
        const QList<QMap<QString, QString>> krecords = rowsOf(reply, "krecords");
        QCOMPARE(krecords.size(), 2);
        QCOMPARE(krecords.at(0).value("question"), QStringLiteral("apfel"));
        QCOMPARE(krecords.at(1).value("question"), QStringLiteral("guten tag"));
        QCOMPARE(rowsOf(reply, "books").value(0).value("name"), QStringLiteral("German Basics"));
    }

    // The book sync names the books a user learned in one field: each known
    // one comes back once, an id of no book brings nothing.
    void usedBooksAreAnsweredByTheirIds()
    {
        login();
        // Here the ids share one comma-separated field, unlike the numbered books[0] form. The
        // list holds a known id twice, one that looks right but belongs to no book, and one that
        // isn't an id; a single row has to remain.
        const httplib::Result result =
            post("/sync3/linkData",
                 form({{"data[BookIds]", "5e0be10064656d6f03000003,5e0be10064656d6f0300ffff,5e0be10064656d6f03000003,"
                                         "'); drop table books; --"}}));
        QVERIFY(result);
        const QString reply = QString::fromStdString(result->body);
        QVERIFY(reply.endsWith("{error:0}"));
        const QList<QMap<QString, QString>> books = rowsOf(reply, "books");
        QCOMPARE(books.size(), 1);
        QCOMPARE(books.first().value("_id"), QStringLiteral("5e0be10064656d6f03000003"));
        QCOMPARE(books.first().value("name"), QStringLiteral("German Phrases"));
        QVERIFY(rowsOf(reply, "krecords").isEmpty());
    }

    // Pairs each digest file with the archive it describes. The client compares the two after a
    // download, so a pair that doesn't match would make a good download look damaged.
    void servedZipsMatchTheirMd5Files_data()
    {
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QString>("zip");
        QTest::newRow("pack 1 as shipped") << "books/packs/pack_1.md5" << "books/packs/pack_1.zip";
        QTest::newRow("pack 2") << "books/packs/pack_2.md5" << "books/packs/pack_2.zip";
        QTest::newRow("pack 3") << "books/packs/pack_3.md5" << "books/packs/pack_3.zip";
        QTest::newRow("pack 4, pictures") << "books/packs/pack_4.md5"
                                          << "books/packs/pack_4.zip";
        QTest::newRow("voices of pack 2") << "books/packs/pack_2_voices.md5" << "books/packs/pack_2_voices.zip";
        QTest::newRow("voices of pack 3") << "books/packs/pack_3_voices.md5" << "books/packs/pack_3_voices.zip";
        QTest::newRow("books") << "books/packs/pack_vok_books_v1.md5" << "books/packs/pack_vok_books_v1.zip";
        QTest::newRow("md5 list") << "books/packs/md5_vok_v1.md5" << "books/packs/md5_vok_v1.zip";
        QTest::newRow("apps") << "download/sync/apps_7.md5" << "download/sync/apps_7.zip";
        QTest::newRow("app pictures") << "download/sync/img_apps_7.md5" << "download/sync/img_apps_7.zip";
    }
    void servedZipsMatchTheirMd5Files()
    {
        QFETCH(QString, md5);
        QFETCH(QString, zip);
        // The same files are to be found at the root and below /static/, so each pair is fetched
        // twice.
        for (const QString& prefix : {QStringLiteral("/"), QStringLiteral("/static/")}) {
            const httplib::Result digest = get((prefix + md5).toStdString());
            const httplib::Result archive = get((prefix + zip).toStdString());
            QVERIFY2(digest && digest->status == 200, qPrintable(prefix + md5));
            QVERIFY2(archive && archive->status == 200, qPrintable(prefix + zip));
            QCOMPARE(archive->get_header_value("Content-Type"), std::string("application/zip"));
            const QByteArray bytes = QByteArray::fromStdString(archive->body);
            // The whole body is compared, so the digest file must hold the hex digits in lower
            // case and nothing else, not even a line break at the end.
            QCOMPARE(QByteArray::fromStdString(digest->body),
                     QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        }
    }

    // The list is a zip of small digest files. Each entry is held against what the server really
    // offers under that name, and the names are then checked for being complete.
    void md5ListNamesWhatIsServed()
    {
        // QBuffer works on this array and QuaZip on the buffer, so both have to stay alive as long
        // as the archive is read.
        QByteArray bytes = fileOf("books/packs/md5_vok_v1.zip");
        QBuffer buffer(&bytes);
        QuaZip list(&buffer);
        QVERIFY(list.open(QuaZip::mdUnzip));
        QStringList names;
        for (bool more = list.goToFirstFile(); more; more = list.goToNextFile()) {
            const QString name = list.getCurrentFileName();
            // Opens the entry the archive currently stands on, so it has to be made anew after
            // each step of the loop.
            QuaZipFile entry(&list);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            // Two kinds of entry: for bookapp_x.md5 the last four characters are cut, and the
            // digest is that of books/bookapps/bookapp_x.png; other entries must equal the digest
            // file of the same name beside the packs.
            const QByteArray served = name.startsWith("bookapp_")
                                          ? QCryptographicHash::hash(fileOf("books/bookapps/" + name.left(name.size() - 4) + ".png"),
                                                                     QCryptographicHash::Md5)
                                                .toHex()
                                          : fileOf("books/packs/" + name);
            QCOMPARE(entry.readAll(), served);
            names << name;
        }
        // Sorted because the order inside the archive is of no concern. The dot sorts before the
        // underscore, so pack_2.md5 stands ahead of pack_2_voices.md5 in the expected list.
        names.sort();
        QCOMPARE(names.filter("pack_"), QStringList({"pack_1.md5", "pack_2.md5", "pack_2_voices.md5", "pack_3.md5",
                                                     "pack_3_voices.md5", "pack_4.md5"}));
        QCOMPARE(names.filter("bookapp_").size(), 1);
    }

    // The picture book's items name their pictures, and each picture is in
    // the pack where the program keeps it and on the image server where it
    // fetches one it lacks: the same decodable bytes at both places.
    void thePicturePackHoldsThePicturesItsItemsName()
    {
        login();
        QByteArray zipped = fileOf("books/packs/pack_4.zip");
        QBuffer buffer(&zipped);
        QuaZip archive(&buffer);
        QVERIFY(archive.open(QuaZip::mdUnzip));
        // Unpacked once into a map from the path inside the archive to its bytes, so that the
        // items can look up their pictures in any order.
        QMap<QString, QByteArray> entries;
        for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile()) {
            QuaZipFile entry(&archive);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            entries.insert(archive.getCurrentFileName(), entry.readAll());
        }
        QVERIFY(entries.contains("pack_4.rdb"));

        const QString book = QStringLiteral("5e0be10064656d6f03000004");
        QList<QPair<QString, QString>> fields{{"books[0]", book}};
        // Makes the 24 item ids from a fixed front and a six-digit hex number. For n = 1 the field
        // is krecords[0] and 4001 becomes 000fa1, so the id ends in 08000fa1.
        for (int n = 1; n <= 24; ++n)
            fields << qMakePair(QStringLiteral("krecords[%1]").arg(n - 1),
                                QStringLiteral("5e0be10064656d6f08%1").arg(4000 + n, 6, 16, QLatin1Char('0')));
        const httplib::Result result = post("/sync3/linkData", form(fields));
        QVERIFY(result);
        const QList<QMap<QString, QString>> items = rowsOf(QString::fromStdString(result->body), "krecords");
        QCOMPARE(items.size(), 24);
        QSet<QByteArray> pictures;
        for (const auto& item : items) {
            QCOMPARE(item.value("qtype"), QStringLiteral("1"));
            QCOMPARE(item.value("bkid"), book);
            // notes1 lists the numbers of the item's pictures, one to three of them. Its commas
            // are part of the value: rowsOf() has already split the row and undone the escapes.
            const QStringList numbers = item.value("notes1").split(',');
            QVERIFY2(numbers.size() >= 1 && numbers.size() <= 3, qPrintable(item.value("notes1")));
            for (const QString& number : numbers) {
                const QString file = QStringLiteral("krs/200101/%1_%2.jpg").arg(item.value("_id"), number);
                // The pack keeps pictures in a folder named by the book id, while the server's
                // path has /books/ in its place; the rest of the path is the same. A picture
                // missing from the pack gives empty bytes and fails to decode.
                const QByteArray packed = entries.value(book + "/" + file);
                QVERIFY2(!QImage::fromData(packed, "JPG").isNull(), qPrintable(file));
                const httplib::Result served = get("/books/" + file.toStdString());
                QVERIFY2(served && served->status == 200, qPrintable(file));
                QCOMPARE(QByteArray::fromStdString(served->body), packed);
                pictures.insert(packed);
            }
        }
        // Every picture is a picture of its own, and the pack holds no more.
        QCOMPARE(pictures.size(), entries.size() - 1);
    }

    // An item's id is its own across every book the program ships and the
    // server offers: learning data, notes and look-ups find an item by it,
    // so two items sharing one would share a memory. (The server offers the
    // shipped first pack too: one pack, under one name.)
    void noTwoItemsShareAnId()
    {
        QStringList files;
        for (const QString& name : QDir(VokTest::binDir() + "/packs").entryList({"pack_*.rdb"}))
            files << VokTest::binDir() + "/packs/" + name;
        for (const QString& name : QDir(VokTest::binDir() + "/standin/sync/packs").entryList({"pack_*.rdb"}))
            files << VokTest::binDir() + "/standin/sync/packs/" + name;
        // Guards against a pass on nothing: with a wrong directory the loops above would find no
        // packs and there would be no ids to compare.
        QVERIFY2(files.size() >= 6, qPrintable(files.join(' ')));
        // Maps an item id to the file name of the pack it was first seen in, across all the files.
        QHash<QString, QString> owner;
        for (const QString& file : qAsConst(files)) {
            const QString name = "ids:" + file;
            {
                // The inner block ends the life of the query and the connection object before
                // removeDatabase(); Qt warns about a connection still in use when one of them is
                // alive. Each file gets a connection name of its own, as addDatabase() would
                // replace one of the same name.
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
                db.setDatabaseName(file);
                db.setConnectOptions("QSQLITE_OPEN_READONLY");
                QVERIFY2(db.open(), qPrintable(file));
                QSqlQuery query(db);
                QVERIFY(query.exec("select _id from krecords"));
                while (query.next()) {
                    const QString id = query.value(0).toString();
                    // The bare file name, not the path, so that a pack lying in both directories
                    // counts as one owner and its repeated ids are accepted.
                    const QString pack = QFileInfo(file).fileName();
                    QVERIFY2(!owner.contains(id) || owner.value(id) == pack,
                             qPrintable(id + " in " + owner.value(id) + " and " + pack));
                    owner.insert(id, pack);
                }
            }
            QSqlDatabase::removeDatabase(name);
        }
    }

    // The column from is the first byte expected in the body. With ranges ignored, the client asks
    // for byte 999 but must get status 200 and the file from byte 0.
    void rangesAreAnswered_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("from");
        QTest::newRow("no range") << "" << "" << 200 << 0;
        QTest::newRow("from byte 999") << "bytes=999-" << "" << 206 << 999;
        QTest::newRow("server ignoring ranges") << "bytes=999-" << "norange" << 200 << 0;
    }
    void rangesAreAnswered()
    {
        QFETCH(QString, range);
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(int, from);
        const QByteArray whole = fileOf("books/packs/pack_2.zip");
        // Byte 999 has to exist with something after it; in a shorter file the range would be
        // beyond the end and call for another answer.
        QVERIFY(whole.size() > 1000);
        StandinSwitch rule;
        if (!fault.isEmpty()) {
            QVERIFY(StandinSwitch::parse(fault.toStdString(), rule));
            m_server->switches().set("/books/packs/pack_2.zip", rule);
        }
        const httplib::Headers extra = range.isEmpty() ? httplib::Headers() : httplib::Headers{{"Range", range.toStdString()}};
        const httplib::Result result = get("/books/packs/pack_2.zip", extra);
        QVERIFY(result);
        QCOMPARE(result->status, status);
        QCOMPARE(QByteArray::fromStdString(result->body), whole.mid(from));
        // The last byte is named inclusively, one less than the size. For a file of 1500 bytes the
        // header reads "bytes 999-1499/1500" and the body has 501 bytes.
        if (status == 206)
            QCOMPARE(result->get_header_value("Content-Range"),
                     QStringLiteral("bytes %1-%2/%3").arg(from).arg(whole.size() - 1).arg(whole.size()).toStdString());
    }

    // A switch is written as a path, an equals sign and a fault, with details after a colon where
    // the fault needs them. The kind of an invalid row is a filler and isn't compared.
    void switchesReadFromTheCommandLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("kind");
        QTest::newRow("redirect") << "/a=redirect:/b" << true << int(StandinSwitch::Redirect);
        QTest::newRow("auth") << "/a=auth:user:secret" << true << int(StandinSwitch::Unauthorized);
        QTest::newRow("500 on a prefix") << "/books/*=500" << true << int(StandinSwitch::ServerError);
        QTest::newRow("stall") << "/a=stall:200" << true << int(StandinSwitch::Stall);
        QTest::newRow("miss a part") << "/sync3/dynamicData=miss:mem" << true << int(StandinSwitch::MissPart);
        QTest::newRow("stall without time") << "/a=stall" << false << 0;
        QTest::newRow("auth without password") << "/a=auth:user" << false << 0;
        QTest::newRow("unknown kind") << "/a=explode" << false << 0;
        QTest::newRow("no path") << "500" << false << 0;
    }
    void switchesReadFromTheCommandLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, kind);
        std::string path;
        StandinSwitch rule;
        // The verdict is compared for every row, the kind only for valid ones, since a refused
        // text promises nothing about what the rule holds afterwards.
        QCOMPARE(StandinSwitch::parseAssignment(text.toStdString(), path, rule), valid);
        if (valid)
            QCOMPARE(int(rule.kind), kind);
    }

    // Plays three faults one after the other on the same server: a redirect, a demand for
    // credentials and a broken transfer. It also checks how a rule ends, by being used up and by
    // clear().
    void switchesPlayTheirFaults()
    {
        const std::string file = "/books/packs/pack_1.md5";
        const std::string md5 = fileOf("books/packs/pack_1.md5").toStdString();
        StandinSwitch rule;
        QVERIFY(StandinSwitch::parse("redirect:/books/packs/pack_2.md5", rule));
        // Limits the rule to one request, which is how a fault that goes away on a second try is
        // played.
        rule.times = 1;
        m_server->switches().set(file, rule);
        httplib::Result result = get(file);
        QCOMPARE(result->status, 302);
        QCOMPARE(result->get_header_value("Location"), std::string("/books/packs/pack_2.md5"));
        QVERIFY(!result->body.empty());
        // Used up: the next request gets the file.
        QCOMPARE(get(file)->body, md5);

        // Parses into the same rule object that had times set to 1. The two 401 replies in a row
        // below count on the new rule lasting longer than one request.
        QVERIFY(StandinSwitch::parse("auth:reader:open sesame", rule));
        m_server->switches().set("/books/*", rule);
        QCOMPARE(get(file)->status, 401);
        QVERIFY(get(file)->has_header("WWW-Authenticate"));
        // Basic authentication sends user and password joined by a colon, in base64. The password
        // has a space, so the rule's text must be kept whole after the second colon.
        const httplib::Headers credentials{
            {"Authorization", "Basic " + QByteArray("reader:open sesame").toBase64().toStdString()}};
        QCOMPARE(get(file, credentials)->body, md5);

        QVERIFY(StandinSwitch::parse("truncate", rule));
        m_server->switches().set("/books/*", rule);
        // The connection closes before the announced length.
        result = get("/books/packs/pack_1.zip");
        // A client may report a cut transfer as a failed request or hand over the bytes it got;
        // either will do, as long as it isn't the whole file.
        QVERIFY(!result || result->body.size() < static_cast<size_t>(fileOf("books/packs/pack_1.zip").size()));
        m_server->switches().clear();
        QCOMPARE(get(file)->body, md5);
    }

    // Two faults inside a reply that still looks successful, for trying out how the program copes:
    // a part left out and a part with a broken row.
    void syncRepliesCanBeBroken()
    {
        login();
        const QString header = "_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo";
        const QList<QPair<QString, QString>> upload{{"raw_mems_headers", header}, {"raw_mems", memUpload("k1", 1, 100, "")}};
        StandinSwitch rule;
        QVERIFY(StandinSwitch::parse("miss:mem", rule));
        m_server->switches().set("/sync3/dynamicData", rule);
        QString reply = dynamicData(upload);
        // With mem left out, its name is missing from the list as well as its text, so sync_ts now
        // comes first. The reply still ends with the mark of success.
        QVERIFY(reply.startsWith("sync_ts&|"));
        QVERIFY(reply.endsWith("{error:0}"));
        QVERIFY(StandinSwitch::parse("malformed", rule));
        m_server->switches().set("/sync3/dynamicData", rule);
        reply = dynamicData(upload);
        QCOMPARE(partText(reply, "mem").split('\n').value(1), QStringLiteral("malformed"));
    }

    void loginAsksForACheckCodeAfterFailures()
    {
        const auto attempt = [this](const QString& password, const QString& code) {
            return json(post("/sync3/login", form({{"LoginForm[email]", "demo@example.com"},
                                                   {"LoginForm[password]", password},
                                                   {"LoginForm[verifycode]", code}})));
        };
        // The first two wrong passwords are refused without further demands. The third reply
        // already says that a code is required, so the client can show the picture before the next
        // attempt.
        for (int i = 1; i <= 3; ++i) {
            const QJsonObject reply = attempt("wrong", "");
            QCOMPARE(reply.value("error").toInt(), 1);
            QCOMPARE(reply.value("verifyCodeRequired").toBool(), i >= 3);
            QVERIFY(reply.value("errors").toObject().contains("password"));
        }
        // Now even the right password needs the code the picture shows.
        QVERIFY(attempt("demo1234", "").value("errors").toObject().contains("verifycode"));
        get("/sync3/captcha/refresh/1");
        // The same password that was refused a moment ago is accepted together with the code,
        // which shows that the failures called for a code and didn't lock the account.
        QCOMPARE(attempt("demo1234", QString::fromStdString(m_server->lastCaptchaCode())).value("error").toInt(-5), 0);
    }

    // The texts of a refusal are in the language the client asks for;
    // English without a header or for a language it does not write. The
    // reply's fields are the same in each.
    void refusalsSpeakTheAskedLanguage_data()
    {
        // The texts expected for two refusals, a wrong login and a missing session, for each
        // header sent.
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("session");
        const QString english = QStringLiteral("Incorrect email or password.");
        const QString chinese = QStringLiteral("邮箱或密码不正确。");
        const QString japanese = QStringLiteral("メールアドレスまたはパスワードが正しくありません。");
        QTest::newRow("none") << QString() << english << "Your session has expired, please log in.";
        QTest::newRow("zh") << "zh" << chinese << "会话已过期，请重新登录。";
        QTest::newRow("ja") << "ja" << japanese << "セッションの有効期限が切れました。もう一度ログインしてください。";
        QTest::newRow("region and weights") << "zh-CN,zh;q=0.9,en;q=0.8" << chinese << "会话已过期，请重新登录。";
        // French has the highest weight but isn't among the server's languages, so the next by
        // weight is taken: Japanese with 0.5 before Chinese with 0.3. In the last row a weight of
        // 0 means that the language is not wanted, which leaves English.
        QTest::newRow("first known by weight") << "fr, ja;q=0.5, zh;q=0.3" << japanese
                                               << "セッションの有効期限が切れました。もう一度ログインしてください。";
        QTest::newRow("unknown") << "fr-FR" << english << "Your session has expired, please log in.";
        QTest::newRow("refused") << "ja;q=0" << english << "Your session has expired, please log in.";
    }
    void refusalsSpeakTheAskedLanguage()
    {
        QFETCH(QString, accept);
        // This local variable hides the member function login() for the rest of the test. That
        // fits here, since the second refusal needs a client that isn't signed in.
        QFETCH(QString, login);
        QFETCH(QString, session);
        httplib::Headers language = headers();
        if (!accept.isEmpty())
            language.emplace("Accept-Language", accept.toStdString());
        // The address belongs to no account. The refusal is still filed under "password" alone and
        // says "email or password", so the reply doesn't tell whether the address is known.
        const httplib::Result refused =
            m_client->Post("/sync3/login", language,
                           form({{"LoginForm[email]", "nobody@example.com"}, {"LoginForm[password]", "wrong"}}),
                           "application/x-www-form-urlencoded");
        const QJsonObject reply = json(refused);
        QCOMPARE(reply.value("error").toInt(), 1);
        QCOMPARE(reply.value("errors").toObject().keys(), QStringList{"password"});
        QCOMPARE(reply.value("errors").toObject().value("password").toArray().first().toString(), login);
        // Uses the same header set as the login attempt, with no session cookie in it. The direct
        // call doesn't go through keepCookie(), so nothing the first reply set can slip in.
        const QJsonObject expired =
            json(m_client->Post("/sync3/dynamicData", language, "", "application/x-www-form-urlencoded"));
        QCOMPARE(expired.value("error").toInt(), -1);
        QCOMPARE(expired.value("errmsg").toString(), session);
    }

    // The code takes two requests: the first returns an address as JSON, the second fetches the
    // picture from it.
    void checkCodeComesAsAnAddressThenAPicture()
    {
        const QJsonObject address = json(get("/sync3/captcha/refresh/1"));
        const QString url = address.value("url").toString();
        QVERIFY(!url.isEmpty());
        // The address comes without a leading slash, so one is put in front to make a request
        // path.
        const httplib::Result picture = get(("/" + url).toStdString());
        QVERIFY(picture);
        QCOMPARE(picture->get_header_value("Content-Type"), std::string("image/png"));
        QImage image;
        QVERIFY(image.loadFromData(QByteArray::fromStdString(picture->body), "PNG"));
        QCOMPARE(image.size(), QSize(100, 40));
        QCOMPARE(m_server->lastCaptchaCode().size(), size_t(4));
    }

    // The expected fields stand in alphabetical order, because QJsonObject::keys() returns them
    // sorted and the lists are compared as they are. An empty list means that the registration
    // goes through.
    void registrationNamesTheRefusedFields_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("rightCode");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("taken address and name") << "demo@example.com" << "demo" << "secret1" << true
                                                << QStringList({"email", "username"});
        QTest::newRow("not an address") << "nobody" << "new" << "secret1" << true << QStringList({"email"});
        QTest::newRow("short password") << "new@example.com" << "new" << "abc" << true << QStringList({"password"});
        QTest::newRow("wrong code") << "new@example.com" << "new" << "secret1" << false << QStringList({"verifycode"});
        QTest::newRow("accepted") << "new@example.com" << "new" << "secret1" << true << QStringList();
    }
    void registrationNamesTheRefusedFields()
    {
        QFETCH(QString, email);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, rightCode);
        QFETCH(QStringList, fields);
        get("/sync3/captcha/refresh/1");
        // "x" can't be right by chance, since a code has four characters. The right one is read
        // after the refresh, which makes a new code.
        const QString code = rightCode ? QString::fromStdString(m_server->lastCaptchaCode()) : QStringLiteral("x");
        const QJsonObject reply = json(post("/sync3/reg", form({{"RegForm[email]", email},
                                                               {"RegForm[username]", username},
                                                               {"RegForm[password]", password},
                                                               {"RegForm[password_confirm]", password},
                                                               {"RegForm[verifycode]", code}})));
        QCOMPARE(reply.value("errors").toObject().keys(), fields);
        // Ties the two parts of the reply together: error is 0 exactly when no field is refused. A
        // reply without "error" reads as -5 and fails the accepted row.
        QCOMPARE(reply.value("error").toInt(-5) == 0, fields.isEmpty());
        if (fields.isEmpty())
            login(email, password);
    }

    // Goes the whole way of a forgotten password: ask with a check code, take the ticket from the
    // mail, set a new password, try the ticket again, sign in, and then try a change with the
    // wrong current password.
    void passwordRecoveryUsesTheMailedTicketOnce()
    {
        get("/sync3/captcha/refresh/1");
        QCOMPARE(json(post("/sync3/askForRecoverPassword",
                           form({{"AskForRecoverPasswordForm[email]", "demo@example.com"},
                                 {"AskForRecoverPasswordForm[verifycode]",
                                  QString::fromStdString(m_server->lastCaptchaCode())}})))
                     .value("error")
                     .toInt(-5),
                 0);
        const std::string ticket = m_server->lastTicket("demo@example.com");
        QVERIFY(!ticket.empty());
        // The mailbox page stands in for the user's mail, so a person trying out the program can
        // find the ticket too.
        QVERIFY(get("/site/mailbox")->body.find(ticket) != std::string::npos);
        // Fetches a new check code for each attempt. A refusal of the second one can then be put
        // down to the used ticket and not to an old code.
        const auto recover = [&](const QString& password) {
            get("/sync3/captcha/refresh/1");
            return json(post("/sync3/recoverPassword",
                             form({{"RecoverPasswordForm[password]", password},
                                   {"RecoverPasswordForm[password_confirm]", password},
                                   {"RecoverPasswordForm[verifycode]", QString::fromStdString(m_server->lastCaptchaCode())},
                                   {"RecoverPasswordForm[ticket]", QString::fromStdString(ticket)}})));
        };
        QCOMPARE(recover("renewed1").value("error").toInt(-5), 0);
        QVERIFY(recover("again12").value("errors").toObject().contains("ticket"));
        // Signing in with the first new password shows that it took effect and that the refused
        // second attempt didn't replace it. It also gives the session that changePassword needs.
        login("demo@example.com", "renewed1");
        QCOMPARE(json(post("/sync3/changePassword", form({{"ChangePasswordForm[currentPassword]", "wrong"},
                                                         {"ChangePasswordForm[password]", "changed1"},
                                                         {"ChangePasswordForm[password_confirm]", "changed1"}})))
                     .value("errors")
                     .toObject()
                     .keys(),
                 QStringList{"currentPassword"});
    }

    // The sign-in at login/dumb answers with a page for a browser instead of JSON. Its cookie is
    // kept by post() and carries over to the site pages, which then show the user's name.
    void webSignInOpensTheSitePages()
    {
        const httplib::Result before = get("/site/zh/site/company/view/about");
        QCOMPARE(before->status, 200);
        QVERIFY(before->body.find("About us") != std::string::npos);
        QVERIFY(before->body.find("Signed in") == std::string::npos);
        const httplib::Result signIn
            = post("/sync3/login/dumb", form({{"LoginForm[email]", "demo@example.com"},
                                             {"LoginForm[password]", "demo1234"}, {"yt0", ""}}));
        QVERIFY(signIn->body.find("Signed in as demo") != std::string::npos);
        QVERIFY(get("/site/feedback/app/vok_win")->body.find("Signed in as demo") != std::string::npos);
        QCOMPARE(get("/site/nothing/here")->status, 404);
    }

    // The study plan the home page links to: a signed-in user sets a plan
    // for a kbase there and the user information carries it; nonsense is
    // refused and changes nothing.
    void thePlanPageKeepsTheUsersSchedules()
    {
        QVERIFY(get("/mykalvo/schedule")->body.find("Sign in") != std::string::npos);
        // Signs in through the web form, as a user coming from the home page would, not through
        // the sync form.
        post("/sync3/login/dumb",
             form({{"LoginForm[email]", "demo@example.com"}, {"LoginForm[password]", "demo1234"}, {"yt0", ""}}));
        const httplib::Result empty = get("/mykalvo/schedule");
        QCOMPARE(empty->status, 200);
        QVERIFY(empty->body.find("No study plan yet") != std::string::npos);
        // The plan is saved by a GET with its values in the query, and the longer path below
        // /site/zh/ leads to the same page. An empty bkid is accepted: the plan is then for the
        // kbase and not for one book.
        const httplib::Result saved = get("/site/zh/mykalvo/schedule?kbiid=1&count=15&time=0.5&bkid=");
        QVERIFY(saved->body.find("Saved") != std::string::npos);
        QVERIFY(saved->body.find("English") != std::string::npos);
        // Two kinds of nonsense: a plan of no items and no time, and a book id that isn't one. The
        // first names kbase 1 again, so it would overwrite the saved plan if it were taken; the
        // second would add one for kbase 2.
        QVERIFY(get("/mykalvo/schedule?kbiid=1&count=0&time=0")->body.find("That is no plan") != std::string::npos);
        QVERIFY(get("/mykalvo/schedule?kbiid=2&count=5&bkid=../x")->body.find("That is no plan") != std::string::npos);
        login();
        const QJsonArray schedules =
            json(post("/sync3/userInfo", form({{"appId", "7"}}))).value("user").toObject().value("schedules").toArray();
        // One plan with the first values left shows that neither refused request changed anything:
        // count is still 15 and no plan for kbase 2 has appeared.
        QCOMPARE(schedules.size(), 1);
        const QJsonObject plan = schedules.first().toObject();
        QCOMPARE(plan.value("kbiid").toInt(), 1);
        QCOMPARE(plan.value("count").toInt(), 15);
        QCOMPARE(plan.value("time").toDouble(), 0.5);
    }

    // The leaderboard ranks the accounts by the items they studied and marks
    // the signed-in one.
    void theLeaderboardRanksTheAccounts()
    {
        login();
        // Two rows joined by a comma make one flat list of 26 values, which the server has to cut
        // into rows by the 13 names in the header.
        dynamicData({{"last_sync_time", "0"},
                     {"raw_mems_headers", "_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo"},
                     {"raw_mems", memUpload("k1", 3, 1000, "") + "," + memUpload("k2", 4, 1000, "")}});
        const httplib::Result board = get("/memstat/toplist");
        QCOMPARE(board->status, 200);
        QVERIFY(board->body.find("Leaderboard") != std::string::npos);
        const size_t demo = board->body.find("<td>demo</td>");
        QVERIFY(demo != std::string::npos);
        // The search starts at the user's name, so that a 2 in an earlier cell isn't mistaken for
        // the number of studied items.
        QVERIFY(board->body.find("<td>2</td>", demo) != std::string::npos);
        QVERIFY(board->body.find("<tr class=\"me\">") != std::string::npos);
        // Signed out, nobody is marked.
        m_cookie.clear();
        QVERIFY(get("/site/zh/memstat/toplist")->body.find("<tr class=\"me\">") == std::string::npos);
    }

    void accountsAndRowsOutliveARestart()
    {
        // Declared before the servers and so destroyed after them: the directory is removed only
        // when neither server uses it any longer.
        QTemporaryDir data;
        StandinOptions options;
        options.root = m_server->root();
        options.dataDir = data.path().toStdString();
        std::string uid;
        {
            // The block ends the first server before the second one opens the same directory, as
            // in a real restart. The account and the row are put straight into the store, since
            // the test is about keeping them and not about the forms.
            StandinServer first(options);
            QVERIFY(first.start(0));
            uid = first.store().createAccount("kept@example.com", "kept", "kept123");
            QVERIFY(!uid.empty());
            QVERIFY(first.store().putRow(uid, "mem", {"k9", "{\"level\":7}", 5}));
        }
        StandinServer second(options);
        QVERIFY(second.start(0));
        const std::optional<StandinStore::Account> account = second.store().accountByEmail("kept@example.com");
        QVERIFY(account);
        QVERIFY(second.store().checkPassword(account->uid, "kept123"));
        // The uid is the one the first server gave out, so this also shows that an account keeps
        // its id over a restart and its rows stay attached to it.
        QCOMPARE(second.store().rowsSince(uid, "mem", 0).size(), size_t(1));
        // The demo account is seeded once, not again on every start.
        QVERIFY(second.store().accountByEmail(StandinStore::DemoEmail));
    }

    // A second server on the port of a running one does not start, and says
    // why: sharing the port, it would be handed some of the first one's
    // connections. A port freed by a stop is taken again at once.
    void aSecondServerCannotTakeARunningServersPort()
    {
        StandinOptions options;
        options.root = m_server->root();
        StandinServer second(options);
        // Noted while the first server is running, since the same number is needed again after it
        // has stopped.
        const int port = m_server->port();
        QVERIFY(!second.start(port));
        QVERIFY2(second.error().find("127.0.0.1:" + std::to_string(port) + " is already in use") != std::string::npos,
                 second.error().c_str());
        // Several requests, because a shared port could let a single one reach the right server by
        // luck.
        for (int i = 0; i < 4; ++i)
            QVERIFY(get("/nothing"));
        m_server->stop();
        // The same object starts after its failed attempt, so a failure must leave nothing behind
        // that prevents another start.
        QVERIFY2(second.start(port), second.error().c_str());
        QCOMPARE(second.port(), port);
    }

    // A client that keeps a connection open with a request not yet whole
    // does not hold a stop for the server's read time (five seconds).
    void aStopEndsConnectionsKeptOpen()
    {
        // A bare socket, because an HTTP client sends whole requests and the test needs one that
        // breaks off in the middle.
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, quint16(m_server->port()));
        QVERIFY(client.waitForConnected(5000));
        // A whole request answered: a worker of the server holds the connection.
        client.write("GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray reply;
        // The reply may come in several pieces, so they are gathered until the blank line that
        // ends the headers. HTTP/1.1 keeps the connection open afterwards by default.
        QVERIFY(QTest::qWaitFor([&] { return (reply += client.readAll()).contains("\r\n\r\n"); }, 5000));
        // Only the request line, without the blank line that would end the request, so the server
        // is left waiting for the rest.
        client.write("GET /nothing HTTP/1.1\r\n");
        QVERIFY(client.waitForBytesWritten(5000));
        QElapsedTimer clock;
        clock.start();
        m_server->stop();
        // Half of the five seconds: a stop that waited for the read time to run out would take
        // about twice this limit, and a slow machine still has room.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    void speechRunsTheProgramWithoutAShell()
    {
        // The server from init() names a program that doesn't exist, so speech is answered with
        // 503, service unavailable.
        QCOMPARE(get("/tts?tl=en&q=hello")->status, 503);
        // echo stands in for the speech program: what it prints is what it
        // was given, one argument each.
        StandinOptions options;
        options.root = m_server->root();
        options.speechProgram = "echo";
        StandinServer echoing(options);
        QVERIFY(echoing.start(0));
        httplib::Client client("127.0.0.1", echoing.port());
        QTemporaryDir dir;
        const QString marker = dir.path() + "/touched";
        // The text is chosen to show two kinds of misreading: it begins like an option, and it
        // holds a command that a shell would run and that would leave the marker file behind.
        const std::string text = "-w " + marker.toStdString() + " $(touch " + marker.toStdString() + ")";
        const httplib::Result result
            = client.Get(("/tts?tl=en;rm&q=" + QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString()).c_str());
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        QCOMPARE(result->get_header_value("Content-Type"), std::string("audio/wav"));
        // echo puts one space between its arguments, so the second space belongs to the text
        // itself: it is passed with a space in front, which stops its "-w" from being read as an
        // option. The language has been cut from "en;rm" to "en".
        QCOMPARE(result->body, "-v en --stdout  " + text + "\n");
        QVERIFY(!QFile::exists(marker));
    }

    // The demo book's words have recordings, spoken when asked for, where the
    // voice server and the sync server keep voice files; other paths and
    // words have none, and without a speech program there is no sound.
    void recordedVoicesAreSpokenWhereAsked_data()
    {
        // Three rows fetch the same recording by different paths. The others show what gives 404
        // (the static path, an unknown word, another kbase) and that a known recording gives 503
        // when nothing can speak it.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<int>("status");
        const QString voice = QStringLiteral("books/voices/1/voice/a/abandon.mp3");
        QTest::newRow("sync server") << "/" + voice << true << 200;
        QTest::newRow("voice server") << "/voice/" + voice << true << 200;
        QTest::newRow("voice server, path as the program joins it") << "/voice//" + voice << true << 200;
        QTest::newRow("static server") << "/static/" + voice << true << 404;
        QTest::newRow("a word outside the book") << "/books/voices/1/voice/z/zzzword.mp3" << true << 404;
        QTest::newRow("another kbase") << "/books/voices/2/voice/a/abandon.mp3" << true << 404;
        QTest::newRow("no speech program") << "/" + voice << false << 503;
    }
    void recordedVoicesAreSpokenWhereAsked()
    {
        QFETCH(QString, path);
        QFETCH(bool, speaking);
        QFETCH(int, status);
        // The speech program is chosen when a server is made, so the test needs a server of its
        // own; it shares the files of the one from init().
        StandinOptions options;
        options.root = m_server->root();
        // echo stands in for the speech program: what it prints is the sound.
        options.speechProgram = speaking ? "echo" : m_server->options().speechProgram;
        StandinServer server(options);
        QVERIFY(server.start(0));
        httplib::Client client("127.0.0.1", server.port());
        const httplib::Result result = client.Get(path.toStdString().c_str());
        QVERIFY(result);
        QCOMPARE(result->status, status);
        // Only a spoken reply has the echoed arguments as its body. The word is taken from the
        // file name without its ending: abandon.mp3 is spoken as "abandon".
        if (status == 200)
            QCOMPARE(result->body, std::string("-v en --stdout abandon\n"));
    }

    void speechSpeaksWhenTheProgramIsInstalled()
    {
        if (QStandardPaths::findExecutable("espeak-ng").isEmpty())
            QSKIP("espeak-ng is not installed");
        // speechProgram is left at its default here, unlike in the other tests, so this is the one
        // that goes through to real sound where the program is installed.
        StandinOptions options;
        options.root = m_server->root();
        StandinServer speaking(options);
        QVERIFY(speaking.start(0));
        httplib::Client client("127.0.0.1", speaking.port());
        const httplib::Result result = client.Get("/tts?tl=en&q=hello");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        // A WAV file starts with the letters RIFF, which is enough to tell sound from an error
        // text.
        QCOMPARE(result->body.substr(0, 4), std::string("RIFF"));
    }

    // The microblog area sends a token only back to this machine, and takes
    // posts only with a token it issued.
    void weiboAuthorisationAnswers_data()
    {
        // The location column holds the beginning of the expected address, since the denial
        // appends more after the question mark. Rows without a redirect leave it null, which any
        // text starts with.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location");
        // The return address is a URL inside a query, so it is encoded; its own colon and slashes
        // would otherwise stand bare in the request.
        const QString back = "redirect_uri=" + QUrl::toPercentEncoding("http://127.0.0.1:9/back");
        const QString away = "redirect_uri=" + QUrl::toPercentEncoding("http://example.com/back");
        QTest::newRow("page") << "/weibo/oauth2/authorize?client_id=1&" + back << 200 << QString();
        QTest::newRow("page without client") << "/weibo/oauth2/authorize?" + back << 400 << QString();
        QTest::newRow("page for another host") << "/weibo/oauth2/authorize?client_id=1&" + away << 400 << QString();
        QTest::newRow("allow") << "/weibo/oauth2/authorize/allow?" + back << 302
                               << "http://127.0.0.1:9/back#access_token=2.00standin1&expires_in=3600";
        QTest::newRow("allow to another host") << "/weibo/oauth2/authorize/allow?" + away << 400 << QString();
        QTest::newRow("deny") << "/weibo/oauth2/authorize/deny?" + back << 302 << "http://127.0.0.1:9/back?";
    }
    void weiboAuthorisationAnswers()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, location);
        const httplib::Result result = m_client->Get(path.toStdString().c_str());
        QVERIFY(result);
        QCOMPARE(result->status, status);
        const QString got = QString::fromStdString(result->get_header_value("Location"));
        QVERIFY2(got.startsWith(location), qPrintable(got));
        if (path.contains("/deny"))
            QVERIFY(got.contains("error=access_denied"));
        // Each row has a fresh server, so the count starts at 0. It becomes 1 only where
        // permission was given and the redirect sent; the refused request to allow another host
        // must not leave a token behind.
        QCOMPARE(m_server->weibo().issuedTokens().size(), size_t(path.contains("/allow") && status == 302 ? 1 : 0));
    }

    void weiboPostsNeedAnIssuedToken()
    {
        // Gets a token the way the program does, by allowing access. The reply itself isn't
        // needed, as the server can be asked for the tokens it issued.
        QVERIFY(m_client->Get("/weibo/oauth2/authorize/allow?redirect_uri=http%3A%2F%2F127.0.0.1%2Fb"));
        const std::string token = m_server->weibo().issuedTokens().front();
        // Hides the member post() inside this test: these requests go without the session cookie,
        // since the token in the body is what counts here.
        const auto post = [this](const std::string& body) {
            return m_client->Post("/weibo/2/statuses/update.json", body, "application/x-www-form-urlencoded");
        };
        httplib::Result result = post("access_token=2.00forged&status=hi");
        QCOMPARE(result->status, 401);
        result = post("access_token=" + token + "&status=");
        QCOMPARE(result->status, 400);
        // The encoded "&" and "=" have to arrive as part of the text; read too early they would
        // cut the status off after "a". The id 1 below shows that the two refused posts before it
        // used up no number.
        result = post("access_token=" + token + "&status=a%26b%3Dc");
        QCOMPARE(result->status, 200);
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value("id").toInt(), 1);
        StandinWeiboSwitches switches;
        // The two switches refuse a good post in different ways: refusePosts answers 400 as if the
        // text were at fault, rejectTokens answers 401 although the token was issued.
        switches.refusePosts = true;
        m_server->weibo().setSwitches(switches);
        QCOMPARE(post("access_token=" + token + "&status=again")->status, 400);
        switches.refusePosts = false;
        switches.rejectTokens = true;
        m_server->weibo().setSwitches(switches);
        QCOMPARE(post("access_token=" + token + "&status=again")->status, 401);
        // Five posts were sent and one was accepted, so the list must hold that one alone, with
        // its text decoded.
        QCOMPARE(m_server->weibo().posts().size(), size_t(1));
        QCOMPARE(m_server->weibo().posts().front().status, std::string("a&b=c"));
    }
};

// The test class is declared in a source file and not in a header, so the code moc generates for
// it has to be included here, after the class. Qt Test finds the tests and their _data functions
// through that meta-object code.
VOK_TEST_MAIN_CORE(TestStandinServer)
#include "tst_standinserver.moc"
