/*
 * Judges the drawing helpers by the pixels they leave on an in-memory image, and the voice folder
 * move by the files found on disk afterwards. init() builds a program folder, settings and a set
 * of skins for each test, and cleanup() takes them down again, starting with the skin file cache.
 * The skin tests share two pictures, one only in the default skin and one only in the native skin.
 * The voice tests install a small framework host that counts how often it is asked for the books.
 */
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStandardItemModel>

#include "fwtest.h"
#include "nofocusdelegate.h"
#include "vokmediahelpers.h"
#include "vokneutralframeworkhost.h"
#include "vokpainting.h"
#include "vokskinfilecache.h"
#include "vokwidgetutils.h"

namespace {

// The rectangle of the pixels a drawing touched.
QRect paintedRect(const QImage& image)
{
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. An untouched
    // image therefore returns a null rectangle, while painted corners at 84,84 and 115,115 give a
    // size of 32 by 32.
    QRect rect;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                rect |= QRect(x, y, 1, 1);
        }
    }
    return rect;
}

QImage canvas()
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill paintedRect() would count leftovers as
    // drawing.
    image.fill(Qt::transparent);
    return image;
}

QPixmap solid(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::red);
    return pixmap;
}

void writePicture(const QString& path, int side)
{
    // Saving a pixmap does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The format is named because the voice tests save under .dat names, from which Qt could not
    // tell it.
    solid(side).save(path, "PNG");
}

} // namespace

// Pictures drawn at their display size, the skin file cache and its
// emptying on skin changes, the focus-free delegate and the voice folder move.
class TestWidgetHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void doubleResolutionPicturesDrawAtHalfSize_data();
    void doubleResolutionPicturesDrawAtHalfSize();
    void skinPicturesComeFromTheCurrentSkin();
    void skinChangeEmptiesTheCaches();
    void delegateDrawsNoFocusFrame();
    void repolishFollowsAProperty();
    void voiceFoldersMoveToTheirNewNames_data();
    void voiceFoldersMoveToTheirNewNames();
    void withoutAVoicesFolderTheBooksAreNotAsked();

private:
    // These three are made in init() and released in cleanup(), which sets the order of their
    // release.
    VokTest::ProgramDir* m_program = nullptr;
    VokPref* m_pref = nullptr;
    FwTest::FixtureSkins* m_skins = nullptr;
};

void TestWidgetHelpers::init()
{
    m_program = new VokTest::ProgramDir;
    m_pref = new VokPref;
    VokApplication::instance()->setSettings(m_pref);
    m_skins = new FwTest::FixtureSkins;
    writePicture(m_skins->root() + "/default/pic_2x.png", 64);
    writePicture(m_skins->root() + "/native/only_native.png", 20);
    // The pixmap cache belongs to the whole process, so a picture kept by an earlier test would
    // still be found under the same name.
    QPixmapCache::clear();
}

void TestWidgetHelpers::cleanup()
{
    // The next test then gets a new cache object, with no paths or skin name from this one.
    VokSkinFileCache::destroyInstance();
    delete m_skins;
    m_skins = nullptr;
    // The application lets go of the settings before they are dropped, so it is not left holding a
    // stale pointer.
    VokApplication::instance()->setSettings(nullptr);
    FwTest::dropSettings(m_pref);
    delete m_program;
    m_program = nullptr;
}

void TestWidgetHelpers::doubleResolutionPicturesDrawAtHalfSize_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("drawn");
    // The name alone decides the scale: the same 64-pixel picture is expected at 32 as pic_2x.png
    // and at 64 as pic_2X.png.
    QTest::newRow("64 pixels, _2x") << 64 << "pic_2x.png" << 32;
    QTest::newRow("64 pixels, plain name") << 64 << "pic.png" << 64;
    // Half of 33 is 16.5, drawn as 17.
    QTest::newRow("33 pixels, _2x, half rounds up") << 33 << "pic_2x.png" << 17;
    QTest::newRow("the suffix is case-sensitive") << 64 << "pic_2X.png" << 64;
    QTest::newRow("_2x not at the end") << 64 << "pic_2x.png.bak" << 64;
}

void TestWidgetHelpers::doubleResolutionPicturesDrawAtHalfSize()
{
    QFETCH(int, pixels);
    QFETCH(QString, fileName);
    QFETCH(int, drawn);
    QImage image = canvas();
    {
        // The block ends the painting before the pixels are read.
        QPainter painter(&image);
        Vok::drawCenteredPixmap(&painter, QPoint(100, 100), fileName, solid(pixels));
    }
    const QRect rect = paintedRect(image);
    QCOMPARE(rect.size(), QSize(drawn, drawn));
    // An even size has no middle pixel: 32 pixels from 84 to 115 have their QRect centre at 99,
    // hence the tolerance of one.
    QVERIFY2(qAbs(rect.center().x() - 100) <= 1 && qAbs(rect.center().y() - 100) <= 1,
             qPrintable(QStringLiteral("drawn at %1,%2").arg(rect.x()).arg(rect.y())));
}

void TestWidgetHelpers::skinPicturesComeFromTheCurrentSkin()
{
    VokSkinFileCache* cache = VokSkinFileCache::instance();
    QImage image = canvas();
    {
        QPainter painter(&image);
        cache->drawSkinPixmap(&painter, QPoint(100, 100), "pic_2x.png");
    }
    QCOMPARE(paintedRect(image).size(), QSize(32, 32));
    QPixmap cached;
    // The key is the bare file name without the skin, so two skins share it. This is why a skin
    // change has to empty the pixmap cache.
    QVERIFY2(QPixmapCache::find("pic_2x.png", &cached), "the picture was not kept in the pixmap cache");

    // A file the skin does not have draws nothing and is not remembered.
    QImage empty = canvas();
    {
        QPainter painter(&empty);
        cache->drawSkinPixmap(&painter, QPoint(100, 100), "only_native.png");
    }
    QVERIFY(paintedRect(empty).isNull());
    QCOMPARE(cache->filePath("only_native.png"), QString());
    // The one path is that of pic_2x.png; looking up the missing file twice, by drawing and by
    // filePath(), added nothing.
    QCOMPARE(cache->cachedPathCount(), 1);
}

void TestWidgetHelpers::skinChangeEmptiesTheCaches()
{
    VokSkinFileCache* cache = VokSkinFileCache::instance();
    // Draws once and tells whether both the path cache and the pixmap cache now hold the picture.
    auto fill = [cache] {
        QImage image = canvas();
        QPainter painter(&image);
        cache->drawSkinPixmap(&painter, QPoint(100, 100), "pic_2x.png");
        return cache->cachedPathCount() == 1 && QPixmapCache::find("pic_2x.png", nullptr);
    };
    // Both caches must be empty: a kept path would lead to the old skin's file, a kept pixmap
    // would be drawn without looking at the file.
    auto emptied = [cache] { return cache->cachedPathCount() == 0 && !QPixmapCache::find("pic_2x.png", nullptr); };

    QVERIFY(fill());
    m_skins->selectNative();
    QVERIFY2(emptied(), "changing to another skin kept the old skin's pictures");
    QCOMPARE(cache->skinName(), QString("native"));
    // The default skin has no such file, so a path here shows that the lookup follows the new
    // skin.
    QCOMPARE(cache->filePath("only_native.png"), m_skins->root() + "/native/only_native.png");

    m_skins->selectDefault();
    QVERIFY2(emptied(), "changing back kept the other skin's pictures");
    QVERIFY(fill());
    // The same skin again, with another font option: the pictures stay.
    QString sameSkin = m_skins->root() + "/default";
    TovSkin::setFontSizeLevelOption(sameSkin, 2);
    QVERIFY(TovSkinItemModel::instance()->setCurrentSkin(sameSkin));
    // This is the entry the last fill() left; an emptied cache would give 0.
    QCOMPARE(cache->cachedPathCount(), 1);
    QVERIFY(QPixmapCache::find("pic_2x.png", nullptr));
}

void TestWidgetHelpers::delegateDrawsNoFocusFrame()
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("item")));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 24);
    option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
    // Paints the same row on the same white ground, so two images can differ only through the
    // state passed in.
    auto render = [&](const QStyledItemDelegate& delegate, QStyle::State state) {
        QImage image(120, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem copy(option);
        copy.state = state;
        delegate.paint(&painter, copy, model.index(0, 0));
        return image;
    };
    const QStyle::State focused = QStyle::State_Enabled | QStyle::State_HasFocus;
    const QStyle::State plain = QStyle::State_Enabled;
    const QStyledItemDelegate standard;
    // Without this the comparison below would prove nothing.
    QVERIFY2(render(standard, focused) != render(standard, plain), "the style draws no focus frame at all");
    const NoFocusDelegate noFocus;
    QVERIFY2(render(noFocus, focused) == render(noFocus, plain), "a focus frame was drawn");
}

void TestWidgetHelpers::voiceFoldersMoveToTheirNewNames_data()
{
    QTest::addColumn<QString>("kbaseId");
    QTest::addColumn<bool>("oldExists");
    QTest::addColumn<bool>("newExists");
    QTest::addColumn<bool>("moved");
    QTest::newRow("old folder moves") << "4c0000000000000000000007" << true << false << true;
    QTest::newRow("no old folder") << "4c0000000000000000000007" << false << false << false;
    // Neither folder may be merged or overwritten: word.dat stays under the old name.
    QTest::newRow("new name taken") << "4c0000000000000000000007" << true << true << false;
    // The old folder does exist in this row, so it is the id leading out of the voices folder that
    // keeps it from moving.
    QTest::newRow("id climbing out") << "../../escape" << true << false << false;
}

void TestWidgetHelpers::voiceFoldersMoveToTheirNewNames()
{
    QFETCH(QString, kbaseId);
    QFETCH(bool, oldExists);
    QFETCH(bool, newExists);
    QFETCH(bool, moved);
    const int iid = 7;
    const QString voices = m_pref->dataDir() + "/books/voices/";
    // Resolves the climbing id: from books/voices, ../../escape becomes the folder escape directly
    // in the data folder.
    const QString oldPath = QDir::cleanPath(voices + kbaseId);
    const QString newPath = voices + QString::number(iid);
    // Needed also for the row without an old folder: when the voices folder is missing the host is
    // not asked, and the count of 1 below would fail.
    QDir().mkpath(voices);
    if (oldExists)
        writePicture(oldPath + "/word.dat", 2);
    if (newExists)
        writePicture(newPath + "/other.dat", 2);
    // Gives the helper a single book as a pair of old folder name and number, so a move goes from
    // voices/4c0000000000000000000007 to voices/7.
    struct Catalogue : VokNeutralFrameworkHost
    {
        QPair<QString, int> kbase;
        int asked = 0;
        QVector<QPair<QString, int>> kbaseIds() override
        {
            ++asked;
            return {kbase};
        }
    } catalogue;
    catalogue.kbase = {kbaseId, iid};
    // Declared after the catalogue, so the installation ends before the host it points to is
    // destroyed.
    VokFrameworkHost::ScopedInstall installed(&catalogue);

    Vok::renameVoiceFiles();
    QCOMPARE(catalogue.asked, 1);
    QCOMPARE(QFileInfo::exists(newPath + "/word.dat"), moved);
    // A folder that was not moved must still have its file, so a refused move loses nothing.
    QCOMPARE(QFileInfo::exists(oldPath + "/word.dat"), oldExists && !moved);
    QCOMPARE(QFileInfo::exists(newPath), moved || newExists);
    QDir(voices).removeRecursively();
    // For the climbing id this folder lies outside voices, where the removal above does not reach.
    QDir(oldPath).removeRecursively();
}

void TestWidgetHelpers::withoutAVoicesFolderTheBooksAreNotAsked()
{
    // Makes sure the folder is absent, which is the condition under test.
    QDir(m_pref->dataDir() + "/books/voices").removeRecursively();
    struct Catalogue : VokNeutralFrameworkHost
    {
        int asked = 0;
        QVector<QPair<QString, int>> kbaseIds() override
        {
            ++asked;
            return {};
        }
    } catalogue;
    VokFrameworkHost::ScopedInstall installed(&catalogue);

    Vok::renameVoiceFiles();
    QCOMPARE(catalogue.asked, 0);
    // The call must not create the folder as a side effect either.
    QVERIFY(!QFileInfo::exists(m_pref->dataDir() + "/books/voices"));
}

void TestWidgetHelpers::repolishFollowsAProperty()
{
    QWidget page;
    // The rule depends on a dynamic property, which Qt reads when it polishes the widget, not
    // whenever the property changes.
    page.setStyleSheet(QStringLiteral("QLabel[marked=\"true\"] { color: #ff0000; }"));
    auto* label = new QLabel(QStringLiteral("rank"), &page);
    // Taken before the property is set, as the colour to return to at the end.
    const QColor plain = label->palette().color(QPalette::WindowText);
    // Before its first polish the label is left alone: that polish reads
    // the property.
    label->setProperty("marked", true);
    Vok::repolish(label);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xff, 0, 0));
    // Once polished, a change shows at once.
    label->setProperty("marked", false);
    // Without this the label would keep the red of its earlier polish, although the rule no longer
    // matches.
    Vok::repolish(label);
    QCOMPARE(label->palette().color(QPalette::WindowText), plain);
}

FW_TEST_MAIN(TestWidgetHelpers)
#include "tst_widgethelpers.moc"
