/*
 * Fills the play card's templates with made-up items and compares the resulting text. fillAll()
 * runs a short template that names each placeholder once, so one string shows where every text
 * went. The picture card has a template of its own in its test, and the last test reads the
 * shipped page to see that it still holds the names that the filling and its script rely on.
 */
#include <QtTest>

#include "playcardtemplate.h"
#include "voktest.h"

// The auto-play card's template filled for an item, without a web engine:
// every content text escaped (the page holds the script bridge), the texts
// placed by question type, and placeholders inside content left alone.
class TestPlayCardTemplate : public QObject
{
    Q_OBJECT

    static QString fillAll(const VokKrecord& item, int type)
    {
        // The template has no markup of its own, so any angle bracket in the result must come from
        // an item's text.
        return PlayCardTemplate::fill(
            QStringLiteral("K=_KBASE_ID_ H=_BODY_HEIGHT_ W=_BODY_WIDTH_ Q=_QUESTION_ N=_NOTES1_ A=_ANSWER_"), item,
            type, QSize(640, 400));
    }

private slots:
    void textsArePlacedByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // Type 0 shows the question large and the answer below. Type 6 swaps the two, and type 17
        // puts the answer in the large place and leaves the lower one empty. The notes get their
        // square brackets from fill().
        QTest::newRow("word") << 0 << "K=3 H=600 W=640 Q=Haus N=[haus] A=house";
        QTest::newRow("audio: the answer is the big text") << 6 << "K=3 H=600 W=640 Q=house N=[haus] A=Haus";
        QTest::newRow("media: no answer below") << 17 << "K=3 H=600 W=640 Q=house N=[haus] A=";
    }
    void textsArePlacedByType()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        VokKrecord item;
        item.kbiid = 3;
        item.question = QStringLiteral("Haus");
        item.answer = QStringLiteral("house");
        item.notes1 = QStringLiteral("haus");
        QCOMPARE(fillAll(item, type), expected);
    }

    void contentIsEscapedEverywhere()
    {
        VokKrecord item;
        item.kbiid = 1;
        item.question = QStringLiteral("<script>notifier.signalNotify('x')</script>");
        item.answer = QStringLiteral("salt & \"pepper\"");
        item.notes1 = QStringLiteral("<img src=x onerror=alert(1)>");
        const QString html = fillAll(item, 0);
        QVERIFY2(!html.contains(QLatin1Char('<')), qPrintable(html));
        // The single quotes stay as they are; angle brackets, ampersands and double quotes are the
        // characters replaced.
        QVERIFY(html.contains(QStringLiteral("Q=&lt;script&gt;notifier.signalNotify('x')&lt;/script&gt;")));
        QVERIFY(html.contains(QStringLiteral("N=[&lt;img src=x onerror=alert(1)&gt;]")));
        QVERIFY(html.contains(QStringLiteral("A=salt &amp; &quot;pepper&quot;")));
    }

    void emptyNotesAndPlaceholdersInContentStay()
    {
        VokKrecord item;
        item.kbiid = 2;
        item.question = QStringLiteral("say _ANSWER_");
        item.answer = QStringLiteral("_NOTES1_");
        // Placeholders are looked for in the template and not in text already put in. Replacing
        // them one after another, question first, would turn "say _ANSWER_" into "say _NOTES1_".
        // Empty notes give nothing at all, not an empty pair of brackets.
        QCOMPARE(fillAll(item, 0), QStringLiteral("K=2 H=600 W=640 Q=say _ANSWER_ N= A=_NOTES1_"));
    }

    void pictureCardIsBoundToTheView_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QString>("maxHeight");
        // In a view 400 high, a picture of 360 is the tallest that gets no limit; one pixel more
        // brings in the style that holds it to 360.
        QTest::newRow("fits") << QSize(300, 360) << QString();
        QTest::newRow("taller than the view allows") << QSize(300, 361) << QStringLiteral("max-height:360px;");
    }
    void pictureCardIsBoundToTheView()
    {
        QFETCH(QSize, image);
        QFETCH(QString, maxHeight);
        VokKrecord item;
        item.answer = QStringLiteral("a <b>cat</b>");
        const QString html = PlayCardTemplate::fillPicture(
            QStringLiteral("<img style=\"_MAX_HEIGHT_\" src=\"_IMG_SRC_\"><p>_ANSWER_</p><body w=_BODY_WIDTH_>"), item,
            QStringLiteral("/data/pic 1.jpg"), image, QSize(640, 400));
        // The path becomes a file URL, so its space turns into %20. arg() replaces just the
        // lowest-numbered marker, here %1, and therefore leaves the %20 in the expected text
        // alone.
        QCOMPARE(html, QStringLiteral("<img style=\"%1\" src=\"file:///data/pic%201.jpg\"><p>a &lt;b&gt;cat&lt;/b&gt;</p>"
                                      "<body w=610>")
                           .arg(maxHeight));
    }

    void shippedTemplateHoldsItsPlaceholdersAndSchemes()
    {
        // Read from the source tree, so a change to the page is tested without installing it.
        QFile file(QStringLiteral(VOK_TEST_SOURCE_DIR "/dist/htmls/play_content.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // A placeholder renamed in the page alone would not fail when filled; it would be left
        // standing on the card as text. Hence each name is looked for here, and a failure prints
        // the one that is gone.
        for (const char* needed : {"_KBASE_ID_", "_BODY_HEIGHT_", "_BODY_WIDTH_", "_QUESTION_", "_NOTES1_",
                                   "_ANSWER_", "notifier", "_speak_scheme", "_animation_end_scheme"})
            QVERIFY2(text.contains(QLatin1String(needed)), needed);
    }
};

VOK_TEST_MAIN_CORE(TestPlayCardTemplate)
#include "tst_playcardtemplate.moc"
