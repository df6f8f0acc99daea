// Which family draws the edition's script when the skin's font has no
// glyphs for it.
#include "vokfontfallback.h"
#include "voktest.h"

// The installed families and the script test are passed in as plain data, so the outcome does not
// depend on the fonts of the machine that runs it.
class TestFontFallback : public QObject
{
    Q_OBJECT

private slots:
    void familyFor_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("withScript");
        QTest::addColumn<QString>("family");
        // The Japanese family stands before the Chinese one here. A "zh" row that still expects
        // "Noto Sans CJK SC" therefore shows that the language decides, not the order of
        // installation.
        const QStringList both{"Tahoma", "Noto Sans CJK JP", "Noto Sans CJK SC", "WenQuanYi Micro Hei", "Other CJK"};
        const QStringList cjk{"Noto Sans CJK JP", "Noto Sans CJK SC", "WenQuanYi Micro Hei", "Other CJK"};
        QTest::newRow("the skin font has the glyphs") << "zh" << "Other CJK" << both << cjk << "Other CJK";
        QTest::newRow("Chinese edition: Chinese shapes first") << "zh" << "Tahoma" << both << cjk << "Noto Sans CJK SC";
        QTest::newRow("Japanese edition: Japanese shapes first") << "ja" << "Tahoma" << both << cjk
                                                                 << "Noto Sans CJK JP";
        QTest::newRow("only a lesser known family") << "zh" << "Tahoma" << QStringList{"Tahoma", "WenQuanYi Micro Hei"}
                                                    << QStringList{"WenQuanYi Micro Hei"} << "WenQuanYi Micro Hei";
        QTest::newRow("an unknown family with the script") << "ja" << "Tahoma" << QStringList{"Tahoma", "Other CJK"}
                                                           << QStringList{"Other CJK"} << "Other CJK";
        // "Noto Sans CJK JP" is installed but missing from the script list, so being the preferred
        // name for "ja" is not enough and "Other CJK" is taken.
        QTest::newRow("a known name without the script is passed over")
            << "ja" << "Tahoma" << QStringList{"Noto Sans CJK JP", "Other CJK"} << QStringList{"Other CJK"}
            << "Other CJK";
        // An empty result means there is no fallback to use; QCOMPARE treats a null and an empty
        // QString as equal.
        QTest::newRow("nothing has the script") << "zh" << "Tahoma" << QStringList{"Tahoma"} << QStringList{}
                                                << QString();
        QTest::newRow("another language needs nothing") << "en" << "Tahoma" << both << cjk << QString();
    }
    void familyFor()
    {
        QFETCH(QString, language);
        QFETCH(QString, wanted);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, withScript);
        QFETCH(QString, family);
        // Stands in for the glyph check. It holds a reference to the fetched list, which outlives
        // the call below.
        const auto hasScript = [&withScript](const QString& name) { return withScript.contains(name); };
        QCOMPARE(VokFontFallback::familyFor(language, wanted, installed, hasScript), family);
    }
};

VOK_TEST_MAIN(TestFontFallback)
#include "tst_fontfallback.moc"
