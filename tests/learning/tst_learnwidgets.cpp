/*
 * Drives the widgets one at a time, without a learn page: a test builds its own, sets it up
 * through public calls, sends it mouse or key input and compares geometry, texts and the arguments
 * QSignalSpy caught. In the cloud tests fill() adds the words, centreOf() asks the layout where
 * one lies and press() clicks there, so the selection is tested through the rectangles the cloud
 * itself reports. The dialog tests follow the ways out of a dialog to the number its finish signal
 * carries. A function ending in _data fills the table for its namesake, which Qt Test runs once
 * per row.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "cardfixture.h"
#include "dialogframefixture.h"
#include "learnlabel.h"
#include "tovlabel.h"
#include "vokcloudwidget.h"
#include "voklearnfinisheddialog.h"
#include "voklearnfinishingdialog.h"
#include "vokthermometer.h"
#include "voktest.h"

// The learn page's own widgets: the word cloud (fonts by level, layout,
// selection), the thermometer, the learn finished and finishing dialogs and
// the notes label's wrap estimate.
class TestLearnWidgets : public QObject
{
    Q_OBJECT

    static void press(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // No release follows: the cloud changes its selection on the press already.
        QTest::mousePress(widget, Qt::LeftButton, modifiers, at);
    }
    // A cloud of n words "w0".."w<n-1>" with item indexes 0..n-1.
    static void fill(VokCloudWidget& cloud, int n)
    {
        // The first argument counts from 1 and the item index from 0, so the two differ for each
        // word and a test can tell which one the cloud reports.
        for (int i = 0; i < n; ++i)
            cloud.addWord(i + 1, QStringLiteral("w%1").arg(i), i, 1, 0);
    }
    // Takes a position among the words still in the cloud, which equals the item index only while
    // no word has been removed. A position past the end throws.
    static QPoint centreOf(VokCloudWidget& cloud, int word) { return cloud.wordRects().at(size_t(word)).center(); }

private slots:
    void fontSizeFollowsLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("pixels");
        // Level 0 takes the first size and level 15 already the last one, 12. Levels outside the
        // list fall back to its ends: -1 gives 30 and 40 gives 12.
        QTest::newRow("new item") << 0 << 30;
        QTest::newRow("ignored item uses the first size") << -1 << 30;
        QTest::newRow("level 8") << 8 << 20;
        QTest::newRow("finished item") << 15 << 12;
        QTest::newRow("beyond the list uses the last size") << 40 << 12;
    }
    void fontSizeFollowsLevel()
    {
        QFETCH(int, level);
        QFETCH(int, pixels);
        VokCloudWidget cloud;
        QCOMPARE(cloud.fontSizeFor(level), pixels);
    }

    void skinFontInfoReplacesTheSizes()
    {
        VokCloudWidget cloud;
        // Extra blanks do not count as sizes: the text gives two entries, 40 and 20. Level 15 lies
        // past the second entry and so takes 20 as well.
        cloud.setFontInfo(QStringLiteral(" 40  20 "));
        QCOMPARE(cloud.fontSizeFor(0), 40);
        QCOMPARE(cloud.fontSizeFor(1), 20);
        QCOMPARE(cloud.fontSizeFor(15), 20);
    }

    // Words go left to right and wrap to lines 39 px apart; rectangles keep
    // the word order and the size hint ends at the last one.
    void layoutWrapsAndHintsItsHeight()
    {
        VokCloudWidget cloud;
        cloud.resize(200, 100);
        fill(cloud, 12);
        const std::vector<QRect> rects = cloud.wordRects();
        QCOMPARE(int(rects.size()), 12);
        int lines = 1;
        // Each word is compared with the one before it: a different top means a new line, which
        // must be one line advance further down, and an equal top means the same line, where
        // exactly the gap lies between the two.
        for (size_t i = 1; i < rects.size(); ++i) {
            QVERIFY2(rects.at(i).right() < 200, "a word runs past the right edge");
            if (rects.at(i).top() != rects.at(i - 1).top()) {
                QCOMPARE(rects.at(i).top() - rects.at(i - 1).top(), VokCloudWidget::LineAdvance);
                ++lines;
            } else {
                // QRect::right() is the last pixel inside the rectangle, so the free pixels
                // between two words are left - right - 1: a word ending at pixel 49 and the next
                // starting at 55 are 5 apart.
                QCOMPARE(rects.at(i).left() - rects.at(i - 1).right() - 1, VokCloudWidget::WordGap);
            }
        }
        QVERIFY2(lines > 1, "twelve 30 px words must wrap in 200 px");
        // bottom() is inclusive too, hence the + 1 to make a height of it. The width of 0 leaves
        // the hint to ask for height only.
        QCOMPARE(cloud.sizeHint(), QSize(0, rects.back().bottom() + 1));
        QCOMPARE(cloud.minimumSizeHint(), cloud.sizeHint());
        cloud.clear();
        QCOMPARE(cloud.sizeHint().height(), 0);
    }

    void longTextIsCutShortOneWraps()
    {
        VokCloudWidget cloud;
        cloud.resize(300, 100);
        // The last argument is the level: 15 sets this word in 12 px, while the phrase after it
        // gets 30 px. Their rectangles must share one top all the same.
        cloud.addWord(1, QStringLiteral("short"), 0, 1, 15);
        cloud.addWord(2, QStringLiteral("an extraordinarily long phrase that cannot fit on a line"), 1, 1, 0);
        cloud.addWord(3, QStringLiteral("tiny"), 2, 1, 0);
        const std::vector<QRect> rects = cloud.wordRects();
        QCOMPARE(rects.at(1).top(), rects.at(0).top());
        QVERIFY2(rects.at(1).right() < 300, "the long text is cut to what fits");
        // A short text that does not fit goes to the next line instead.
        VokCloudWidget narrow;
        narrow.resize(160, 100);
        narrow.addWord(1, QStringLiteral("abcdef"), 0, 1, 0);
        narrow.addWord(2, QStringLiteral("ghijkl"), 1, 1, 0);
        const std::vector<QRect> wrapped = narrow.wordRects();
        QCOMPARE(wrapped.at(1).top(), wrapped.at(0).top() + VokCloudWidget::LineAdvance);
        QCOMPARE(wrapped.at(1).left(), wrapped.at(0).left());
    }

    void removingTheCurrentWordLeavesNoneCurrent()
    {
        VokCloudWidget cloud;
        fill(cloud, 3);
        cloud.setCurrentItemData(1);
        QCOMPARE(cloud.current(), 1);
        // Words are removed by item index, not by position. With word 0 gone, w1 stands first but
        // is still current as 1; removeWord(1) then takes w1, not the second word, and w2 is left.
        cloud.removeWord(0);
        QCOMPARE(cloud.current(), 1);
        cloud.removeWord(1);
        QCOMPARE(cloud.current(), -1);
        QCOMPARE(cloud.wordCount(), 1);
        QCOMPARE(cloud.dataAt(0), 2);
        QCOMPARE(cloud.dataAt(5), -1);
    }

    void selectionByModifiers()
    {
        VokCloudWidget cloud;
        cloud.resize(600, 200);
        fill(cloud, 5);
        QSignalSpy changed(&cloud, &VokCloudWidget::selectionChanged);
        press(&cloud, centreOf(cloud, 1));
        // A plain click reports the item index of the word; the Ctrl click below, which leaves two
        // words selected, reports -1. takeLast() looks at the latest signal only, so the number of
        // signals is not tested.
        QCOMPARE(changed.takeLast().at(0).toInt(), 1);
        QCOMPARE(cloud.selection(), std::vector<int>{1});

        // Ctrl adds; the current word is kept selected.
        press(&cloud, centreOf(cloud, 3), Qt::ControlModifier);
        QCOMPARE(cloud.selection(), (std::vector<int>{1, 3}));
        QCOMPARE(changed.takeLast().at(0).toInt(), -1);

        // Shift selects the range from the current word, either way.
        press(&cloud, centreOf(cloud, 4), Qt::ShiftModifier);
        // Word 1 is still current after the Ctrl click on word 3, so the range runs from 1 to 4. A
        // range replaces the old selection, which is why the next click leaves only 0 and 1.
        QCOMPARE(cloud.selection(), (std::vector<int>{1, 2, 3, 4}));
        press(&cloud, centreOf(cloud, 0), Qt::ShiftModifier);
        QCOMPARE(cloud.selection(), (std::vector<int>{0, 1}));

        cloud.selectAll();
        QCOMPARE(cloud.selection(), (std::vector<int>{0, 1, 2, 3, 4}));
        cloud.clearSelection();
        QVERIFY(cloud.selection().empty());
    }

    void multiSelectModeToggles()
    {
        VokCloudWidget cloud;
        cloud.resize(600, 200);
        fill(cloud, 4);
        cloud.setCurrentItemData(0);
        cloud.setMultiSelect(true);
        QSignalSpy changed(&cloud, &VokCloudWidget::selectionChanged);
        press(&cloud, centreOf(cloud, 2));
        QCOMPARE(cloud.selection(), (std::vector<int>{0, 2}));
        // Unlike a Ctrl click, a press that adds a word in this mode reports that word, although
        // two are selected now. The press that takes a word out reports -1.
        QCOMPARE(changed.takeLast().at(0).toInt(), 2);
        // A selected word among others is taken out again.
        press(&cloud, centreOf(cloud, 0));
        QCOMPARE(cloud.selection(), std::vector<int>{2});
        QCOMPARE(changed.takeLast().at(0).toInt(), -1);
        // While a word is current the controller does not move the selection.
        cloud.setCurrentItemData(3);
        QCOMPARE(cloud.selection(), std::vector<int>{2});
    }

    void thermometerShowsTheValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("bar");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("text");
        QTest::newRow("hottest") << 50.0 << 500 << true << "50.0'C";
        // The bar counts tenths of a degree: 37.25 is 372.5 tenths and is cut to 372, while the
        // text is rounded to one decimal, 37.3.
        QTest::newRow("bar truncates, text rounds") << 37.25 << 372 << false << "37.3'C";
        QTest::newRow("coldest") << 30.0 << 300 << false << "30.0'C";
    }
    void thermometerShowsTheValue()
    {
        QFETCH(double, value);
        QFETCH(int, bar);
        QFETCH(bool, full);
        QFETCH(QString, text);
        VokThermometer thermometer;
        thermometer.setHardValue(value);
        QCOMPARE(thermometer.value(), bar);
        QCOMPARE(thermometer.property("full").toBool(), full);
        QCOMPARE(thermometer.valueLabel()->text(), text);
    }

    void thermometerMarginsNeedFourParts()
    {
        VokThermometer thermometer;
        thermometer.setChunkMargin(QStringLiteral("1 2 3 4"));
        QCOMPARE(thermometer.chunkMargin(), QStringLiteral("1,2,3,4"));
        // Three parts are refused as a whole: the four margins set before stay, not a mix of old
        // and new.
        thermometer.setChunkMargin(QStringLiteral("5 6 7"));
        QCOMPARE(thermometer.chunkMargin(), QStringLiteral("1,2,3,4"));
    }

    void finishedDialogAnswers()
    {
        VokLearnFinishedDialog dialog;
        QSignalSpy finish(&dialog, &VokLearnFinishedDialog::finish);
        QCOMPARE(dialog.titleLabel()->objectName(), QStringLiteral("learnFinshTitle"));
        QCOMPARE(dialog.textLabel()->objectName(), QStringLiteral("learnFinshText"));
        dialog.continueButton()->click();
        dialog.finishButton()->click();
        QCOMPARE(finish.count(), 2);
        QCOMPARE(finish.at(0).at(0).toInt(), 1);
        QCOMPARE(finish.at(1).at(0).toInt(), 0);
    }

    // Shown by a posted event once the loop runs; closed without a choice it
    // finishes, so the page is never left waiting; the page's own close
    // answers nothing.
    void finishedDialogShowsLaterAndNeverLeavesThePageWaiting()
    {
        VokLearnFinishedDialog dialog;
        QSignalSpy finish(&dialog, &VokLearnFinishedDialog::finish);
        // The event must come from the heap, as postEvent() takes ownership and deletes it after
        // delivery. It is delivered only when the event loop runs, so the dialog is still hidden
        // on the next line, and QTRY_VERIFY, which keeps the loop going, sees it appear.
        QCoreApplication::postEvent(&dialog, new QEvent(QEvent::Type(VokLearnFinishedDialog::ShowEvent)));
        QVERIFY(!dialog.isVisible());
        QTRY_VERIFY(dialog.isVisible());
        dialog.close();
        QCOMPARE(finish.count(), 1);
        QCOMPARE(finish.first().at(0).toInt(), 0);
        dialog.showDialog();
        dialog.dismiss();
        QCOMPARE(finish.count(), 1);
        QVERIFY(!dialog.isVisible());
    }

    void finishingDialogCountsAndAnswers()
    {
        VokLearnFinishingDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("finishStudy"));
        dialog.setCount(12);
        QCOMPARE(dialog.countLabel()->text(),
                 QStringLiteral("You have <b>12</b> items need to study/review, please confirm if you want to end study?"));
        QSignalSpy finish(&dialog, &VokLearnFinishingDialog::finish);
        QSignalSpy more(&dialog, &VokLearnFinishingDialog::moreSoftware);
        dialog.showDialog();
        dialog.noButton()->click();
        QVERIFY(!dialog.isVisible());
        dialog.showDialog();
        dialog.yesButton()->click();
        dialog.showDialog();
        dialog.close();
        QCOMPARE(finish.count(), 3);
        // The signals come in the order of the answers: 65536 for the No button, 16384 for Yes,
        // and 65536 again for the plain close, which therefore counts as No.
        QCOMPARE(finish.at(0).at(0).toInt(), 65536);
        QCOMPARE(finish.at(1).at(0).toInt(), 16384);
        QCOMPARE(finish.at(2).at(0).toInt(), 65536);
        QTest::mouseClick(dialog.bannerLabel(), Qt::LeftButton);
        QCOMPARE(more.count(), 1);
    }

    // In the program a dialog lies in the main window's dialog frame, which
    // its close hides before the dialog hears of it: Escape (its close
    // button) still answers as a close does, or the learn page stays behind
    // the hidden dialog with its finish button dead.
    void dialogsInTheWindowAnswerEscape()
    {
        // The skin puts a dialog with a parent inside the window.
        QVERIFY(VokTest::selectShippedSkin());
        // Declared before the dialogs, so it exists when they are shown and is destroyed after
        // them.
        VokTest::WindowWithDialogFrame window;
        QVERIFY(window.isExposed());

        VokLearnFinishedDialog finished;
        QSignalSpy finish(&finished, &VokLearnFinishedDialog::finish);
        finished.showDialog();
        QVERIFY(finished.isVisible());
        QTest::keyClick(&finished, Qt::Key_Escape);
        QVERIFY(!finished.isVisible());
        QCOMPARE(finish.count(), 1);
        QCOMPARE(finish.first().at(0).toInt(), 0);

        VokLearnFinishingDialog finishing;
        QSignalSpy confirm(&finishing, &VokLearnFinishingDialog::finish);
        finishing.showDialog();
        QTest::keyClick(&finishing, Qt::Key_Escape);
        QVERIFY(!finishing.isVisible());
        QCOMPARE(confirm.count(), 1);
        QCOMPARE(confirm.first().at(0).toInt(), int(VokLearnFinishingDialog::No));
    }

    void wrapEstimateNeedsAWidth()
    {
        LearnLabel label;
        label.setWordWrap(true);
        label.setText(QString(200, QLatin1Char('x')));
        label.setWrapEstimate(true);
        // The estimate divides by the width, so a width of 0 must not reach it.
        label.resize(0, 10);
        const QSize unsized = label.sizeHint();
        QVERIFY2(unsized.isValid(), "a label without width falls back to its own hint");
        label.resize(100, 10);
        const int h = label.fontMetrics().height();
        // Characters times the font height squared, over the width, halved, in integer steps from
        // left to right. With a font 15 px high: 200 * 15 * 15 = 45000, / 100 = 450, / 2 = 225.
        QCOMPARE(label.sizeHint(), QSize(100, 200 * h * h / 100 / 2));
        QCOMPARE(label.minimumSizeHint(), label.sizeHint());
        label.setWrapEstimate(false);
        QVERIFY(label.sizeHint() != QSize(100, 200 * h * h / 100 / 2));
    }
};

// The Q_OBJECT class stands in a source file, so its moc output has to be included after it for
// the program to link.
VOK_TEST_MAIN_APP(TestLearnWidgets)
#include "tst_learnwidgets.moc"
