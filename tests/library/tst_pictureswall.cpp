/*
 * Checks the wall in two layers: the geometry, which turns a number of pictures into grid cells
 * and cells into pixels, and the composition, which paints pictures into those cells and returns a
 * clickable rectangle for each one painted. A layout is generated first; its grid size and cells
 * then go to the creator with the pictures, either straight into compose or through setLayout,
 * setPictures and request, which answer with the done signal. The creator is one shared instance
 * whose cache and read counter outlive a test, so reads are compared as differences.
 */
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "picturescreator.h"
#include "pictureslayout.h"
#include "vokrandom.h"
#include "voktest.h"

namespace {
// Pictures of alternating colours and shapes, one file each.
std::vector<WallPicture> pictureFiles(const QTemporaryDir& dir, int count)
{
    std::vector<WallPicture> pictures;
    for (int i = 0; i < count; ++i) {
        QImage image(i % 2 ? 40 : 30, i % 2 ? 20 : 60, QImage::Format_RGB32);
        // With a value of 200 no colour channel exceeds 200, so a painted picture cannot pass for
        // the white wall in isWhite.
        image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
        // Path and id depend on the index alone: a second call for the same folder rewrites the
        // same files under the same ids, which a cache keyed by id takes for known pictures.
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
        image.save(path);
        pictures.push_back({QStringLiteral("item%1").arg(i), path, {}});
    }
    return pictures;
}

bool isWhite(const QImage& image)
{
    // Samples one pixel in three both ways, fine enough for cells built of 10 by 20 pixel units.
    // An image without pixels passes too, so the size needs a check of its own.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

// Goes in as compose's last argument, the question whether to stop; a constant no lets the
// composition run to its end.
std::function<bool()> never()
{
    return [] { return false; };
}
} // namespace

// The picture wall: the random mosaic, the crop of each picture and the
// painter thread.
class TestPicturesWall : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase()
    {
        VokRandom::reseed();
        // Runs once after the last test; until then the tests share this creator and what it has
        // cached.
        PicturesCreator::destroyInstance();
    }

    void mosaicTilesTheGrid_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 40; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }
    void mosaicTilesTheGrid()
    {
        QFETCH(quint32, seed);
        VokRandom::setSeed(seed);
        PicturesLayout layout;
        layout.generate(21);
        const std::vector<QRect>& cells = layout.cells();
        QCOMPARE(int(cells.size()), 21);
        const QRect grid(0, 0, 27, 4);
        int area = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            QVERIFY2(grid.contains(cells[i]), qPrintable(QStringLiteral("cell %1 outside").arg(i)));
            QVERIFY(cells[i].width() > 0 && cells[i].height() > 0);
            area += cells[i].width() * cells[i].height();
            // Starting at i + 1 compares a pair once, 210 pairs for 21 cells. Cells that merely
            // touch pass, because a QRect ends at left + width - 1.
            for (size_t j = i + 1; j < cells.size(); ++j)
                QVERIFY2(!cells[i].intersects(cells[j]), qPrintable(QStringLiteral("%1 and %2 overlap").arg(i).arg(j)));
        }
        // No overlap and the whole area: no gap either.
        QCOMPARE(area, 27 * 4);
        // A block has to equal a cell in place and size; lying inside one is not enough.
        for (const QRect& block : layout.blocks())
            QVERIFY(std::find(cells.begin(), cells.end(), block) != cells.end());
    }

    void fewerThanFiveCellsGiveNothing()
    {
        PicturesLayout layout;
        // The full layout comes first so that the empty result of generate(4) proves the old cells
        // and blocks were dropped. Five is the smallest count that yields cells, and the same
        // object can be filled again.
        layout.generate(21);
        layout.generate(4);
        QVERIFY(layout.cells().empty());
        QVERIFY(layout.blocks().empty());
        layout.generate(5);
        QCOMPARE(int(layout.cells().size()), 5);
    }

    void crop_data()
    {
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("crop");
        // A square target takes 100 of the 200 columns, and the 100 left over are split: the crop
        // starts at column 50.
        QTest::newRow("wider picture: middle columns") << QSize(100, 100) << QSize(200, 100) << QRect(50, 0, 100, 100);
        // At 200:100 the full width of 100 needs 50 rows, so 25 are cut above and 25 below.
        QTest::newRow("taller picture: middle rows") << QSize(200, 100) << QSize(100, 100) << QRect(0, 25, 100, 50);
        QTest::newRow("same aspect: whole") << QSize(60, 30) << QSize(120, 60) << QRect(0, 0, 120, 60);
        // Forty rows at 30:20 want 60 columns, 41 fewer than there are. Half of 41, rounded down,
        // goes from each side, so 101 - 2 * 20 = 61 columns stay.
        QTest::newRow("odd remainder") << QSize(30, 20) << QSize(101, 40) << QRect(20, 0, 61, 40);
        // A picture without a size has no aspect to compare and gives a null rectangle.
        QTest::newRow("empty picture") << QSize(30, 20) << QSize(0, 0) << QRect();
    }
    void crop()
    {
        QFETCH(QSize, target);
        QFETCH(QSize, picture);
        QFETCH(QRect, crop);
        QCOMPARE(PicturesLayout::cropRect(target, picture), crop);
    }

    void cellPixels_data()
    {
        QTest::addColumn<QRect>("cell");
        QTest::addColumn<int>("inset");
        QTest::addColumn<QRect>("pixels");
        // A 270 x 80 view: 10 by 20 pixels a grid unit.
        QTest::newRow("top left corner: inset right and bottom only")
            << QRect(0, 0, 9, 3) << 1 << QRect(0, 0, 89, 59);
        // The cell covers x 90 to 180 and y 40 to 60; one pixel off each side leaves 88 by 18 at
        // (91, 41).
        QTest::newRow("inside: inset all round") << QRect(9, 2, 9, 1) << 1 << QRect(91, 41, 88, 18);
        // The cell ends at column 27 and row 4, the rim of the grid, so the inset of 2 is taken at
        // the left and top alone: 90 by 40 becomes 88 by 38.
        QTest::newRow("bottom right corner, retina inset") << QRect(18, 2, 9, 2) << 2 << QRect(182, 42, 88, 38);
    }
    void cellPixels()
    {
        QFETCH(QRect, cell);
        QFETCH(int, inset);
        QFETCH(QRect, pixels);
        QCOMPARE(PicturesLayout::cellToPixels(cell, QSize(27, 4), QSize(270, 80), inset), pixels);
    }

    void composition()
    {
        QTemporaryDir dir;
        VokRandom::setSeed(7);
        PicturesLayout layout;
        layout.generate(21);
        PicturesCreator* creator = PicturesCreator::instance();
        // The counter runs for the life of the shared creator, so the reads of this test are
        // counted from here.
        const int readsBefore = creator->diskReads();
        std::vector<QRect> hits;

        // Fewer pictures than cells: a white wall and nothing to click.
        QImage image = creator->compose(layout.gridSize(), QSize(270, 80), layout.cells(), pictureFiles(dir, 20),
                                        false, hits, never());
        QCOMPARE(image.size(), QSize(270, 80));
        QVERIFY(isWhite(image));
        QVERIFY(hits.empty());
        // Too few cells (a layout of fewer than five) paints white too.
        image = creator->compose(layout.gridSize(), QSize(270, 80), {}, pictureFiles(dir, 21), false, hits, never());
        QVERIFY(isWhite(image));

        const std::vector<WallPicture> pictures = pictureFiles(dir, 21);
        image = creator->compose(layout.gridSize(), QSize(270, 80), layout.cells(), pictures, false, hits, never());
        QVERIFY(!isWhite(image));
        QCOMPARE(int(hits.size()), 21);
        // The hit rectangles follow the order of the cells, so an index found in one serves for
        // the other.
        QCOMPARE(hits.front(), PicturesLayout::cellToPixels(layout.cells().front(), QSize(27, 4), QSize(270, 80), 1));
        // A new layout of the same items reads nothing from disk again.
        VokRandom::setSeed(8);
        layout.generate(21);
        creator->compose(layout.gridSize(), QSize(270, 80), layout.cells(), pictures, false, hits, never());
        // The 21 cover all calls so far: the two white walls read nothing, the first full wall
        // read each picture once and the second took them from the cache.
        QCOMPARE(creator->diskReads() - readsBefore, 21);

        // Double resolution: twice the pixels, rectangles in view pixels.
        image = creator->compose(layout.gridSize(), QSize(270, 80), layout.cells(), pictures, true, hits, never());
        QCOMPARE(image.size(), QSize(540, 160));
        QCOMPARE(hits.front(), QRect(PicturesLayout::cellToPixels(layout.cells().front(), QSize(27, 4),
                                                                  QSize(540, 160), 2)
                                         .topLeft() / 2,
                                     PicturesLayout::cellToPixels(layout.cells().front(), QSize(27, 4),
                                                                  QSize(540, 160), 2)
                                             .size() / 2));

        // A new request stops a composition between two pictures.
        int asked = 0;
        // The answer is no three times and yes the fourth. Three rectangles remain, not the 21 of
        // the call before, so compose also starts its list afresh.
        creator->compose(layout.gridSize(), QSize(270, 80), layout.cells(), pictures, false, hits,
                         [&asked] { return ++asked > 3; });
        QCOMPARE(int(hits.size()), 3);
    }

    // The wall keeps its pictures at the size the view can use, and only
    // the latest ones: a large picture is not held at full size, and a long
    // run does not hold every picture it ever showed.
    void picturesAreKeptSmallAndBounded()
    {
        QTemporaryDir dir;
        PicturesLayout layout;
        layout.generate(21);
        PicturesCreator* creator = PicturesCreator::instance();
        std::vector<QRect> hits;
        std::vector<WallPicture> pictures;
        const QString large = dir.filePath(QStringLiteral("large.png"));
        QImage big(1600, 1200, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QVERIFY(big.save(large));
        // All 21 entries name one file but have different ids; the 21 reads counted below show
        // that the cache goes by id and not by path.
        for (int i = 0; i < 21; ++i)
            pictures.push_back({QStringLiteral("large%1").arg(i), large, {}});
        creator->compose(layout.gridSize(), QSize(270, 80), layout.cells(), pictures, false, hits, never());
        const QSize kept = creator->cachedPictureSize(QStringLiteral("large0"));
        // The picture is shrunk until it just covers the view: 270 wide makes 1200 * 270 / 1600 =
        // 202.5 high, cut to 202. Fitting the height of 80 instead would leave it too narrow.
        QCOMPARE(kept, QSize(270, 202));
        // A view twice as large reads the picture again, at its size.
        const int reads = creator->diskReads();
        creator->compose(layout.gridSize(), QSize(270, 80), layout.cells(), pictures, true, hits, never());
        QCOMPARE(creator->cachedPictureSize(QStringLiteral("large0")), QSize(540, 405));
        QCOMPARE(creator->diskReads() - reads, 21);

        for (int round = 0; round < 4; ++round) {
            std::vector<WallPicture> more = pictureFiles(dir, 21);
            // The suffix makes 84 new ids over the four rounds, which forces the cache to drop
            // older pictures.
            for (WallPicture& picture : more)
                picture.id += QStringLiteral("-%1").arg(round);
            creator->compose(layout.gridSize(), QSize(270, 80), layout.cells(), more, false, hits, never());
        }
        QCOMPARE(creator->cachedPictureCount(), int(PicturesCreator::CacheSize));
    }

    void aResizeRestartsTheComposition()
    {
        QTemporaryDir dir;
        PicturesLayout layout;
        layout.generate(21);
        PicturesCreator* creator = PicturesCreator::instance();
        QSignalSpy done(creator, &PicturesCreator::done);
        creator->setLayout(layout.gridSize(), layout.cells());
        creator->setPictures(pictureFiles(dir, 21));
        creator->request(QSize(270, 80));
        creator->request(QSize(540, 120));
        QTRY_VERIFY(!done.isEmpty());
        // The first done may belong to the first size, if that wall was finished before the second
        // request came; the wait lets the second arrive, hence one or two signals.
        QTest::qWait(100);
        // Only the last size is published.
        QCOMPARE(done.last().at(0).value<QImage>().size(), QSize(540, 120));
        QVERIFY(done.count() <= 2);
        QCOMPARE(int(creator->hitRects().size()), 21);
        int right = 0;
        for (const QRect& hit : creator->hitRects())
            right = qMax(right, hit.right());
        // QRect::right is left + width - 1, so 539 means that the last cells reach the edge of the
        // 540 pixel view without an inset.
        QCOMPARE(right, 539);
    }
};

VOK_TEST_MAIN(TestPicturesWall)
#include "tst_pictureswall.moc"
