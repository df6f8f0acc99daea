/*
 * Checks two pure text functions with tables of inputs and expected results. The length is counted
 * in GBK bytes, two for a Chinese character and one for an ASCII letter, with a link counted as at
 * most 20, and the sum is halved and rounded up. The text of an item is made from its question and
 * answer, cut to 120 bytes, and followed by a link to the item.
 */
#include <QtTest>

#include "vokkrecord.h"
#include "vokweibotext.h"

// How long a post counts as the microblog service counts it, and the text a
// shared item posts: plain text work, no service and no files.
class TestVokWeiboText : public QObject
{
    Q_OBJECT

private slots:
    void lengthAsTheServiceCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        // 12 characters of address and 188 letters make 200.
        const QString longLink = "http://a.bc/" + QString(188, 'x');
        QTest::newRow("280 letters") << QString(280, 'a') << 140;
        QTest::newRow("281 letters") << QString(281, 'a') << 141;
        // Three bytes give (3 + 1) / 2 = 2.
        QTest::newRow("odd count rounds up") << QStringLiteral("abc") << 2;
        QTest::newRow("blanks only") << QStringLiteral("   \n  ") << 0;
        QTest::newRow("blanks around are trimmed") << QStringLiteral("  ab  ") << 1;
        QTest::newRow("Chinese counts one each") << QString::fromUtf8("学习单词") << 4;
        // Two Chinese characters are 4 bytes, the blank 1 and the letters 2; 7 rounds up to 4.
        QTest::newRow("Chinese and letters") << QString::fromUtf8("背了 ab") << (4 + 1 + 2 + 1) / 2;
        // 12 characters are below the limit of 20, so they count as they are: 12 / 2 = 6.
        QTest::newRow("short link counts its length") << QStringLiteral("http://a.b/c") << 6;
        // The link has 84 characters but counts 20; with the 4 of the word and its blank that is
        // 24 / 2 = 12.
        QTest::newRow("link counts at most 20") << "see https://www.example.com/" + QString(60, 'p') << 12;
        // 20 for the first 139 characters, then 61 characters as text.
        QTest::newRow("200-character link") << longLink << (20 + 61 + 1) / 2;
        // Each link is counted by itself: 13 + 3 + 13 = 29, which rounds up to 15.
        QTest::newRow("two links") << QStringLiteral("http://a.bc/d x http://e.fg/h") << (13 + 3 + 13 + 1) / 2;
    }
    void lengthAsTheServiceCounts()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QVERIFY2(VokWeiboText::localCodec(), "the GBK codec counts Chinese characters as two bytes");
        QCOMPARE(VokWeiboText::length(text), length);
    }

    void sampleItemText_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("body");
        const QString chinese = QString(130, QChar(0x5b66));
        QTest::newRow("question and answer") << "apple" << QString::fromUtf8("苹果") << QString::fromUtf8("apple 苹果");
        // A sound tag cannot be read as text, so the answer stands alone, without a leading blank.
        QTest::newRow("a sound question gives the answer") << "[[audio:a.mp3]]"
                                                           << "apple"
                                                           << "apple";
        QTest::newRow("question alone") << "apple" << QString() << "apple";
        QTest::newRow("answer alone") << QString() << "pear"
                                      << "pear";
        QTest::newRow("cut to 120 characters") << QString(150, 'q') << QString() << QString(120, 'q');
        // 60 characters are 120 GBK bytes.
        QTest::newRow("cut to 120 bytes") << chinese << QString() << QString(60, QChar(0x5b66));
        // After 119 letters one byte is left, but the next character needs two. It is dropped
        // whole rather than cut in half.
        QTest::newRow("cut mixed") << QString(119, 'q') + QString(5, QChar(0x5b66)) << QString() << QString(119, 'q');
    }
    void sampleItemText()
    {
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(QString, body);
        VokKrecord krecord;
        krecord.id = 7;
        krecord._id = QStringLiteral("5b0000000000000000000007");
        krecord.question = question;
        krecord.answer = answer;
        // The link uses the _id text, not the number 7, and comes after the cut, so a long
        // question never shortens it.
        QCOMPARE(VokWeiboText::krecordText(krecord, "http://site/"),
                 body + " http://site/krecord/5b0000000000000000000007");
        // An item with nothing set gives no text at all, not a bare link.
        QVERIFY(VokWeiboText::krecordText(VokKrecord(), "http://site/").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVokWeiboText)

#include "tst_vokweibotext.moc"
