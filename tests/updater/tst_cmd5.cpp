#include <QBuffer>

#include "cmd5.h"
#include "voktest.h"

// The digest the updater checks packages with: RFC 1321's own test suite,
// over a block in memory and over a device read piece by piece.
class TestCmd5 : public QObject
{
    Q_OBJECT

private slots:
    void digestsMatchTheRfcTestSuite_data();
    void digestsMatchTheRfcTestSuite();
    void largeInputIsStreamedAcrossReadBoundaries();
    void unreadableDeviceGivesNoDigest();
};

void TestCmd5::digestsMatchTheRfcTestSuite_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("empty") << QByteArray() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest") << QByteArray("message digest")
                                    << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("alphanumerics")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << QByteArray("d174ab98d277d9f5a5611c2c9f419d9f");
    QTest::newRow("eighty digits") << QByteArray("1234567890").repeated(8)
                                   << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
}

void TestCmd5::digestsMatchTheRfcTestSuite()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);

    const CMD5 block(input.constData(), input.size());
    QVERIFY(block.hexDigest());
    QCOMPARE(QByteArray(block.hexDigest()), digest);

    QBuffer device(&input);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(CMD5::hexDigestOf(&device), digest);
}

void TestCmd5::largeInputIsStreamedAcrossReadBoundaries()
{
    // Larger than the reads of the stream, and not a multiple of them or of
    // the 64-byte block: every piece must reach the digest once.
    QByteArray input;
    for (int i = 0; i < 300001; ++i)
        input.append(char(i * 7 % 251));
    const CMD5 block(input.constData(), input.size());
    QBuffer device(&input);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const QByteArray streamed = CMD5::hexDigestOf(&device);
    QCOMPARE(streamed, QByteArray(block.hexDigest()));
}

void TestCmd5::unreadableDeviceGivesNoDigest()
{
    QBuffer closed;
    QVERIFY(CMD5::hexDigestOf(&closed).isEmpty());
    QVERIFY(CMD5::hexDigestOf(nullptr).isEmpty());
}

VOK_TEST_MAIN_CORE(TestCmd5)
#include "tst_cmd5.moc"
