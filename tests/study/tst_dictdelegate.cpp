// The shared item delegate: dictionary rows, rank icons of krecord rows, the
// rank menus with their hover icons, a change of skin; the sheet delegates'
// press test and the one-line text helper.

#include <memory>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include "cardfixture.h"
#include "dictdelegate.h"
#include "krecordsheetdelegate.h"
#include "tovskinitemmodel.h"
#include "voktextutils.h"

using VokTest::DataFixture;

namespace {

// The kbase of the template: ranks 1, 3, 4 and 5 have names.
constexpr int Kbase = 1;

// QImage counts images of different formats as unequal, so both sides of a comparison are brought
// to one format here. Two null pixmaps would compare equal, which is why skinIconsAreLoaded checks
// for null separately.
QImage imageOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage iconOf(const QAction* action)
{
    return imageOf(action->icon().pixmap(QSize(16, 16)));
}

// Finds an action by its rank or action code, null if none carries it. Separators are skipped
// because an action without data reads as 0, which is a rank too.
QAction* actionFor(QMenu* menu, int data)
{
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == data)
            return action;
    }
    return nullptr;
}

// The 16 x 16 picture a paint left around a centre.
QImage iconAt(const QImage& canvas, const QPoint& centre)
{
    // With an even side the centre is the pixel left of and above the middle: a centre of (69, 19)
    // cuts out x 62 to 77 and y 12 to 27.
    QRect square(0, 0, 16, 16);
    square.moveCenter(centre);
    return canvas.copy(square);
}

// A sheet delegate whose press state a test sets.
class PressDelegate : public VokSheetDelegate
{
public:
    void press(const QRect& rect, const QPoint& release)
    {
        m_hitRect = rect;
        m_releasePoint = release;
    }
};

} // namespace

// The delegate is a singleton with static switches, so init and cleanup give each test a new one
// with history mode and highlight text reset. Expected icons mostly come from rankPixmap and
// rankHoverPixmap themselves: the tests check which icon is chosen, not how it looks.
class TestDictDelegate : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // Fetched anew on each call, since cleanup destroys the instance and a stored pointer would
    // dangle in the next test.
    DictDelegate* delegate() { return DictDelegate::instance(); }

    // A row of a one-column model with a rank value (invalid: none).
    std::unique_ptr<QStandardItemModel> rankModel(const QVariant& rank)
    {
        std::unique_ptr<QStandardItemModel> model(new QStandardItemModel(1, 1));
        model->setData(model->index(0, 0), rank, DictDelegate::RankRole);
        return model;
    }

    // Paints the rank icon alone on a white 120 x 40 row and returns the picture. The base paint
    // switch is static, so its old value is put back; basePaintDrawsTheRowFirst counts on finding
    // it on after calling this helper.
    QImage paintRank(const QModelIndex& index, int xOffset)
    {
        QImage canvas(120, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 120, 40);
        const bool base = DictDelegate::basePaint();
        DictDelegate::setBasePaint(false);
        delegate()->paintRank(&painter, option, index, xOffset);
        DictDelegate::setBasePaint(base);
        painter.end();
        return canvas;
    }

    // The expected picture for iconAt: transparent parts of an icon let the white canvas through,
    // so the bare pixmap would not match what was painted.
    QImage onWhite(const QPixmap& pixmap)
    {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawPixmap(QRect(0, 0, 16, 16), pixmap);
        painter.end();
        return image;
    }

private slots:
    void init()
    {
        // The fixture starts with every singleton new, the skins too.
        m_fixture.reset(new DataFixture);
        // The order matters: the fixture renews the singletons, then the skin is selected, and
        // only then are the icons read from the current skin.
        QVERIFY(VokTest::selectShippedSkin());
        delegate()->refreshRankPixmaps();
    }

    void cleanup()
    {
        // QtTest runs this after a failed test as well, so a history mode or highlight text left
        // behind cannot change the row heights in the next one.
        DictDelegate::destroyInstance();
        DictDelegate::setHistoryMode(false);
        DictDelegate::setHighlightText(QString());
        m_fixture.reset();
    }

    void skinIconsAreLoaded()
    {
        for (int rank : {-1, 0, 1, 3, 4, 5, -101})
            QVERIFY2(!delegate()->rankPixmap(rank, true).isNull(), qPrintable(QString::number(rank)));
        for (int code : {-3, -4, -5, -6})
            QVERIFY(!delegate()->rankPixmap(code, false).isNull());
        // A rank without an icon gives a null pixmap; rankIconOfARow uses the same rank 2 to check
        // what a row shows instead.
        QVERIFY(delegate()->rankPixmap(2, true).isNull());
        // Action codes have plain icons only.
        QCOMPARE(imageOf(delegate()->rankPixmap(-3, true)), imageOf(delegate()->rankPixmap(-3, false)));
        QVERIFY(imageOf(delegate()->rankPixmap(3, true)) != imageOf(delegate()->rankPixmap(3, false)));
    }

    void rankIconOfARow_data()
    {
        QTest::addColumn<QVariant>("rank");
        QTest::addColumn<int>("shown");
        QTest::newRow("no rank") << QVariant() << int(DictDelegate::UnlearnedRank);
        QTest::newRow("rank without icon") << QVariant(2) << int(DictDelegate::UnlearnedRank);
        // The type of the value counts: the text "3" could be converted to a number, yet the row
        // is treated as having no rank.
        QTest::newRow("rank as text") << QVariant(QString("3")) << int(DictDelegate::UnlearnedRank);
        QTest::newRow("almost") << QVariant(3) << 3;
        QTest::newRow("ignored") << QVariant(-1) << -1;
        // Rank 0 is a real rank with its own icon and must not be mixed up with a missing value.
        QTest::newRow("to be remembered") << QVariant(0) << 0;
    }

    void rankIconOfARow()
    {
        QFETCH(QVariant, rank);
        QFETCH(int, shown);
        auto model = rankModel(rank);
        // Centred on the row, moved right by the offset less four.
        const QImage canvas = paintRank(model->index(0, 0), 14);
        // The row's centre is (59, 19); offset 14 less four moves the icon 10 to the right, to
        // (69, 19).
        const QPoint centre = QRect(0, 0, 120, 40).center() + QPoint(10, 0);
        QCOMPARE(iconAt(canvas, centre), onWhite(delegate()->rankPixmap(shown, true)));
    }

    void basePaintDrawsTheRowFirst()
    {
        auto model = rankModel(3);
        model->setData(model->index(0, 0), QBrush(Qt::darkBlue), Qt::BackgroundRole);
        // The same row with the switch off, for comparison. At offset 0 the icon covers x 48 to
        // 63, so the pixel (2, 2) read below shows only the background.
        const QImage plain = paintRank(model->index(0, 0), 0);
        QImage canvas(120, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 120, 40);
        QVERIFY(DictDelegate::basePaint());
        delegate()->paintRank(&painter, option, model->index(0, 0), 0);
        painter.end();
        // The row's own fill is there beside the icon, only with the switch on.
        QCOMPARE(canvas.pixel(2, 2), QColor(Qt::darkBlue).rgb());
        QCOMPARE(plain.pixel(2, 2), QColor(Qt::white).rgb());
    }

    void aMenuForOneKrecord()
    {
        QMenu* menu = delegate()->createMenu(Kbase);
        QCOMPARE(delegate()->menu(Kbase), menu);
        // A second createMenu for the same kbase hands back the existing menu, so changes made to
        // its actions stay until they are set again.
        QCOMPARE(delegate()->createMenu(Kbase), menu);
        QCOMPARE(menu->objectName(), QString("studyLevelMenu"));
        QList<int> ranks;
        for (QAction* action : menu->actions()) {
            // Action codes lie below -1, so this keeps the ranks and drops entries such as -3.
            // Rank 2 has no name in this kbase and is not offered.
            if (!action->isSeparator() && action->data().toInt() >= -1)
                ranks << action->data().toInt();
        }
        QCOMPARE(ranks, (QList<int>{5, 4, 3, 1, -1}));

        delegate()->setCurrentRank(menu, 3);
        delegate()->addDeleteActions(menu, false, false);
        QCOMPARE(menu->property("current_rank").toInt(), 3);
        for (int rank : ranks)
            QCOMPARE(iconOf(actionFor(menu, rank)), imageOf(delegate()->rankPixmap(rank, rank == 3)));
        QVERIFY(actionFor(menu, -3)->isVisible());
        QVERIFY(!actionFor(menu, -4)->isVisible());
        QVERIFY(actionFor(menu, -5)->isVisible());
        QVERIFY(!actionFor(menu, -6)->isVisible());

        // Called again on the same menu, it switches the visible actions over: -4 takes the place
        // of -3. The last flag changes the text of -4.
        delegate()->addDeleteActions(menu, true, false);
        QVERIFY(!actionFor(menu, -3)->isVisible());
        QVERIFY(actionFor(menu, -4)->isVisible());
        QCOMPARE(actionFor(menu, -4)->text(), QString("Delete Item"));
        delegate()->addDeleteActions(menu, false, true);
        QCOMPARE(actionFor(menu, -4)->text(), QString("Delete from notebook"));
    }

    // Only one action at a time wears a hover icon. On moving on, the previous one gets back the
    // icon that fits its rank: coloured for the current rank 3, plain for 5.
    void hoverIconsFollowTheMouse()
    {
        QMenu* menu = delegate()->createMenu(Kbase);
        delegate()->setCurrentRank(menu, 3);
        QAction* current = actionFor(menu, 3);
        QAction* other = actionFor(menu, 5);
        QAction* note = actionFor(menu, -3);
        const QImage currentHover = imageOf(delegate()->rankHoverPixmap(3, true));
        const QImage otherHover = imageOf(delegate()->rankHoverPixmap(5, false));
        // If these two were the same picture, the checks below could not tell the current rank's
        // hover icon from the others'.
        QVERIFY(currentHover != otherHover);

        // Emitting the menu's own signal stands in for the mouse, so the menu need not be shown.
        emit menu->hovered(other);
        QCOMPARE(iconOf(other), otherHover);
        emit menu->hovered(current);
        QCOMPARE(iconOf(other), imageOf(delegate()->rankPixmap(5, false)));
        QCOMPARE(iconOf(current), currentHover);
        emit menu->hovered(note);
        QCOMPARE(iconOf(current), imageOf(delegate()->rankPixmap(3, true)));
        QCOMPARE(iconOf(note), imageOf(delegate()->rankHoverPixmap(-3, false)));

        // Leaving the menu gives the hovered action its own icon back.
        QEvent leave(QEvent::Leave);
        // sendEvent delivers at once, so the icon can be checked on the next line and the event
        // may live on the stack.
        QCoreApplication::sendEvent(menu, &leave);
        QCOMPARE(iconOf(note), imageOf(delegate()->rankPixmap(-3, false)));
    }

    void aMenuForSeveralKrecords()
    {
        QMenu* menu = delegate()->createMenu(Kbase);
        delegate()->setCurrentRank(menu, 3);
        delegate()->addDeleteActions(menu, false, false);
        // Turns the menu just set up for one krecord with rank 3 into one for several: the current
        // rank is replaced by a marker, all rank icons become coloured, and -6 stands in for -5.
        delegate()->updateMenu(menu);
        QCOMPARE(menu->property("current_rank").toInt(), int(DictDelegate::SeveralKrecords));
        for (int rank : {5, 4, 3, 1, -1})
            QCOMPARE(iconOf(actionFor(menu, rank)), imageOf(delegate()->rankPixmap(rank, true)));
        QVERIFY(!actionFor(menu, -5)->isVisible());
        QVERIFY(!actionFor(menu, -5)->isEnabled());
        QVERIFY(actionFor(menu, -6)->isVisible());
        QVERIFY(actionFor(menu, -6)->isEnabled());
        // Every rank counts as current: the coloured hover icon.
        emit menu->hovered(actionFor(menu, 5));
        QCOMPARE(iconOf(actionFor(menu, 5)), imageOf(delegate()->rankHoverPixmap(5, true)));
    }

    void iconsComeFromTheNewSkin()
    {
        // A copy of the shipped skins with one more skin whose "almost" icon
        // is plain red.
        QTemporaryDir root;
        for (const QString& name : {QString("default"), QString("native")}) {
            QDirIterator files(VokTest::binDir() + "/skin/" + name, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString file = files.next();
                // The path relative to the skin folder is kept, so the copies have the same layout
                // below the temporary root.
                VokTest::copyFile(file, root.path() + "/" + QDir(VokTest::binDir() + "/skin").relativeFilePath(file));
            }
        }
        VokTest::writeFile(root.path() + "/red/skin.css", "/*<--\nname=Red\n-->*/\n");
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(root.path() + "/red/rank_almost_c.png"));
        TovSkinItemModel* skins = TovSkinItemModel::instance();
        skins->loadSkins(root.path());
        QVERIFY(skins->setCurrentSkin(root.path() + "/default"));
        // The control: under the default skin the pixel is not red, so red after the change can
        // only come from the new skin.
        QVERIFY(imageOf(delegate()->rankPixmap(3, true)).pixel(8, 8) != QColor(Qt::red).rgb());
        QVERIFY(skins->setCurrentSkin(root.path() + "/red"));
        // No refreshRankPixmaps call comes before this: the delegate has to follow the change of
        // skin by itself.
        QCOMPARE(imageOf(delegate()->rankPixmap(3, true)).pixel(8, 8), QColor(Qt::red).rgb());
        // Goes back to the shipped skin while the temporary folder still exists, as it is deleted
        // at the end of this test.
        QVERIFY(VokTest::selectShippedSkin());
    }

    void dictionaryRowHeights_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("highlight");
        QTest::addColumn<int>("height");
        QTest::newRow("result") << false << "app" << 34;
        // The highlight must equal the whole question, ignoring case, to make a row high: "APPLE"
        // matches "apple", while "app" is only its beginning and leaves the row at 34.
        QTest::newRow("exact hit") << false << "APPLE" << 50;
        QTest::newRow("history") << true << "" << 50;
    }

    void dictionaryRowHeights()
    {
        QFETCH(bool, history);
        QFETCH(QString, highlight);
        QFETCH(int, height);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), "apple", DictDelegate::QuestionRole);
        model.setData(model.index(0, 0), "a round fruit", DictDelegate::AnswerRole);
        DictDelegate::setHistoryMode(history);
        DictDelegate::setHighlightText(highlight);
        QCOMPARE(delegate()->sizeHint(QStyleOptionViewItem(), model.index(0, 0)), QSize(200, height));

        // The answer is drawn only in the rows that are that high.
        QImage canvas(200, 50, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        // The row is painted 50 high even where the size hint is 34, so a missing answer comes
        // from the delegate's choice and not from clipping.
        option.rect = QRect(0, 0, 200, 50);
        option.font.setPixelSize(12);
        // A white line cannot be taken for answer text in the scan below, which counts each pixel
        // that is not white.
        DictDelegate::setLineColor(Qt::white);
        delegate()->paint(&painter, option, model.index(0, 0));
        painter.end();
        bool answerDrawn = false;
        for (int y = 26; y < 46; ++y)
            for (int x = 10; x < 120; ++x)
                answerDrawn = answerDrawn || canvas.pixel(x, y) != QColor(Qt::white).rgb();
        QCOMPARE(answerDrawn, height == 50);
    }

    void theRowLineHasTheLineColour()
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), "apple", DictDelegate::QuestionRole);
        QImage canvas(200, 34, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 34);
        DictDelegate::setLineColor(QColor(10, 200, 30));
        delegate()->paint(&painter, option, model.index(0, 0));
        painter.end();
        // y 33 is the last pixel row of a row 34 high, where the line is drawn.
        QCOMPARE(canvas.pixel(100, 33), QColor(10, 200, 30).rgb());
    }

    void pressInsideIncludesTheEdges_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("inside");
        QTest::newRow("centre") << QPoint(20, 20) << true;
        QTest::newRow("top left corner") << QPoint(10, 10) << true;
        // A QRect at (10, 10) sized 22 x 24 ends at x 10 + 22 - 1 = 31 and y 10 + 24 - 1 = 33.
        // That corner still counts as inside; 32 and 34 are the first values outside.
        QTest::newRow("bottom right corner") << QPoint(31, 33) << true;
        QTest::newRow("right of it") << QPoint(32, 20) << false;
        QTest::newRow("below it") << QPoint(20, 34) << false;
        QTest::newRow("above it") << QPoint(20, 9) << false;
    }

    void pressInsideIncludesTheEdges()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, inside);
        PressDelegate sheetDelegate;
        // Before any press has been recorded the answer must be no.
        QVERIFY(!sheetDelegate.isPressInside());
        sheetDelegate.press(QRect(10, 10, 22, 24), release);
        QCOMPARE(sheetDelegate.isPressInside(), inside);
    }

    void theSheetDelegateFamily()
    {
        KrecordSheetDelegate krecords;
        QCOMPARE(krecords.iconColumns(), std::vector<int>{0});
        QCOMPARE(krecords.hoverRow(), -1);
        QCOMPARE(krecords.topMargin(), 2);
        PressDelegate plain;
        QVERIFY(plain.iconColumns().empty());
        // One alignment for the whole family; the setter hands back the old.
        const int before = KrecordSheetDelegate::setRankAlignment(Qt::AlignCenter);
        QCOMPARE(before, int(Qt::AlignRight));
        QCOMPARE(VokSheetDelegate::rankAlignment(), int(Qt::AlignCenter));
        // Puts the old alignment back, since it is static and would outlive this test, and checks
        // that a value set through the subclass is seen through the base class.
        QCOMPARE(VokSheetDelegate::setRankAlignment(before), int(Qt::AlignCenter));
    }

    void elidedTextFitsOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << "apple" << 400 << false;
        QTest::newRow("too long") << "a very long definition of a word that goes on and on" << 60 << true;
        QTest::newRow("two lines") << "first line\nsecond line" << 400 << false;
        QTest::newRow("nothing left") << "apple" << 0 << true;
    }

    void elidedTextFitsOneLine()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, cut);
        QFont font;
        // A fixed pixel size keeps the text widths close to what the rows assume: "apple" well
        // below 400, the long sentence well above 60.
        font.setPixelSize(12);
        const QString shown = vokutils::elidedText(text, font, width);
        QVERIFY(!shown.contains('\n'));
        QVERIFY(QFontMetrics(font).horizontalAdvance(shown) <= width);
        // A line break turned into a space does not count as a cut: "first line\nsecond line" at
        // 400 comes back as "first line second line". At width 0 even "apple" has to change, as
        // the result may take up no width.
        QCOMPARE(shown != QString(text).replace('\n', ' '), cut);
    }
};

VOK_TEST_MAIN(TestDictDelegate)
#include "tst_dictdelegate.moc"
