/*
 * Checks OlsLibrary when its shared library is absent, refuses to initialise, answers from a file
 * or answers from a local server, and checks when a VokUpdateInfo counts as an update. The library
 * tests make a program folder, copy the library in where one is wanted and write the answer before
 * constructing OlsLibrary, since isBound is settled by the constructor. getUpdateInfo then fills
 * the record and returns 0, or returns another value on failure.
 */
#include <QTcpServer>
#include <QThread>

#include "olslibrary.h"
#include "standinserver.h"
#include "thread_ols.h"
#include "vokpref.h"
#include "voktest.h"

class TestOlsLibrary : public QObject
{
    Q_OBJECT

    static bool installLibrary(const VokTest::ProgramDir& program)
    {
        return VokTest::copyFile(VokTest::binDir() + "/libzezozodiv.so", program.path() + "/libzezozodiv.so");
    }

    static QByteArray fileAddress(const VokTest::ProgramDir& program)
    {
        // Only turns the path into a file URL, so update.ini need not exist; the test without a
        // library never writes one.
        return QUrl::fromLocalFile(program.path() + "/update.ini").toEncoded();
    }

private slots:
    void missingLibraryReportsFailure()
    {
        VokTest::ProgramDir program;
        OlsLibrary library(fileAddress(program).constData());
        QVERIFY(!library.isBound());
        VokUpdateInfo info;
        // A marker, so that a failing call which cleared or filled the record would show.
        info.fields[1] = "untouched";
        QCOMPARE(library.getUpdateInfo("vok", "1.0", "ch", &info), -1);
        QCOMPARE(info.fields[1], std::string("untouched"));
    }

    void failedInitialisationIsNeverAsked()
    {
        VokTest::ProgramDir program;
        QVERIFY(installLibrary(program));
        // Number 5 would count as an update, so the empty field below shows that nothing was read
        // from a library that failed to initialise.
        program.writeFile("update.ini", "[library]\nfail_init=true\n[update]\nnumber=5\n");
        OlsLibrary library(fileAddress(program).constData());
        QVERIFY(!library.isBound());
        VokUpdateInfo info;
        QCOMPARE(library.getUpdateInfo("vok", "1.0", "ch", &info), -1);
        QVERIFY(info.fields[1].empty());
    }

    void answeringLibraryFillsTheRecord()
    {
        VokTest::ProgramDir program;
        QVERIFY(installLibrary(program));
        // Keys land in the record by position: number in field 1, url in 2, description in 3,
        // version in 6, importance in 7.
        program.writeFile("update.ini", "[update]\nnumber=7\nurl=http://127.0.0.1/p.exe\n"
                                        "description=<b>new</b>\nversion=2.0.1\nimportance=1\n");
        OlsLibrary library(fileAddress(program).constData());
        QVERIFY(library.isBound());
        VokUpdateInfo info;
        QCOMPARE(library.getUpdateInfo("vok", "1.0", "ch", &info), 0);
        QCOMPARE(info.fields[1], std::string("7"));
        QCOMPARE(info.fields[2], std::string("http://127.0.0.1/p.exe"));
        QCOMPARE(info.fields[3], std::string("<b>new</b>"));
        QCOMPARE(info.fields[6], std::string("2.0.1"));
        QCOMPARE(info.fields[7], std::string("1"));
        QVERIFY(info.hasUpdate());
    }

    void answersFromTheStandInServer()
    {
        VokTest::ProgramDir program;
        QVERIFY(installLibrary(program));
        QTemporaryDir root;
        // The folders under the root follow the address path: /ols/update is answered from
        // ols/update.json.
        QDir(root.path()).mkpath("ols");
        QFile reply(root.path() + "/ols/update.json");
        QVERIFY(reply.open(QIODevice::WriteOnly));
        reply.write(R"({"number":"4","version":"3.0.1","importance":"3","description":"<p>x</p>"})");
        reply.close();
        StandinServer server(root.path().toStdString());
        // Port 0 lets the system pick a free one, so port() is read only after the start.
        QVERIFY(server.start(0));
        const QByteArray address = "http://127.0.0.1:" + QByteArray::number(server.port()) + "/ols/update";
        OlsLibrary library(address.constData());
        QVERIFY(library.isBound());
        VokUpdateInfo info;
        QCOMPARE(library.getUpdateInfo("vok", "1.0", "ch", &info), 0);
        QCOMPARE(info.fields[6], std::string("3.0.1"));
        QCOMPARE(info.fields[7], std::string("3"));
        QVERIFY(info.hasUpdate());
        server.stop();
        // A service that cannot be reached is a failure, not "no update".
        QVERIFY(library.getUpdateInfo("vok", "1.0", "ch", &info) != 0);
    }

    void updateExistsOnlyForAPositiveNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("update");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-3" << false;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("positive") << "12" << true;
    }
    void updateExistsOnlyForAPositiveNumber()
    {
        QFETCH(QString, number);
        QFETCH(bool, update);
        VokUpdateInfo info;
        // Field 1 alone decides: "12" is an update, while "0", "-3", "abc" and an empty text are
        // not.
        info.fields[1] = number.toStdString();
        QCOMPARE(info.hasUpdate(), update);
    }
};

VOK_TEST_MAIN_CORE(TestOlsLibrary)
#include "tst_olslibrary.moc"
