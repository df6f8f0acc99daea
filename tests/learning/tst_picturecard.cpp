/*
 * Runs the picture card and its parts against real files. Before each test init() sets a fake
 * clock, opens a data fixture and has makeBook() write four items and their pictures; afterwards
 * the thumbnail work is ended before the folders go. The tests follow a picture down the chain:
 * the card takes the picture numbers from an item's notes1, its ImageFrame loads one of them into
 * an ImagePanel, and a ThumbnailList offers them all as small pictures. Files that are missing at
 * first arrive later through signals or slots, matched by krecord id and picture number.
 */
#include <memory>

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>

#include "cardfixture.h"
#include "cardmedia.h"
#include "fakeclock.h"
#include "imageframe.h"
#include "imagepanel.h"
#include "imagetrimmer.h"
#include "mediafixture.h"
#include "picturequestion.h"
#include "speaker.h"
#include "thumbnaildelegate.h"
#include "thumbnaillist.h"
#include "thumbnailmodel.h"
#include "vokpicturepaths.h"

using VokTest::CardItem;
using VokTest::DataFixture;

// The picture card, its image panel, the picture viewer and the thumbnail
// strip, over picture krecords whose pictures the test draws.
class TestPictureCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    // The picture paths are built from this id, the krecord's id and a picture number, so tests
    // can work out where a file must lie.
    const QString m_book = QStringLiteral("5b00000000000000000000e1");

    // Items: 1 with pictures 1..3, 2 with one picture, 3 with two pictures,
    // 4 with ten pictures of which none is on disk.
    void makeBook()
    {
        // Each pair holds the notes1 text and how many picture files to write. The two are
        // independent: item 4 names ten pictures and gets no file, which gives the tests a card
        // whose pictures are all missing.
        const QList<QPair<QString, int>> pictures = {{"1,2(b),3", 3}, {"1", 1}, {"1,2", 2},
                                                     {"1,2,3,4,5,6,7,8,9,10", 0}};
        QList<CardItem> items;
        for (int i = 0; i < pictures.size(); ++i) {
            CardItem item;
            item.question = QStringLiteral("[[image(p%1.jpg)]]").arg(i + 1);
            item.answer = QStringLiteral("picture answer %1").arg(i + 1);
            item.notes = QStringLiteral("notes of %1").arg(i + 1);
            item.notes1 = pictures.at(i).first;
            item.qtype = 1;
            items << item;
        }
        // The 7 is the knowledge base that init() adds before it calls this.
        VokTest::makeCardPack(*m_fixture, 2, m_book, items, 7);
        for (int i = 0; i < pictures.size(); ++i) {
            const VokKrecord k = VokTest::cardKrecord(m_book, i + 1);
            // Pictures count from 1, and so do the items in cardKrecord(). The hue of 40 * n gives
            // each picture of an item its own colour, 40, 80 and 120 for three; it stays within
            // the hue range of 0 to 359 up to n = 8.
            for (int n = 1; n <= pictures.at(i).second; ++n)
                QVERIFY(VokTest::writePicture(VokTest::picturePath(m_book, k._id, n), QSize(800, 600),
                                              QColor::fromHsv(40 * n, 120, 230)));
        }
    }
    static void press(QWidget* widget, const QPoint& at = QPoint(2, 2))
    {
        // sendEvent() calls the handler directly, so its effect is there on return and the widget
        // need not be shown. There is no release: the handlers act on the press.
        QMouseEvent event(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }

private slots:
    void initTestCase()
    {
        // Set before any test touches a picture, since several of them show items whose files are
        // missing and must not reach for the network.
        VokTest::workOffline();
        QVERIFY(VokTest::selectShippedSkin());
    }

    void cleanupTestCase() { ImageTrimmer::destroyInstance(); }

    void init()
    {
        // The start is a whole second, so advanceMsecs(7) makes the millisecond part exactly 7.
        // The tests on the first picture rely on that.
        m_clock.reset(new FakeClock(QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(7, 1, 1);
        makeBook();
    }

    void cleanup()
    {
        // Thumbnails are written into the fixture's folders: finish first.
        ImageTrimmer::destroyInstance();
        // Taken down in the reverse order of init(), so the clock is still in place while the data
        // closes.
        m_fixture.reset();
        m_clock.reset();
    }

    // ---- Pictures and sizes ----

    void pictureNumbers_data()
    {
        QTest::addColumn<QString>("notes1");
        QTest::addColumn<QVector<int>>("numbers");
        // The number before the bracket counts and the suffix is dropped; the empty entry is
        // skipped. The order is that of the text, 3 before 1, not sorted.
        QTest::newRow("suffix and empty item") << "3(a),,1" << QVector<int>{3, 1};
        QTest::newRow("plain list") << "1,2,3" << QVector<int>{1, 2, 3};
        QTest::newRow("nothing") << "" << QVector<int>{};
        // An entry that does not begin with a number is left out whole; the 1 inside its brackets
        // is not taken instead.
        QTest::newRow("no number") << "x(1),2" << QVector<int>{2};
    }

    void pictureNumbers()
    {
        QFETCH(QString, notes1);
        QFETCH(QVector<int>, numbers);
        QCOMPARE(PictureQuestion::pictureNumbers(notes1), numbers);
    }

    void imageRectangles_data()
    {
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("heightFor100");
        // The panel keeps 2 px free on each side, so 104 x 84 leaves 100 x 80. The picture shrinks
        // by half to 100 x 50 and is centred: y = 2 + (80 - 50) / 2 = 17. The height for a width
        // of 100 is 50 too, as heightForWidth() does not take the margin off.
        QTest::newRow("wide picture scaled down") << QSize(104, 84) << QSize(200, 100) << QRect(2, 17, 100, 50) << 50;
        // Keeps its size and is only centred: x = 2 + (100 - 50) / 2 = 27, y = 2 + (80 - 20) / 2 =
        // 32.
        QTest::newRow("small picture never enlarged") << QSize(104, 84) << QSize(50, 20) << QRect(27, 32, 50, 20) << 20;
        // The height decides: 400 becomes 80, a fifth, so the width is 20 and x = 2 + (100 - 20) /
        // 2 = 42. heightForWidth() ignores the panel's height and still answers 400.
        QTest::newRow("tall picture limited by height") << QSize(104, 84) << QSize(100, 400) << QRect(42, 2, 20, 80) << 400;
        QTest::newRow("empty picture has no place") << QSize(104, 84) << QSize(0, 0) << QRect() << -1;
        // The rectangle is empty, but the height for a width depends on the picture alone and
        // stays 50.
        QTest::newRow("panel without room") << QSize(0, 0) << QSize(200, 100) << QRect() << 50;
    }

    void imageRectangles()
    {
        QFETCH(QSize, panel);
        QFETCH(QSize, picture);
        QFETCH(QRect, rect);
        QFETCH(int, heightFor100);
        ImagePanel imagePanel;
        imagePanel.resize(panel);
        QPixmap pixmap;
        // An empty size leaves the pixmap null, the state of a panel that has no picture.
        if (!picture.isEmpty()) {
            pixmap = QPixmap(picture);
            pixmap.fill(Qt::red);
        }
        imagePanel.setImage(pixmap);
        QCOMPARE(imagePanel.imageRect(), rect);
        QCOMPARE(imagePanel.heightForWidth(100), heightFor100);
        // The static function must agree with the panel's own layout for the same two sizes.
        QCOMPARE(ImagePanel::fitRect(panel, picture), rect);
        // Painting a panel without room must not fail.
        imagePanel.grab();
    }

    void createImagePanelFitsTheViewer_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QSize>("hint");
        // The hint is the area offered, not the scaled picture: 400 x 300 less 30 across and 60
        // down gives 370 x 240, where an 800 x 600 picture itself would cover 320 x 240. With two
        // pictures another 60 px go to the strip, which leaves 180.
        QTest::newRow("one picture") << 2 << QSize(370, 240);
        QTest::newRow("two pictures leave room for the strip") << 3 << QSize(370, 180);
    }

    void createImagePanelFitsTheViewer()
    {
        QFETCH(int, item);
        QFETCH(QSize, hint);
        PictureQuestion card(3, nullptr);
        card.setKrecord(VokTest::cardKrecord(m_book, item));
        card.showQuestion();
        auto* panel = card.findChild<ImagePanel*>("imgPanel");
        // showQuestion() has to load the picture first: without one the panel would have no fixed
        // hint yet, as the next test shows.
        QVERIFY(!panel->pixmap().isNull());
        card.createImagePanel(QSize(400, 300));
        QCOMPARE(panel->fixedHint(), hint);
        QCOMPARE(panel->sizeHint(), hint);
    }

    // A picture that arrives after the card fitted its panel (a download)
    // is fitted into the same area, and the fitted panel's height does not
    // follow its width in a layout.
    void aPictureArrivingAfterTheFitIsFittedToo()
    {
        ImagePanel panel;
        panel.fitTo(QSize(370, 240));
        // The area is remembered, but no hint is given until there is a picture to fit.
        QVERIFY(!panel.fixedHint().isValid());
        QPixmap picture(800, 600);
        picture.fill(Qt::darkGreen);
        panel.setImage(picture);
        QCOMPARE(panel.fixedHint(), QSize(370, 240));
        QCOMPARE(panel.sizeHint(), QSize(370, 240));
        QVERIFY(!panel.hasHeightForWidth());
    }

    void learningCardStartsAtTheMillisecondPicture_data()
    {
        QTest::addColumn<int>("millisecond");
        QTest::addColumn<int>("start");
        QTest::newRow("0 ms") << 0 << 0;
        // The start is the millisecond modulo the number of pictures, three here: 7 % 3 = 1 and
        // 998 % 3 = 2.
        QTest::newRow("7 ms") << 7 << 1;
        QTest::newRow("998 ms") << 998 << 2;
    }

    void learningCardStartsAtTheMillisecondPicture()
    {
        QFETCH(int, millisecond);
        QFETCH(int, start);
        // Must come before showQuestion(), which picks the first picture by the clock.
        m_clock->advanceMsecs(millisecond);
        PictureQuestion card(3, nullptr);
        card.setKrecord(VokTest::cardKrecord(m_book, 1));
        card.showQuestion();
        // current() is an index into numbers(), not a picture number: start 2 shows picture 3.
        QCOMPARE(card.imageFrame()->current(), start);
        QCOMPARE(card.imageFrame()->numbers(), (QVector<int>{1, 2, 3}));
        QCOMPARE(card.nameLabel()->text(), QStringLiteral("picture answer 1"));
    }

    void nameLabelClickTogglesTheAnswer()
    {
        PictureQuestion card(3, nullptr);
        card.setKrecord(VokTest::cardKrecord(m_book, 1));
        card.showQuestion();
        card.showAnswer(false, false, false);
        // The answer is hidden by colour alone, so the label keeps its place in the layout and can
        // still be clicked.
        QCOMPARE(card.nameLabel()->styleSheet(), QStringLiteral("color: transparent"));
        // Created after the answer was hidden, so it counts only what the clicks cause.
        QSignalSpy appeared(&card, &QuestionBase::answerDidAppear);
        press(card.nameLabel());
        QVERIFY(card.answerShown);
        QCOMPARE(appeared.count(), 1);
        QVERIFY(card.nameLabel()->styleSheet().isEmpty());
        press(card.nameLabel());
        QVERIFY(!card.answerShown);
        // A click on the picture toggles the answer too.
        press(card.findChild<ImagePanel*>("imgPanel"));
        QVERIFY(card.answerShown);
    }

    void detailCardHasButtonsBetweenPicturesAndNotes()
    {
        PictureQuestion card(2, nullptr);
        card.setKrecord(VokTest::cardKrecord(m_book, 1));
        card.showQuestion();
        ImageFrame* frame = card.imageFrame();
        QCOMPARE(frame->current(), 0);
        QCOMPARE(frame->nameLabel()->text(), QStringLiteral("picture answer 1"));
        QCOMPARE(frame->notesLabel()->text(), QStringLiteral("<html>notes of 1</html>"));
        auto* layout = qobject_cast<QBoxLayout*>(frame->container()->layout());
        QCOMPARE(layout->itemAt(1)->widget()->objectName(), QStringLiteral("questionButtonsFrame"));
        // isHidden() rather than isVisible(): the card itself is never shown here, so isVisible()
        // would be false for any of its children.
        QVERIFY(!card.findChild<QFrame*>("questionButtonsFrame")->isHidden());
    }

    // ---- The picture viewer ----

    void viewerWrapsAndReportsTheEnds()
    {
        ImageFrame frame(nullptr, false, false);
        const VokKrecord k = VokTest::cardKrecord(m_book, 1);
        QSignalSpy shown(&frame, &ImageFrame::imageShown);
        QSignalSpy finished(&frame, &ImageFrame::previewFinished);
        frame.setImages(m_book, k._id, {1, 2, 3}, 7);
        QCOMPARE(frame.current(), 0);
        QCOMPARE(shown.count(), 1);

        // Stepping back from the first picture or on from the last moves nothing; it only reports
        // the end, false for the start and true for the finish. takeFirst() empties the spy, so
        // the count is 1 again at the other end.
        frame.showPreImg();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.takeFirst().first().toBool(), false);
        frame.switchTo(2);
        frame.showNextImg();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        QCOMPARE(frame.current(), 2);

        frame.setMouseAreaTracking(true);
        ImagePanel* panel = frame.panel();
        panel->resize(200, 150);
        // A widget that is not shown gets no resize event yet, so the picture is laid out by hand;
        // otherwise imageRect() would not match the new size.
        panel->layoutImage();
        press(panel, panel->imageRect().center());
        // A click on the last picture goes round to the first, where showNextImg() stopped and
        // reported the end.
        QCOMPARE(frame.current(), 0);
        press(panel, panel->imageRect().center());
        QCOMPARE(frame.current(), 1);

        // The strip follows the viewer, and the viewer the strip.
        QCOMPARE(frame.thumbList()->view()->currentIndex().row(), 1);
        frame.thumbList()->onImgSelected(2);
        QCOMPARE(frame.current(), 2);
    }

    void reshowingTheCurrentPictureLoadsNothing()
    {
        ImageFrame frame(nullptr, false, false);
        const VokKrecord k = VokTest::cardKrecord(m_book, 1);
        frame.setImages(m_book, k._id, {1, 2, 3}, 0);
        QCOMPARE(frame.cachedCount(), 1);
        QSignalSpy shown(&frame, &ImageFrame::imageShown);
        // The picture is already on show, so it is neither announced nor loaded again.
        frame.switchTo(0);
        QCOMPARE(shown.count(), 0);
        frame.switchTo(1);
        frame.switchTo(0);
        // Two entries after three switches: going back to picture 0 used the one kept from before.
        QCOMPARE(frame.cachedCount(), 2);
        // Hiding empties the cache. The frame has to be shown first, because a widget that was
        // never visible gets no hide event.
        frame.show();
        frame.hide();
        QCOMPARE(frame.cachedCount(), 0);
    }

    void picturePaths_data()
    {
        QTest::addColumn<QString>("bookId");
        QTest::addColumn<bool>("validId");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("found");
        // An empty book id stands for the test's own book. Kind 1 is the full picture and kind 0
        // the thumbnail; other kinds find nothing.
        QTest::newRow("full picture") << "" << true << 1 << true;
        QTest::newRow("thumbnail not made yet") << "" << true << 0 << false;
        QTest::newRow("unknown kind") << "" << true << 2 << false;
        QTest::newRow("book id leaving the folder") << "../.." << true << 1 << false;
        QTest::newRow("krecord id that is no object id") << "" << false << 1 << false;
    }

    void picturePaths()
    {
        QFETCH(QString, bookId);
        QFETCH(bool, validId);
        QFETCH(int, kind);
        QFETCH(bool, found);
        const VokKrecord k = VokTest::cardKrecord(m_book, 1);
        const QString book = bookId.isEmpty() ? m_book : bookId;
        // Replaces the first three characters instead of adding to them, so the id keeps its
        // length and a check of the length alone would let it through.
        const QString id = validId ? k._id : QStringLiteral("../") + k._id.mid(3);
        const QString path = ImageFrame::imagePath(book, id, 2, kind);
        QCOMPARE(!path.isEmpty(), found);
        if (found)
            QCOMPARE(QFileInfo(path).canonicalFilePath(), QFileInfo(VokTest::picturePath(m_book, k._id, 2)).canonicalFilePath());
        // The relative path of a thumbnail is given even though no such file exists yet.
        if (kind == 0 && bookId.isEmpty() && validId)
            QVERIFY(ImageFrame::relativePath(book, id, 2, 0).contains("/micro_s/krs/"));
    }

    // A thumbnail not made yet goes into the user's books folder beside where
    // it is looked for; ids that could lead out of the folders give no place
    // to write at all, not the books folder itself.
    void thumbnailTarget_data()
    {
        QTest::addColumn<QString>("bookId");
        QTest::addColumn<bool>("validId");
        QTest::addColumn<bool>("placed");
        QTest::newRow("item of the book") << "" << true << true;
        QTest::newRow("book id leaving the folder") << "../.." << true << false;
        QTest::newRow("krecord id that is no object id") << "" << false << false;
    }

    void thumbnailTarget()
    {
        QFETCH(QString, bookId);
        QFETCH(bool, validId);
        QFETCH(bool, placed);
        const VokKrecord k = VokTest::cardKrecord(m_book, 1);
        const VokPicturePaths pictures(bookId.isEmpty() ? m_book : bookId,
                                       validId ? k._id : QStringLiteral("../") + k._id.mid(3));
        const QString target = pictures.thumbnailTarget(2);
        QCOMPARE(!target.isEmpty(), placed);
        // Holds for all rows: nothing has been made yet, and refused ids must not find anything
        // either.
        QVERIFY(pictures.thumbnail(2).isEmpty());
        if (!placed)
            return;
        QCOMPARE(target, VokTest::picturePath(m_book, k._id, 2, true));
        QVERIFY(VokTest::writePicture(target, QSize(72, 40), Qt::gray));
        // The same object answered with nothing a moment ago, so the disk has to be asked again on
        // each call.
        QCOMPARE(pictures.thumbnail(2), target);
        QVERIFY(QFile::remove(target));
    }

    void missingPictureWaitsForTheDownloader()
    {
        const VokKrecord k = VokTest::cardKrecord(m_book, 4);
        ImageFrame frame(nullptr, false, false);
        frame.setImages(m_book, k._id, {1, 2}, 0);
        QVERIFY2(frame.panel()->loadingMovie(), "a missing picture shows the loading animation");
        QVERIFY(frame.panel()->pixmap().isNull());

        // Written before the first signal, so a panel that stays empty has refused the signal and
        // did not merely fail to find the file.
        QVERIFY(VokTest::writePicture(VokTest::picturePath(m_book, k._id, 1), QSize(300, 200), Qt::green));
        emit CardMedia::instance()->downLoadFininshed(QStringLiteral("5c0000000000000000000000"), 1, true);
        QVERIFY2(frame.panel()->pixmap().isNull(), "another krecord's picture is not ours");
        emit CardMedia::instance()->downLoadFininshed(k._id, 2, true);
        QVERIFY2(frame.panel()->pixmap().isNull(), "only the shown picture is loaded");
        emit CardMedia::instance()->downLoadFininshed(k._id, 1, true);
        QCOMPARE(frame.panel()->pixmap().size(), QSize(300, 200));
    }

    // ---- The thumbnail strip ----

    void stripWidths_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<bool>("pageButtons");
        // Ten cells do not fit, so the page buttons appear and the view keeps 300 of the 400
        // pixels. Three cells need 226 and no buttons.
        QTest::newRow("ten pictures in 400 pixels") << 10 << 300 << true;
        QTest::newRow("three pictures in 400 pixels") << 3 << 226 << false;
    }

    void stripWidths()
    {
        QFETCH(int, pictures);
        QFETCH(int, viewWidth);
        QFETCH(bool, pageButtons);
        const VokKrecord k = VokTest::cardKrecord(m_book, 1);
        QVector<int> numbers;
        for (int n = 1; n <= pictures; ++n)
            numbers << n;
        ThumbnailList strip;
        // The width has to be set first, as setImages() decides by it how many cells fit.
        strip.resize(400, 50);
        strip.setImages(m_book, k._id, numbers);
        QCOMPARE(strip.view()->width(), viewWidth);
        QCOMPARE(!strip.prevButton()->isHidden(), pageButtons);
        QCOMPARE(!strip.nextButton()->isHidden(), pageButtons);
        QCOMPARE(strip.model()->rowCount(), pictures);
        // A top-level widget counts as hidden until it is shown, so setImages() itself has shown
        // the strip.
        QVERIFY(!strip.isHidden());
    }

    // Shown with the skin's frame around the list, the strip still holds
    // every cell it shows whole.
    void shownStripHoldsItsCellsWhole()
    {
        const VokKrecord k = VokTest::cardKrecord(m_book, 1);
        ThumbnailList strip;
        strip.resize(400, 61);
        strip.show();
        // The skin's frame takes effect on a shown widget, so the sizes are measured only after
        // that.
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        strip.setImages(m_book, k._id, {1, 2});
        // The viewport is what remains inside the frame, so it is the viewport and not the view
        // that must have room for two cells.
        QVERIFY2(strip.view()->viewport()->width() >= 2 * ThumbnailList::CellWidth
                     && strip.view()->viewport()->height() >= ThumbnailList::CellHeight,
                 qPrintable(QStringLiteral("%1 x %2").arg(strip.view()->viewport()->width()).arg(strip.view()->viewport()->height())));
    }

    void singlePictureHasNoStrip()
    {
        const VokKrecord k = VokTest::cardKrecord(m_book, 2);
        ThumbnailList strip;
        strip.setImages(m_book, k._id, {1});
        QVERIFY(strip.isHidden());
    }

    void thumbnailsArriveByPictureNumber()
    {
        const VokKrecord k = VokTest::cardKrecord(m_book, 1);
        ThumbnailList strip;
        QSignalSpy rowsChanged(strip.model(), &QAbstractItemModel::dataChanged);
        strip.setImages(m_book, k._id, {1, 2, 3});
        const QString target = VokTest::picturePath(m_book, k._id, 2, true);
        QVERIFY(VokTest::writePicture(target, QSize(80, 60), Qt::blue));
        // Drops what filling the strip reported, so the count below covers only the calls that
        // follow.
        rowsChanged.clear();
        // Three calls that must change nothing: numbers 0 and 4 lie outside pictures 1 to 3, and
        // the third names another krecord.
        strip.smallImageAvailable(QString(), target, k._id, 0);
        strip.smallImageAvailable(QString(), target, k._id, 4);
        strip.smallImageAvailable(QString(), target, QStringLiteral("5c0000000000000000000000"), 2);
        QCOMPARE(rowsChanged.count(), 0);
        strip.smallImageAvailable(QString(), target, k._id, 2);
        // Picture 2 is row 1. The role holds the file and, after a bar, a key made of the krecord
        // id and the picture number.
        QCOMPARE(strip.model()->index(1).data(Qt::UserRole).toString(),
                 target + QStringLiteral("|thumbnail%1_2").arg(k._id));
        QVERIFY2(!strip.model()->index(1).data(Qt::DisplayRole).isValid(), "only the user role answers");
    }

    // A thumbnail read while the thumbnail thread still writes it fails to
    // load; the strip draws it once the file is whole, not a blank cell for
    // the rest of the run.
    void aThumbnailReadUnfinishedIsReadAgain()
    {
        const QString file = VokTest::picturePath(m_book, QStringLiteral("5c00000000000000000000f1"), 1, true);
        QVERIFY(VokTest::writePicture(file, QSize(72, 40), Qt::blue));
        QFile whole(file);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        whole.close();
        ThumbnailModel model;
        // Both drawings below use this one entry with the same file and key, so a failed load that
        // was remembered would show up in the second.
        model.setStringList({file + QStringLiteral("|thumbnail5c00000000000000000000f1_1")});
        ThumbnailDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, ThumbnailList::CellWidth, ThumbnailList::CellHeight);
        const auto drawn = [&] {
            // A fresh white cell for each call, so the second drawing cannot pass on what the
            // first one left.
            QImage cell(option.rect.size(), QImage::Format_RGB32);
            cell.fill(Qt::white);
            QPainter painter(&cell);
            delegate.paint(&painter, option, model.index(0));
            painter.end();
            // Beside the centre, where the test picture crosses its lines.
            return cell.pixelColor(option.rect.center() + QPoint(20, 0));
        };
        QFile part(file);
        QVERIFY(part.open(QIODevice::WriteOnly) && part.write(bytes.left(64)) == 64);
        part.close();
        // Red tells the two states apart: the white background has it at full strength, the blue
        // picture hardly any.
        QVERIFY2(drawn().red() > 200, "nothing of the picture is drawn yet");
        QFile done(file);
        QVERIFY(done.open(QIODevice::WriteOnly) && done.write(bytes) == bytes.size());
        done.close();
        QVERIFY2(drawn().blue() > 200 && drawn().red() < 60, qPrintable(drawn().name()));
    }

    void trimmerMakesTheMissingThumbnails()
    {
        const VokKrecord k = VokTest::cardKrecord(m_book, 1);
        ThumbnailList strip;
        strip.setImages(m_book, k._id, {1, 2, 3});
        const QString last = VokTest::picturePath(m_book, k._id, 3, true);
        // Waits for the third picture in a running event loop, through which the finished
        // thumbnails reach the strip. The entry goes on with a bar and the key after the path,
        // hence startsWith().
        QTRY_VERIFY_WITH_TIMEOUT(strip.model()->index(2).data(Qt::UserRole).toString().startsWith(last), 5000);
        QCOMPARE(QImage(last).height(), 60);
    }
};

VOK_TEST_MAIN(TestPictureCard)
#include "tst_picturecard.moc"
