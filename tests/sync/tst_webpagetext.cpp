/*
 * Calls the text functions behind the help pages, the sign-in page and the account dialogs
 * directly and compares their results, with no page shown and no request sent. Most tests pass
 * fixed strings; those that read pages, templates or server lists first write the files into the
 * folders of the fixture. That fixture is made anew for every test and data row, so files written
 * by one test are not meant for another. Several inputs hold characters with a meaning in HTML, in
 * forms or in QString::arg(), to show that values come through as plain text.
 */
#include <QDir>
#include <QUrl>

#include "aboutdialog.h"
#include "apppref.h"
#include "fixturedata.h"
#include "krecordcommentdialog.h"
#include "vokhtmltemplate.h"
#include "voklicensesheet.h"
#include "vokpref.h"
#include "vokserverlist.h"
#include "vokutils.h"
#include "vokwebpagetext.h"
#include "voktest.h"

using VokTest::DataFixture;

// The text work behind the web pages and account dialogs, without a web
// engine or a server: page texts, which pages may talk to the program, the
// server list, the comment form and the feedback mail.
class TestWebPageText : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    QString htmls() const { return VokWebPageText::htmlsDir(); }

private slots:
    void init() { m_fixture.reset(new DataFixture(AppPref::visitorUserId())); }
    void cleanup() { m_fixture.reset(); }

    void imageFolderRewrite_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const QString img = QUrl::fromLocalFile("/opt/p q/htmls/study_help/img/").toString(QUrl::FullyEncoded);
        QTest::newRow("every src") << "<img src=\"img/a.png\"><img src=\"img/b.png\">"
                                   << "<img src=\"" + img + "a.png\"><img src=\"" + img + "b.png\">";
        // From here on the rows differ from the rewritten form in one point each, the quotes, the
        // folder, the case or the missing attribute, and must come back unchanged.
        QTest::newRow("single quotes stay") << "<img src='img/a.png'>" << "<img src='img/a.png'>";
        QTest::newRow("other folder stays") << "<img src=\"pic/img/a.png\">" << "<img src=\"pic/img/a.png\">";
        QTest::newRow("upper case stays") << "<img SRC=\"img/a.png\">" << "<img SRC=\"img/a.png\">";
        QTest::newRow("text mention stays") << "see img/a.png" << "see img/a.png";
    }
    void imageFolderRewrite()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(VokWebPageText::withImageFolder(html, "/opt/p q/htmls/study_help/"), expected);
    }

    void signInHints_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("expected");
        // The marker is replaced at each place it occurs, with empty text to show a paragraph or
        // with display:none to hide it.
        QTest::newRow("nobody signed in shows the hints") << false << "<p style=\"\">a</p><p style=\"\">b</p>";
        QTest::newRow("an account hides them") << true
                                               << "<p style=\"display:none\">a</p><p style=\"display:none\">b</p>";
    }
    void signInHints()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, expected);
        QCOMPARE(VokWebPageText::withSignInHints("<p style=\"_SHOW_\">a</p><p style=\"_SHOW_\">b</p>", signedIn),
                 expected);
    }

    void registrationScheme_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("exact") << "_registration_scheme" << true;
        // Only the start of the text is compared, so a page may add something after the scheme,
        // but nothing before it.
        QTest::newRow("with more after it") << "_registration_scheme?from=quick" << true;
        QTest::newRow("after other characters") << "x_registration_scheme" << false;
        QTest::newRow("case differs") << "_Registration_scheme" << false;
        QTest::newRow("empty") << "" << false;
    }
    void registrationScheme()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QCOMPARE(VokWebPageText::isRegistrationScheme(text), opens);
    }

    // A page is accepted either as a file under the htmls folder or as an address with the
    // server's scheme, host and port; the refused rows each miss in one respect.
    void trustedPages_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("htmls file") << QUrl::fromLocalFile("/app/htmls/quick_help/quick.html") << true;
        // The path begins with the same characters as /app/htmls, so a comparison of bare prefixes
        // without the following slash would accept it.
        QTest::newRow("file beside htmls") << QUrl::fromLocalFile("/app/htmlsx/a.html") << false;
        // The path starts inside the folder, but once the dots are resolved it is
        // /app/secret.html.
        QTest::newRow("file out through ..") << QUrl::fromLocalFile("/app/htmls/../secret.html") << false;
        QTest::newRow("server page") << QUrl("http://127.0.0.1:8765/site/feedback") << true;
        QTest::newRow("server host, other port") << QUrl("http://127.0.0.1:8766/site") << false;
        QTest::newRow("server host, https") << QUrl("https://127.0.0.1:8765/site") << false;
        QTest::newRow("other host") << QUrl("http://example.org:8765/") << false;
        QTest::newRow("ftp") << QUrl("ftp://127.0.0.1:8765/") << false;
    }
    void trustedPages()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, trusted);
        QCOMPARE(VokWebPageText::isTrustedPage(url, "/app/htmls", "http://127.0.0.1:8765/"), trusted);
    }

    void signInDocumentEscapesEveryValue()
    {
        // The password holds a quote, a less-than sign and %2, which looks like a marker of
        // QString::arg().
        const QString document =
            VokWebPageText::signInDocument("http://127.0.0.1:9/", "a&b@example.org", "a\"b<c%2", "Loading");
        // The server address already ends with a slash, so the path must be joined without
        // doubling it.
        QVERIFY(document.contains("action=\"http://127.0.0.1:9/sync3/login/dumb\""));
        QVERIFY(document.contains("name=\"LoginForm[email]\" value=\"a&amp;b@example.org\""));
        // The quote and the less-than sign are escaped, or they would end the attribute early. The
        // %2 stays as typed; a later replacement must not fill it with another value.
        QVERIFY(document.contains("type=\"password\" value=\"a&quot;b&lt;c%2\""));
        QVERIFY(document.contains("<div>Loading...</div>"));
    }

    void htmlsFilesStayInTheirFolder()
    {
        QVERIFY(VokTest::writeFile(htmls() + "/quick_help/quick.html", "quick"));
        // The file really exists, so the empty results for it below come from its place outside
        // the folder and not from a failed read.
        QVERIFY(VokTest::writeFile(m_fixture->programDir() + "/outside.html", "outside"));
        QCOMPARE(VokWebPageText::readHtmlsFile("quick_help/quick.html"), QString("quick"));
        QCOMPARE(VokWebPageText::readHtmlsFile("../outside.html"), QString());
        QCOMPARE(VokWebPageText::readHtmlsFile(m_fixture->programDir() + "/outside.html"), QString());
        // A missing file gives the same null-like empty text as a refused one, so callers cannot
        // tell the two apart.
        QCOMPARE(VokWebPageText::readHtmlsFile("missing.html"), QString());

        // The edition's own page comes first; the other edition's is not read.
        QVERIFY(VokTest::writeFile(htmls() + "/quick_help/quick.zh.html", "quick zh"));
        QVERIFY(VokTest::writeFile(htmls() + "/quick_help/quick.ja.html", "quick ja"));
        QCOMPARE(VokWebPageText::readHtmlsFile("quick_help/quick.html"), QString("quick zh"));
        // With an edition page outside the folder as well, the test shows that the choice of
        // edition does not lead around the folder check.
        QVERIFY(VokTest::writeFile(m_fixture->programDir() + "/outside.zh.html", "outside zh"));
        QCOMPARE(VokWebPageText::readHtmlsFile("../outside.html"), QString());
    }

    void templateIsKeptUnlessTheCacheIsOff_data()
    {
        QTest::addColumn<bool>("cacheOff");
        QTest::newRow("cache on") << false;
        QTest::newRow("cache off") << true;
    }
    void templateIsKeptUnlessTheCacheIsOff()
    {
        QFETCH(bool, cacheOff);
        // Set before the template is loaded, so that both loads below run under the same setting.
        Vok::settings()->setValue("disable_css_cache", cacheOff);
        const QString file = htmls() + "/study_help/study.html";
        QVERIFY(VokTest::writeFile(file, "<body style=\"background:_BG_COLOR_\">one</body>"));
        VokHtmlTemplate page;
        page.setBackgroundColor("#fff");
        page.load("study_help/study.html");
        QCOMPARE(page.text(), QString("<body style=\"background:#fff\">one</body>"));
        // The file changes between two loads by the same object, so the second text tells whether
        // it came from the file or from memory.
        QVERIFY(VokTest::writeFile(file, "two"));
        page.load("study_help/study.html");
        // With the cache on, the first text is kept with its colour filled in; with it off, the
        // new file is read.
        QCOMPARE(page.text(), cacheOff ? QString("two") : QString("<body style=\"background:#fff\">one</body>"));
        // Puts the cache back on for whatever runs next in this process.
        Vok::settings()->setValue("disable_css_cache", false);
    }

    void serverListOrderAndDuplicates()
    {
        const QString root = m_fixture->programDir() + "/servers";
        // The name same occurs in both files with different addresses, ports 2 and 3, to show that
        // equal names are not merged.
        QVERIFY(VokTest::writeFile(root + "/servers_local.txt", "local=http://127.0.0.1:1/\nsame=http://127.0.0.1:2/\n"));
        // The second name is written as UTF-8 bytes and must be decoded as such.
        QVERIFY(VokTest::writeFile(root + "/servers.txt",
                                   "same=http://127.0.0.1:3/\n\xe6\x9c\x8d\xe5\x8a\xa1=http://127.0.0.1:4/\n"));
        QStringList seen;
        for (const VokServerList::Server& server : VokServerList::read(root))
            seen << server.name + " " + server.url;
        // The local file's servers come first, then those of servers.txt, each in the order of its
        // lines, and both entries called same remain.
        QCOMPARE(seen, QStringList({"local http://127.0.0.1:1/", "same http://127.0.0.1:2/",
                                    "same http://127.0.0.1:3/",
                                    QString::fromUtf8("\xe6\x9c\x8d\xe5\x8a\xa1") + " http://127.0.0.1:4/"}));
        // A folder without lists still gives one entry, the default server, so the list is not
        // left empty.
        const QList<VokServerList::Server> none = VokServerList::read(root + "/missing");
        QCOMPARE(none.size(), 1);
        QCOMPARE(none.first().name, QString("kalvo-pelmo"));
        QCOMPARE(none.first().url, AppPref::defaultServerDomain());
    }

    void commentBodyEncodesEveryValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("form characters") << "a&b=c d" << "a%26b%3Dc%20d";
        // Each accented letter is two UTF-8 bytes, C3 and A9, and each byte is encoded by itself.
        QTest::newRow("non-ASCII as UTF-8") << QString::fromUtf8("\xc3\xa9t\xc3\xa9") << "%C3%A9t%C3%A9";
        // A bare plus would be read as a blank in a form, so it has to go out as %2B.
        QTest::newRow("percent and plus") << "50%+1" << "50%25%2B1";
        // If the body were built by chained arg() calls on raw text, these markers would be
        // replaced by later values; encoded, they arrive as %251%252.
        QTest::newRow("arg markers") << "%1%2" << "%251%252";
    }
    void commentBodyEncodesEveryValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        // The other three values are encoded too: bk%1 becomes bk%251, kr& becomes kr%26 and c=1
        // becomes c%3D1. The brackets in the field names stay as they are.
        QCOMPARE(KrecordCommentDialog::commentBody("bk%1", "kr&", "c=1", text),
                 "PostForm[postId]=krecord_comments&PostForm[params][bookId][$id]=bk%251"
                 "&PostForm[params][krecordId][$id]=kr%26&PostForm[verifycode]=c%3D1&PostForm[text]="
                     + encoded + "&yt0=");
    }

    void feedbackMailHasNoSpacesAndRealLineBreaks()
    {
        const QUrl mail = AboutDialog::feedbackMail("Vok App", "Ann Lee");
        QCOMPARE(mail.scheme(), QString("mailto"));
        const QString text = mail.toString(QUrl::FullyEncoded);
        QVERIFY2(text.startsWith(QString("mailto:") + AboutDialog::SupportMailAddress + "?subject="), qPrintable(text));
        // Spaces went as %20, "{BR}" became line breaks; nothing else is left raw.
        QVERIFY(!text.contains(' '));
        QVERIFY(!text.contains("{BR}"));
        // The address is split while still encoded and decoded only afterwards, so an ampersand
        // inside a value could not be taken for the start of the body.
        const QString subject = QUrl::fromPercentEncoding(text.section("subject=", 1).section("&body=", 0, 0).toUtf8());
        const QString body = QUrl::fromPercentEncoding(text.section("&body=", 1).toUtf8());
        QCOMPARE(subject, QString("User feedback - Vok App Linux version"));
        QCOMPARE(body, QString("We neen your feedback\nThank you for your questions and suggestions to Vok App.\n\nAnn Lee"));
    }

    void agreementLineBreaks()
    {
        // False marks plain text: each line break turns into a br tag, the last one included, and
        // the break itself goes.
        QCOMPARE(VokLicenseSheet::agreementHtml("one\ntwo\n", false), QString("one<br/>two<br/>"));
        // True marks text that is already HTML, which comes back unchanged with its line break.
        QCOMPARE(VokLicenseSheet::agreementHtml("<p>one</p>\n", true), QString("<p>one</p>\n"));
    }
};

VOK_TEST_MAIN(TestWebPageText)
#include "tst_webpagetext.moc"
