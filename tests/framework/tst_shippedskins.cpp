#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "tovmainwindow.h"
#include "tovmessagebox.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokapplication.h"
#include "vokpref.h"
#include "voksheet.h"
#include "voktest.h"
#include "vokutils.h"

namespace {
QStringList g_messages;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        g_messages << message;
}
} // namespace

// The skins the program ships: each builds, every picture it names exists at
// 1x and 2x, every variable is filled at every font size level, and Qt reads
// the result without complaint.
class TestShippedSkins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void catalogueListsTheShippedSkins();
    void everySkinBuildsCompletely_data();
    void everySkinBuildsCompletely();
    void picturesComeInBothSizes();

private:
    VokTest::ProgramDir* m_program = nullptr;
    VokPref* m_pref = nullptr;
};

void TestShippedSkins::initTestCase()
{
    m_program = new VokTest::ProgramDir;
    m_pref = new VokPref;
    m_pref->setValue(QStringLiteral("disable_css_cache"), true);
    // Skins and their pictures are read where the build put them.
    Vok::setApplicationDirOverride(VokTest::binDir());
    QDir::setCurrent(VokTest::binDir());
    TovSkinItemModel::instance()->loadSkins(TovSkin::skinDir());
}

void TestShippedSkins::cleanupTestCase()
{
    TovSkinItemModel::destroyInstance();
    delete m_pref;
    delete m_program;
}

void TestShippedSkins::catalogueListsTheShippedSkins()
{
    QStringList names;
    const TovSkinItemModel* skins = TovSkinItemModel::instance();
    for (int i = 0; i < skins->rowCount(); ++i) {
        TovSkin* skin = skins->skinAt(i);
        names << skin->dirName();
        // The skin menu names skins it has not built, in the edition's language.
        QVERIFY2(!skin->displayName(QStringLiteral("zh_CN")).isEmpty(), qPrintable(skin->dirName()));
        QVERIFY2(!skin->displayName().isEmpty(), qPrintable(skin->dirName()));
    }
    QCOMPARE(names, QStringList({"default", "graphite", "meadow", "native"}));
    QCOMPARE(skins->skinAt(1)->displayName(), QStringLiteral("Graphite"));
}

void TestShippedSkins::everySkinBuildsCompletely_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("customTitleBar");
    QTest::newRow("default") << "default" << true;
    QTest::newRow("graphite") << "graphite" << true;
    QTest::newRow("meadow") << "meadow" << true;
    QTest::newRow("native") << "native" << false;
}

void TestShippedSkins::everySkinBuildsCompletely()
{
    QFETCH(QString, dir);
    QFETCH(bool, customTitleBar);
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    TovSkin* skin = skins->skinByPath(TovSkin::skinDir() + "/" + dir);
    QVERIFY(skin);

    for (int level = 1; level <= 5; ++level) {
        QString name = skin->path();
        TovSkin::setFontSizeLevelOption(name, level);
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        const bool switched = skins->setCurrentSkin(name) || skins->currentSkin()->name() == name;
        // Qt parses the sheet when a widget is polished with it.
        VokSheet sheet;
        TovMessageBox box(TovMessageBox::Question, QStringLiteral("Text"), QStringLiteral("Title"),
                          QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No, true);
        sheet.ensurePolished();
        box.ensurePolished();
        qInstallMessageHandler(previous);
        QVERIFY2(switched, qPrintable(name));
        QVERIFY(skin->isValid());
        QCOMPARE(TovSkin::usesCustomTitleBar(skin), customTitleBar);

        const QString css = skin->finalCss();
        QVERIFY2(!css.contains(QStringLiteral("none)")), "a picture the skin names is missing");
        const QRegularExpression variable(QStringLiteral("\\$[A-Z_]+"));
        const QRegularExpressionMatch left = variable.match(css);
        QVERIFY2(!left.hasMatch(), qPrintable("unfilled variable " + left.captured()));
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
        QVERIFY(css.contains(skin->fontSizeSubLevel(level).at(2)));
        // Links in rich text (the login page's footer) are drawn in the
        // skin's link colour, made to read on its backgrounds.
        const QColor link(skin->property(QStringLiteral("COLOR_LINK")));
        QVERIFY(link.isValid());
        QCOMPARE(QApplication::palette().color(QPalette::Link), link);
    }
    QVERIFY(!skin->displayName().isEmpty());
}

void TestShippedSkins::picturesComeInBothSizes()
{
    // Every picture a skin names is drawn at 1x and at twice the pixels for
    // screens of double density.
    const TovSkinItemModel* skins = TovSkinItemModel::instance();
    const QRegularExpression url(QStringLiteral("url\\(([^)]+\\.png)\\)"));
    QSet<QString> pictures;
    for (int i = 0; i < skins->rowCount(); ++i) {
        TovSkin* skin = skins->skinAt(i);
        skin->build();
        auto it = url.globalMatch(skin->css());
        while (it.hasNext())
            pictures << it.next().captured(1);
    }
    for (const char* message : {"/msg_alert.png", "/msg_info.png", "/msg_question.png", "/appicon.png"})
        pictures << TovSkin::skinDir() + message;
    QVERIFY(pictures.size() > 20);
    for (const QString& picture : qAsConst(pictures)) {
        const QImage normal(picture);
        QString doubled = picture;
        doubled.insert(doubled.size() - 4, QStringLiteral("@2x"));
        const QImage twice(doubled);
        QVERIFY2(!normal.isNull(), qPrintable(picture));
        QVERIFY2(!twice.isNull(), qPrintable(doubled));
        QCOMPARE(twice.size(), normal.size() * 2);
    }
}

VOK_TEST_MAIN(TestShippedSkins)
#include "tst_shippedskins.moc"
