/*
 * Checks the version comparison with two table-driven tests: one feeds pairs of texts to
 * VokVersionNumber::newer, the other parses a single text and compares both its validity and its
 * list of numbers. A slot ending in _data fills the rows, and Qt Test then runs the slot of the
 * same name once per row, fetching values by column name.
 */
#include "voktest.h"
#include "vokversionnumber.h"

// Version texts compared as numbers: a package is offered only when it is
// newer than the running program.
class TestUpdateVersion : public QObject
{
    Q_OBJECT

private slots:
    void newerComparesPartByPart_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        // The second parts decide here, 9 against 10; as plain text or as decimals 1.9 would come
        // out ahead.
        QTest::newRow("1.9 is not newer than 1.10") << "1.9" << "1.10" << false;
        QTest::newRow("1.10 is newer than 1.9") << "1.10" << "1.9" << true;
        // Missing trailing parts count as zero, so these tie in both directions, while 2.0.1 wins
        // with 1 against a missing 0.
        QTest::newRow("2.0 equals 2.0.0") << "2.0" << "2.0.0" << false;
        QTest::newRow("2.0.0 equals 2.0") << "2.0.0" << "2.0" << false;
        QTest::newRow("2.0.1 is newer than 2.0") << "2.0.1" << "2.0" << true;
        QTest::newRow("same version") << "1.10" << "1.10" << false;
        QTest::newRow("empty is never newer") << "" << "1.0" << false;
        QTest::newRow("text without digits is never newer") << "abc" << "1.0" << false;
        QTest::newRow("leading letter skipped") << "V2.1" << "2.0" << true;
        QTest::newRow("spaces around") << " 2.1 " << "2.0" << true;
        QTest::newRow("older major") << "1.99.99" << "2.0" << false;
        // An unreadable text on either side gives false, so nothing is offered when the running
        // version is unknown.
        QTest::newRow("running version unreadable") << "2.0" << "beta" << false;
        QTest::newRow("suffix of a part ignored") << "2.1rc" << "2.0" << true;
        // Reading stops at x with 2 and 0 collected; the 9 behind it must not count.
        QTest::newRow("part without digit ends the list") << "2.0.x.9" << "2.0" << false;
        // Has more digits than a quint64 can hold, and must still rank above 1.0.
        QTest::newRow("huge part does not wrap round") << "99999999999999999999999.0" << "1.0" << true;
        QTest::newRow("four parts") << "1.0.1.101" << "1.0.1.100" << true;
    }
    void newerComparesPartByPart()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, running);
        QFETCH(bool, newer);
        QCOMPARE(VokVersionNumber::newer(candidate, running), newer);
    }

    void partsOfAVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QVector<quint64>>("parts");
        QTest::newRow("plain") << "1.10.3" << true << QVector<quint64>{1, 10, 3};
        QTest::newRow("prefix") << "Version 3.2" << true << QVector<quint64>{3, 2};
        // The gap between the dots ends the list, yet the text stays valid because 4 was read
        // before it.
        QTest::newRow("empty part ends") << "4..5" << true << QVector<quint64>{4};
        QTest::newRow("no digit") << "v." << false << QVector<quint64>{};
    }
    void partsOfAVersion()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QVector<quint64>, parts);
        const VokVersionNumber version(text);
        QCOMPARE(version.isValid(), valid);
        QCOMPARE(version.parts(), parts);
    }
};

VOK_TEST_MAIN_CORE(TestUpdateVersion)
#include "tst_updateversion.moc"
