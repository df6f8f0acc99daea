#include <cstring>

#include "caracrypt.h"
#include "voktest.h"

class TestCaraCrypt : public QObject
{
    Q_OBJECT

    static QByteArray transform(const char* key, const QByteArray& text)
    {
        QByteArray buffer = text;
        CARACrypt cipher;
        cipher.transformText(key, buffer.data());
        return buffer;
    }

private slots:
    // Vectors computed by an independent implementation of the register
    // stepping, so a slip in the masks or the bit order shows here.
    void knownVectors_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("secret") << QByteArray("secret") << QByteArray("b77e50e5ac64");
        QTest::newRow("with space") << QByteArray("correct horse") << QByteArray("a77441e5ac73e511b88d86455f");
        QTest::newRow("punctuation") << QByteArray("p@ss:word") << QByteArray("b45b40e4f367fe43b4");
    }
    void knownVectors()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, hex);
        QCOMPARE(transform("plum-vent-rook", plain).toHex(), hex);
    }

    void transformIsItsOwnInverse()
    {
        const QByteArray text("The quick brown fox \xc3\xa4\xc3\xb6");
        const QByteArray once = transform("plum-vent-rook", text);
        QVERIFY(once != text);
        QCOMPARE(transform("plum-vent-rook", once), text);
        // Registers are reloaded per call: the same input gives the same output.
        QCOMPARE(transform("plum-vent-rook", text), once);
    }

    void onlyTheFirstTwelveKeyBytesCount()
    {
        const QByteArray text("some password");
        QCOMPARE(transform("abcdefghijklXYZ", text), transform("abcdefghijkl", text));
        QVERIFY(transform("abcdefghijkm", text) != transform("abcdefghijkl", text));
    }

    void shortKeysRepeatThemselves()
    {
        const QByteArray text("repeat");
        QCOMPARE(transform("abc", text), transform("abcabcabcabc", text));
    }

    void noScrambledByteIsZero()
    {
        // Every byte value once: the output must stay NUL-free, or the text
        // would be cut short when read back.
        QByteArray text;
        for (int c = 1; c < 256; ++c)
            text.append(char(c));
        const QByteArray out = transform("plum-vent-rook", text);
        QCOMPARE(out.size(), text.size());
        QVERIFY(!out.contains('\0'));
        QCOMPARE(transform("plum-vent-rook", out), text);
    }
};

VOK_TEST_MAIN_CORE(TestCaraCrypt)
#include "tst_caracrypt.moc"
