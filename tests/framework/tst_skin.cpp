/*
 * Builds small skin folders on disk, runs TovSkin over them and compares the sheet, the header
 * properties, the search paths, the cache file and the recoloured pictures with expected values.
 * The files are written first and the skin is built afterwards, so a test decides what the build
 * finds. init() switches the sheet cache off, and the tests about caching switch it on again
 * themselves. The program folder, the preferences and the application's style sheet are shared
 * state: cleanup() resets the first two, while a test that installs a sheet clears it at its own
 * end.
 */
#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QTimer>

#include "fwtest.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokpref.h"
#include "vokutils.h"

// The style sheet a skin builds from its folders: where files are found, how
// headers, includes and variables are read, the cache, and colourised copies.
class TestSkin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nameCarriesPathAndOptions();
    void fontSizeLevelPrefersAValidOption_data();
    void fontSizeLevelPrefersAValidOption();
    void fontSizesOfALevelArePaddedToFive();
    void fourNumberLengths_data();
    void fourNumberLengths();
    void searchOrderPutsTheSkinBeforeDefaultAndCommonLast();
    void findFileTakesTheSkinsOwnFileFirst();
    void skinDirReferencesExpand_data();
    void skinDirReferencesExpand();
    void buildReadsHeadersIncludesAndVariables();
    void includeLoopEnds();
    void headerLinesOfEveryShape();
    void linesAreTrimmedWhateverTheirEnds();
    void fontVariablesAreFilledAtApply();
    void missingSizesLeaveFontVariablesAndApplyWorks();
    void cacheIsWrittenAndReadBack();
    void cacheOfAnotherVersionIsRebuilt();
    void cacheOfChangedFilesIsRebuilt_data();
    void cacheOfChangedFilesIsRebuilt();
    void invalidSkinWritesNoCache();
    void colorizedImageIsScreenedWithTheSkinColour();
    void colorizingWritesTaggedFolders();
    void displayNameFallsBack();
    void laterSheetsWaitUntilReleased();

private:
    // Dereferences m_program, so it can be called only between init() and cleanup().
    QString skinRoot() const { return m_program->path() + "/skin"; }
    // The content is passed as bytes, so a test can choose line ends and a byte order mark
    // exactly. Callers don't create dir beforehand and rely on the write to do it.
    void writeSkin(const QString& dir, const QString& file, const QByteArray& content)
    {
        FwTest::writeFile(skinRoot() + "/" + dir + "/" + file, content);
    }
    // QImage::save() makes no folders, so the path is created first. A failing QVERIFY leaves only
    // this helper: the test is marked as failed, but its caller goes on.
    void writeImage(const QString& path, const QImage& image)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(image.save(path));
    }
    // Gives the form findFile() returns for files inside the program folder, such as
    // "skin/blue/both.png".
    QString relative(const QString& path) const
    {
        return QDir(m_program->path()).relativeFilePath(path);
    }
    void writeBaseSkins();

    // Both objects are owned here. They are created in init() and deleted in cleanup() in reverse
    // order, so no test shares them with another.
    VokTest::ProgramDir* m_program = nullptr;
    VokPref* m_pref = nullptr;
};

// Qt Test calls this before every test function and again for every data row, so rows start from
// fresh folders too.
void TestSkin::init()
{
    m_program = new VokTest::ProgramDir;
    m_pref = new VokPref;
    // With the cache off, a build reads the files the test has just written, not a sheet kept from
    // an earlier build.
    m_pref->setValue(QStringLiteral("disable_css_cache"), true);
}

void TestSkin::cleanup()
{
    // A build's cache written later would land in the next test's folders.
    TovSkin::writePendingCaches();
    // The setting and both folders are reached through m_pref, so they have to be cleared before
    // it is deleted.
    m_pref->remove(QStringLiteral("disable_css_cache"));
    QDir(m_pref->dataDir() + "/cache").removeRecursively();
    QDir(m_pref->skinTempDir()).removeRecursively();
    delete m_pref;
    m_pref = nullptr;
    delete m_program;
    m_program = nullptr;
}

// Writes three layers: default/common with the shared values and an include, default with its own
// rule, and blue, which overrides COLOR_A and the name. Values cross files on purpose: default
// uses a border width that only default/common sets. The arrow.png that blue refers to is not
// written here, so without further files that reference becomes "none".
void TestSkin::writeBaseSkins()
{
    writeSkin("default/common", "skin.css",
              "/*<--\n"
              "name = \"Plain\" /* shown in the menu */\n"
              "font_size_level=3\n"
              "font_size_level3=12px,13px,14px,16px,19px\n"
              "COLOR_A=#111111\n"
              "COLOR_AB=#222222\n"
              "dialog_border_width=1,2,3,4\n"
              "#include \"parts/extra.css\"\n"
              "-->*/\n"
              "QLabel { color: $COLOR_A; background: $COLOR_AB; }\n");
    writeSkin("default/common/parts", "extra.css",
              "/*<--\nCOLOR_EXTRA=#333333\n-->*/\nQFrame#extra { color: $COLOR_EXTRA; }\n");
    writeSkin("default", "skin.css", "/*<--\nname=Default\n-->*/\nQDialog { border-width: $DIALOG_BORDER_WIDTH; }\n");
    writeSkin("blue", "skin.css",
              "/*<--\nname=Blue\nname_ja=Ao\nCOLOR_A=#0000ff\n-->*/\n"
              "QPushButton { image: url($SKIN_DIR(arrow.png); }\n");
}

void TestSkin::nameCarriesPathAndOptions()
{
    // The options follow the path like a URL query. In the colour an underscore stands where "#"
    // would, so "_ff8800" is read as red 255, green 136, blue 0.
    const TovSkin skin("/opt/vok/skin/blue?font_size_level=4&skin_color=_ff8800");
    QCOMPARE(skin.path(), QStringLiteral("/opt/vok/skin/blue"));
    QCOMPARE(skin.dirName(), QStringLiteral("blue"));
    QCOMPARE(skin.fontSizeLevel(), 4);
    QCOMPARE(skin.skinColor(), QColor(0xff, 0x88, 0x00));
    QVERIFY(!skin.isNative());
    QVERIFY(TovSkin("/opt/vok/skin/native").isNative());
    // An empty name counts as native, just like a path whose last folder is "native".
    QVERIFY(TovSkin(QString()).isNative());

    // Options are replaced in place or appended, and survive spaces and signs.
    QString name = skin.name();
    // The setters change the string they are given, not a skin. Level 4 is replaced by 2, while
    // font_family is new and gets appended. Its "&" has to be escaped in the name, otherwise the
    // value would end at "DejaVu Sans " and the rest would be taken for another option.
    TovSkin::setFontSizeLevelOption(name, 2);
    TovSkin::setFontFamilyOption(name, QStringLiteral("DejaVu Sans & Co"));
    const TovSkin changed(name);
    QCOMPARE(changed.path(), skin.path());
    QCOMPARE(changed.fontSizeLevel(), 2);
    QCOMPARE(changed.option(QStringLiteral("font_family")), QStringLiteral("DejaVu Sans & Co"));
    QCOMPARE(changed.skinColor(), QColor(0xff, 0x88, 0x00));
    // A lone underscore carries no digits and gives an invalid colour, the same as having no
    // option at all.
    QVERIFY(!TovSkin("/opt/vok/skin/blue?skin_color=_").skinColor().isValid());
    QVERIFY(!TovSkin("/opt/vok/skin/blue").skinColor().isValid());
}

// Valid levels run from 1 to 5. An option of 0 gives way to the header's 3, but an option of 7
// with no property to fall back on is clamped to 5 instead of being dropped. Only when both are
// absent does the level become 1.
void TestSkin::fontSizeLevelPrefersAValidOption_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("level");
    QTest::newRow("option in range wins") << "2" << "4" << 2;
    QTest::newRow("option 0 gives the property") << "0" << "3" << 3;
    QTest::newRow("option 7 without property is clamped") << "7" << "" << 5;
    QTest::newRow("neither gives 1") << "" << "" << 1;
    QTest::newRow("property out of range is clamped") << "" << "9" << 5;
}

void TestSkin::fontSizeLevelPrefersAValidOption()
{
    QFETCH(QString, option);
    QFETCH(QString, property);
    QFETCH(int, level);
    QByteArray header = "/*<--\n";
    // An empty column means the line is left out altogether, which is a different case from
    // "font_size_level=" with nothing after it. The option below is treated the same way.
    if (!property.isEmpty())
        header += "font_size_level=" + property.toUtf8() + "\n";
    writeSkin("default", "skin.css", header + "-->*/\n");
    TovSkin skin(skinRoot() + "/default" + (option.isEmpty() ? QString() : "?font_size_level=" + option));
    // The property comes from the header, so the level can be checked only after the build has
    // read it.
    skin.build();
    QCOMPARE(skin.fontSizeLevel(), level);
}

void TestSkin::fontSizesOfALevelArePaddedToFive()
{
    // Three cases in one header: level 2 has fewer than five sizes, level 4 is named but empty,
    // and the other levels are not mentioned.
    writeSkin("default", "skin.css", "/*<--\nfont_size_level2=12px,13px\nfont_size_level4=\n-->*/\n");
    TovSkin skin(skinRoot() + "/default");
    skin.build();
    // The last size given fills the missing places, so "12px,13px" becomes 12, 13, 13, 13, 13. A
    // level without any size stays an empty list and is not filled with five blanks.
    QCOMPARE(skin.fontSizeSubLevel(2), QStringList({"12px", "13px", "13px", "13px", "13px"}));
    QCOMPARE(skin.fontSizeSubLevel(0), QStringList());  // level 1: none set
    QCOMPARE(skin.fontSizeSubLevel(4), QStringList());
    QCOMPARE(skin.fontSizeSubLevel(9), QStringList());  // clamped to 5
}

// The value is split at its commas and must have exactly four parts. "1,2,3,4" gets a unit on
// every part and is joined with blanks, while a value that already has units comes back untouched,
// commas included.
void TestSkin::fourNumberLengths_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("lengths");
    QTest::newRow("numbers get px") << "1,2,3,4" << "1px 2px 3px 4px";
    QTest::newRow("px given stays") << "1px,2px,3px,4px" << "1px,2px,3px,4px";
    QTest::newRow("three parts give nothing") << "1,2,3" << "";
    // The empty second part still counts towards the four, so the result is not empty but holds a
    // bare "px".
    QTest::newRow("empty part counts") << "1,,3,4" << "1px px 3px 4px";
}

void TestSkin::fourNumberLengths()
{
    QFETCH(QString, value);
    QFETCH(QString, lengths);
    writeSkin("default", "skin.css", "/*<--\ndialog_border_width=" + value.toUtf8() + "\n-->*/\n");
    TovSkin skin(skinRoot() + "/default");
    skin.build();
    QCOMPARE(skin.dialogBorderWidth(), lengths);
}

void TestSkin::searchOrderPutsTheSkinBeforeDefaultAndCommonLast()
{
    // The names test the sorting: "Zeta" comes after "extra" only if case is ignored, and "COMMON"
    // has to be recognised as a common folder in spite of its capitals.
    for (const char* dir : {"default/common", "default/extra", "default/Zeta", "blue/COMMON", "blue/img"})
        QDir().mkpath(skinRoot() + "/" + dir);
    const TovSkin blue(skinRoot() + "/blue");
    const QString root = skinRoot();
    // The order runs from weakest to strongest: common folders first, then the base's other
    // subfolders and the base itself, then the same for the skin. A lookup prefers later entries,
    // which is why blue/both.png wins in the next test.
    QCOMPARE(blue.searchDirs(),
             QStringList({root + "/default/common", root + "/blue/COMMON", root + "/default/extra",
                          root + "/default/Zeta", root + "/default", root + "/blue/img", root + "/blue"}));
    // The default skin is its own base.
    const TovSkin base(skinRoot() + "/default");
    // Its folders appear once, not a second time as those of a skin on top of the base.
    QCOMPARE(base.searchDirs(), QStringList({root + "/default/common", root + "/default/extra",
                                             root + "/default/Zeta", root + "/default"}));
}

void TestSkin::findFileTakesTheSkinsOwnFileFirst()
{
    // both.png lies in default, blue and blue/img with different contents. The skin's top folder
    // must win over its own subfolder as well as over the default skin.
    writeSkin("default", "both.png", "d");
    writeSkin("default/common", "common.png", "c");
    writeSkin("blue", "both.png", "b");
    writeSkin("blue/img", "both.png", "i");
    const TovSkin blue(skinRoot() + "/blue");
    // Inside the program folder paths are relative to it.
    QCOMPARE(blue.findFile("both.png"), relative(skinRoot() + "/blue/both.png"));
    QCOMPARE(blue.findFile("common.png"), relative(skinRoot() + "/default/common/common.png"));
    // Nothing found gives an empty string, not the path where the file was expected.
    QCOMPARE(blue.findFile("missing.png"), QString());
}

// Only "$SKIN_DIR(" and its argument are replaced; the closing parenthesis stays. That is why the
// references look unbalanced: in "url($SKIN_DIR(arrow.png)" the one parenthesis left closes the
// url. In the list row the blank after the comma and the empty last part disappear, and the
// missing file becomes "none". Without an opening or closing parenthesis the text stays as it is.
void TestSkin::skinDirReferencesExpand_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expanded");
    const QString arrow = "skin/default/arrow.png";
    QTest::newRow("file of the default skin") << "url($SKIN_DIR(arrow.png)" << "url(" + arrow + ")";
    QTest::newRow("missing file") << "url($SKIN_DIR(gone.png)" << "url(none)";
    QTest::newRow("list of files") << "x: $SKIN_DIR(arrow.png, gone.png,)" << "x: " + arrow + ",none)";
    QTest::newRow("empty argument") << "url($SKIN_DIR()" << "url()";
    QTest::newRow("no parenthesis") << "$SKIN_DIR" << "$SKIN_DIR";
    QTest::newRow("no closing parenthesis") << "$SKIN_DIR(arrow.png" << "$SKIN_DIR(arrow.png";
}

void TestSkin::skinDirReferencesExpand()
{
    QFETCH(QString, reference);
    QFETCH(QString, expanded);
    writeSkin("default/common", "skin.css", "/*<--\n-->*/\n");
    writeSkin("default", "arrow.png", "png");
    writeSkin("blue", "skin.css", "/*<--\n-->*/\n" + reference.toUtf8() + "\n");
    TovSkin skin(skinRoot() + "/blue");
    skin.build();
    QVERIFY2(skin.css().contains(expanded), qPrintable(skin.css()));
}

void TestSkin::buildReadsHeadersIncludesAndVariables()
{
    writeBaseSkins();
    // The picture lies only in default, so the reference in blue's sheet has to be resolved
    // through the base skin.
    writeSkin("default", "arrow.png", "png");
    TovSkin skin(skinRoot() + "/blue");
    QVERIFY(skin.build());
    QVERIFY(skin.isValid());
    // Later headers win; quotes and comments are stripped.
    QCOMPARE(skin.property("name"), QStringLiteral("Blue"));
    // The value set by blue replaces #111111 from default/common. The QLabel rule checked below
    // stands in default/common and still gets #0000ff, so variables have to be filled after all
    // headers are read, not file by file.
    QCOMPARE(skin.property("COLOR_A"), QStringLiteral("#0000ff"));
    QCOMPARE(skin.property("COLOR_EXTRA"), QStringLiteral("#333333"));
    const QString css = skin.css();
    // $COLOR_AB is not read as $COLOR_A followed by "B".
    QVERIFY2(css.contains("QLabel { color: #0000ff; background: #222222; }"), qPrintable(css));
    QVERIFY(css.contains("QFrame#extra { color: #333333; }"));
    // The header writes dialog_border_width=1,2,3,4 in small letters, while the sheet uses the
    // name in capitals and receives the four lengths with units.
    QVERIFY(css.contains("QDialog { border-width: 1px 2px 3px 4px; }"));
    QVERIFY(css.contains("url(skin/default/arrow.png)"));
    // The included file follows the file that includes it, the skin's own comes last.
    QVERIFY(css.indexOf("QLabel") < css.indexOf("QFrame#extra"));
    QVERIFY(css.indexOf("QFrame#extra") < css.indexOf("QDialog"));
    QVERIFY(css.indexOf("QDialog") < css.indexOf("QPushButton"));
}

void TestSkin::linesAreTrimmedWhateverTheirEnds()
{
    // A byte order mark, Windows line ends, indented lines and no line end
    // after the last line: the header is read and the lines of a file
    // without one come each trimmed and ended alike.
    writeSkin("default", "skin.css",
              "\xef\xbb\xbf/*<--\r\nname=Marked\r\n#include \"part.css\"\r\n-->*/\r\n  root{}\r\n");
    // This file has no header, so its lines are trimmed and all end in "\r\n", whichever end they
    // had. The blank line is kept as an empty one.
    writeSkin("default", "part.css", "\xef\xbb\xbf  a {\r\n\tcolor: red;  \n\n}");
    TovSkin skin(skinRoot() + "/default");
    QVERIFY(skin.build());
    QCOMPARE(skin.property("name"), QStringLiteral("Marked"));
    QVERIFY2(skin.css().contains(QStringLiteral("a {\r\ncolor: red;\r\n\r\n}\r\n")), qPrintable(skin.css()));
    // Text after a header is treated differently: the two leading blanks stay, and the "\r\n" of
    // the file arrives as "\n".
    QVERIFY2(skin.css().contains(QStringLiteral("  root{}\n")), qPrintable(skin.css()));
}

void TestSkin::includeLoopEnds()
{
    // skin.css includes a.css, which includes both skin.css and itself. A file already read must
    // be skipped, or the build would never finish.
    writeSkin("default", "skin.css", "/*<--\n#include \"a.css\"\n-->*/\nroot{}\n");
    writeSkin("default", "a.css", "/*<--\n#include \"skin.css\"\n#include \"a.css\"\n-->*/\na{}\n");
    TovSkin skin(skinRoot() + "/default");
    QVERIFY(skin.build());
    // A count of exactly one shows that the repeated includes are dropped and that the files
    // themselves are not.
    QCOMPARE(skin.css().count("a{}"), 1);
    QCOMPARE(skin.css().count("root{}"), 1);
}

// Header lines as skins write them: several comments on a line, one without
// blanks, an include after blanks and a tab; an include without quotes or
// with a sign no file name of a skin holds is no include.
void TestSkin::headerLinesOfEveryShape()
{
    // The base skins supply default/common; blue's own sheet is then overwritten with the one
    // under test.
    writeBaseSkins();
    writeSkin("blue", "skin.css",
              "/*<--\n"
              "name = \"Two /* not a comment */ words\" /* one */ /* two */\n"
              "COLOR_B=#abcdef/*tail*/\n"
              "/* a line of comment alone */\n"
              "#include \t \"parts/more file.css\"\n"
              "#include parts/unquoted.css\n"
              "#include \"parts/bad|name.css\"\n"
              "-->*/\n"
              "root{}\n");
    writeSkin("blue/parts", "more file.css", "more{}\n");
    // This file and the next are there so that their rules are absent because the include line is
    // refused, not because the file is missing.
    writeSkin("blue/parts", "unquoted.css", "unquoted{}\n");
    writeSkin("blue/parts", "bad|name.css", "bad{}\n");
    TovSkin skin(skinRoot() + "/blue");
    QVERIFY(skin.build());
    // Comments are removed even between quotes. The blanks on both sides of the removed text
    // remain, hence the two blanks in "Two  words".
    QCOMPARE(skin.property("name"), QStringLiteral("Two  words"));
    QCOMPARE(skin.property("COLOR_B"), QStringLiteral("#abcdef"));
    const QString css = skin.css();
    QVERIFY2(css.contains("root{}") && css.contains("more{}"), qPrintable(css));
    QVERIFY(!css.contains("unquoted{}"));
    QVERIFY(!css.contains("bad{}"));
}

void TestSkin::fontVariablesAreFilledAtApply()
{
    writeSkin("default", "skin.css",
              "/*<--\nfont_family=Serif Face\nfont_size_level=3\nfont_size_level3=11px,12px,14px,17px,20px\n-->*/\n"
              "a { font: $FONT_FAMILY; s1: $FONT_SIZE_SUB_LEVEL1; s2: $FONT_SIZE_SUB_LEVEL2; "
              "big: $FONT_SIZE_SUB_LEVEL3+4; s3: $FONT_SIZE_SUB_LEVEL3; s4: $FONT_SIZE_SUB_LEVEL4; "
              "s5: $FONT_SIZE_SUB_LEVEL5; }\n");
    // The option wins over "Serif Face" from the header, and its "%20" is decoded to a blank.
    TovSkin skin(skinRoot() + "/default?font_family=Mono%20Face");
    QVERIFY(skin.buildAndApply());
    // The cached sheet keeps the font variables; only the installed one has them filled.
    QVERIFY(skin.css().contains("$FONT_SIZE_SUB_LEVEL3+4"));
    // Level 3 selects the list 11, 12, 14, 17, 20. "$FONT_SIZE_SUB_LEVEL3+4" is computed as 14 + 4
    // = 18px, so the sum has to be recognised before the plain variable is replaced; otherwise
    // "14px+4" would be left.
    QVERIFY2(qApp->styleSheet().contains("a { font: Mono Face; s1: 11px; s2: 12px; big: 18px; s3: 14px; "
                                         "s4: 17px; s5: 20px; }"),
             qPrintable(qApp->styleSheet()));
    // The application outlives this test, so a sheet left installed would also apply to the tests
    // that follow.
    qApp->setStyleSheet(QString());
}

void TestSkin::missingSizesLeaveFontVariablesAndApplyWorks()
{
    // Level 2 is chosen but has no font_size_level2 line, so there is no size to calculate with.
    // The variable then stays in the sheet together with its "+2", and applying must still
    // succeed.
    writeSkin("default", "skin.css", "/*<--\nfont_size_level=2\n-->*/\na { font-size: $FONT_SIZE_SUB_LEVEL3+2; }\n");
    TovSkin skin(skinRoot() + "/default");
    QVERIFY(skin.buildAndApply());
    QVERIFY(qApp->styleSheet().contains("$FONT_SIZE_SUB_LEVEL3+2"));
    qApp->setStyleSheet(QString());
}

void TestSkin::cacheIsWrittenAndReadBack()
{
    m_pref->setValue(QStringLiteral("disable_css_cache"), false);
    writeBaseSkins();
    TovSkin first(skinRoot() + "/blue");
    first.build();
    QVERIFY(!first.isFromCache());
    // Written a moment after the build, not during it.
    QVERIFY(!QFileInfo::exists(first.cacheFilePath()));
    // The macro runs the event loop while it waits, which lets the delayed write happen. Twice the
    // delay is the upper limit, not the usual waiting time.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first.cacheFilePath()), 2 * TovSkin::CacheWriteDelayMs);
    QFile cache(first.cacheFilePath());
    QVERIFY2(cache.open(QIODevice::ReadOnly), qPrintable(first.cacheFilePath()));
    const QString text = QString::fromUtf8(cache.readAll());
    // The version stands first in the cache's header. The properties after it are the merged ones:
    // blue's colour and name, not those of the base skins.
    QVERIFY(text.startsWith("/*<--\n__css_version=" + m_pref->appVersion() + "\n"));
    QVERIFY(text.contains("\nCOLOR_A=#0000ff\n"));
    QVERIFY(text.contains("\nname=Blue\n"));

    // The next build reads only the cache while the skin's files stay as they were.
    TovSkin second(skinRoot() + "/blue");
    QVERIFY(second.build());
    QVERIFY(second.isFromCache());
    QVERIFY(second.isValid());
    QCOMPARE(second.css().trimmed(), first.css().trimmed());
    QCOMPARE(second.property("name"), QStringLiteral("Blue"));

    // With the cache switched off the files are read again.
    m_pref->setValue(QStringLiteral("disable_css_cache"), true);
    TovSkin third(skinRoot() + "/blue");
    third.build();
    // The cache file still exists at this point, so this shows that the setting alone keeps it
    // from being read.
    QVERIFY(!third.isFromCache());
}

void TestSkin::cacheOfAnotherVersionIsRebuilt()
{
    m_pref->setValue(QStringLiteral("disable_css_cache"), false);
    writeBaseSkins();
    // Never built; it only supplies the path of the cache file that belongs to this skin name.
    TovSkin probe(skinRoot() + "/blue");
    // The planted name and rule would show up in the result if this cache were used in spite of
    // its version.
    FwTest::writeFile(probe.cacheFilePath(), "/*<--\n__css_version=0.0.0.1\nname=Stale\n-->*/\nstale{}\n");
    TovSkin skin(skinRoot() + "/blue");
    skin.build();
    QVERIFY(!skin.isFromCache());
    QVERIFY(!skin.css().contains("stale{}"));
    QCOMPARE(skin.property("name"), QStringLiteral("Blue"));
    // The planted file already exists, so waiting for a cache file to appear would prove nothing.
    // The file is opened anew on every poll until it carries the current version.
    const auto rewritten = [&skin, this] {
        QFile cache(skin.cacheFilePath());
        return cache.open(QIODevice::ReadOnly)
               && cache.readAll().contains("__css_version=" + m_pref->appVersion().toUtf8() + "\n");
    };
    QTRY_VERIFY_WITH_TIMEOUT(rewritten(), 2 * TovSkin::CacheWriteDelayMs);
}

// "file" is relative to the skin root, and empty content means that the file is removed. "gone" is
// text that must vanish from the sheet and "added" is text that must appear; an empty string skips
// that check.
void TestSkin::cacheOfChangedFilesIsRebuilt_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<QString>("added");

    // Same size as before: only the file's time tells the change.
    QTest::newRow("colour of the skin's sheet") << "blue/skin.css"
                                                << QByteArray("/*<--\nname=Blue\nname_ja=Ao\nCOLOR_A=#ff0000\n-->*/\n"
                                                              "QPushButton { image: url($SKIN_DIR(arrow.png); }\n")
                                                << "#0000ff"
                                                << "#ff0000";
    // An include below the search folders.
    QTest::newRow("included sheet") << "default/common/parts/extra.css"
                                    << QByteArray("QFrame#extra { color: #444444; }\n") << "#333333"
                                    << "#444444";
    // This file did not exist when the cache was written, so comparing only the files already used
    // would miss it.
    QTest::newRow("new variant") << "blue/skin_" + Vok::platformName() + ".css"
                                 << QByteArray("QCheckBox { color: red; }\n") << QString() << "QCheckBox";
    // A picture the sheet names, found now in the skin's own folder.
    QTest::newRow("new picture") << "blue/arrow.png" << QByteArray("png") << "none)"
                                 << "blue/arrow.png)";
    QTest::newRow("removed sheet") << "default/skin.css" << QByteArray() << "QDialog" << QString();
}

void TestSkin::cacheOfChangedFilesIsRebuilt()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, gone);
    QFETCH(QString, added);
    m_pref->setValue(QStringLiteral("disable_css_cache"), false);
    writeBaseSkins();
    TovSkin first(skinRoot() + "/blue");
    first.build();
    // Writes the cache at once instead of waiting for the timer.
    TovSkin::writePendingCaches();
    TovSkin cached(skinRoot() + "/blue");
    cached.build();
    // Proves that the cache is accepted before anything changes. Without this, the later check
    // that it is refused could pass for some other reason.
    QVERIFY(cached.isFromCache());
    if (!gone.isEmpty())
        QVERIFY2(cached.css().contains(gone), qPrintable(cached.css()));

    // A new installation: its files carry their own times, whatever the size.
    const QString path = skinRoot() + "/" + file;
    if (content.isEmpty()) {
        QVERIFY(QFile::remove(path));
    } else {
        writeSkin(QFileInfo(file).path(), QFileInfo(file).fileName(), content);
        QFile written(path);
        // The time can be set only on an open file. Opening it for writing alone would empty it,
        // while ReadWrite keeps the content just written.
        QVERIFY(written.open(QIODevice::ReadWrite));
        // An hour ahead is certain to differ from the old time, even on file systems that store
        // times coarsely.
        QVERIFY(written.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    }

    TovSkin rebuilt(skinRoot() + "/blue");
    rebuilt.build();
    QVERIFY(!rebuilt.isFromCache());
    if (!gone.isEmpty())
        QVERIFY2(!rebuilt.css().contains(gone), qPrintable(rebuilt.css()));
    if (!added.isEmpty())
        QVERIFY2(rebuilt.css().contains(added), qPrintable(rebuilt.css()));
    // The new cache holds the new sheet and serves the next start.
    TovSkin::writePendingCaches();
    TovSkin next(skinRoot() + "/blue");
    next.build();
    // A rewritten sheet is still dated an hour after this cache was made, yet the cache must
    // serve. A rule that refuses a cache older than the skin's files would therefore fail here.
    QVERIFY(next.isFromCache());
    // (Read back as text, the cache has plain line ends.)
    QCOMPARE(next.css().remove(QLatin1Char('\r')), rebuilt.css().remove(QLatin1Char('\r')));
}

void TestSkin::invalidSkinWritesNoCache()
{
    m_pref->setValue(QStringLiteral("disable_css_cache"), false);
    // No default/common/skin.css: the first candidate is missing.
    writeSkin("default/common", "other.css", "x{}");
    // The skin's own sheet is complete; what makes it invalid is only the missing base sheet.
    writeSkin("broken", "skin.css", "/*<--\nname=Broken\n-->*/\nb{}\n");
    TovSkin skin(skinRoot() + "/broken");
    skin.build();
    QVERIFY(!skin.isValid());
    // A timer started after the build runs out after the cache's would have.
    bool cacheTimeOver = false;
    QTimer::singleShot(TovSkin::CacheWriteDelayMs, [&cacheTimeOver] { cacheTimeOver = true; });
    QTRY_VERIFY_WITH_TIMEOUT(cacheTimeOver, 2 * TovSkin::CacheWriteDelayMs);
    QVERIFY2(!QFileInfo::exists(skin.cacheFilePath()), "a broken skin left a cache behind");
    // An invalid skin must refuse to install itself, and a second build must come to the same
    // verdict.
    QVERIFY(!skin.apply());
    TovSkin again(skinRoot() + "/broken");
    again.build();
    QVERIFY(!again.isValid());
}

void TestSkin::colorizedImageIsScreenedWithTheSkinColour()
{
    // Three pixels cover the limits: opaque black, opaque white and fully transparent.
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));
    source.setPixel(1, 0, qRgba(255, 255, 255, 255));
    source.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const QImage out = TovSkin::colorizedImage(source, QColor(0x33, 0x66, 0xcc)).convertToFormat(QImage::Format_ARGB32);
    // Screen: black takes the colour, white stays white, transparency stays.
    QCOMPARE(QColor(out.pixel(0, 0)), QColor(0x33, 0x66, 0xcc));
    QCOMPARE(QColor(out.pixel(1, 0)), QColor(Qt::white));
    QCOMPARE(qAlpha(out.pixel(2, 0)), 0);

    QImage grey(1, 1, QImage::Format_RGB32);
    grey.setPixel(0, 0, qRgb(128, 128, 128));
    const QColor screened(TovSkin::colorizedImage(grey, QColor(0x33, 0x66, 0xcc)).pixel(0, 0));
    // 255 - (255 - 128) * (255 - c) / 255 per channel.
    QVERIFY(qAbs(screened.red() - 153) <= 1);
    // With the colour's channels 51, 102 and 204, the grey of 128 gives 255 - 127 * 204 / 255 =
    // 153.4, 255 - 127 * 153 / 255 = 178.8 and 255 - 127 * 51 / 255 = 229.6. The tolerance of 1
    // allows for rounding in either direction.
    QVERIFY(qAbs(screened.green() - 179) <= 1);
    QVERIFY(qAbs(screened.blue() - 230) <= 1);

    // A soft edge: the same grey a quarter opaque gets the same colour and
    // keeps its alpha (not darkened by its alpha once or twice over).
    QImage edge(1, 1, QImage::Format_ARGB32);
    edge.setPixel(0, 0, qRgba(128, 128, 128, 64));
    const QRgb soft =
        TovSkin::colorizedImage(edge, QColor(0x33, 0x66, 0xcc)).convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
    // The tolerance is tight for so low an alpha. Rounded through premultiplied bytes, red would
    // become 153 * 64 / 255 = 38.4, be stored as 38 and read back as about 151.
    QVERIFY2(qAbs(qRed(soft) - 153) <= 1 && qAbs(qGreen(soft) - 179) <= 1 && qAbs(qBlue(soft) - 230) <= 1,
             qPrintable(QColor::fromRgba(soft).name(QColor::HexArgb)));
    QCOMPARE(qAlpha(soft), 64);
}

void TestSkin::colorizingWritesTaggedFolders()
{
    writeSkin("default/common", "skin.css", "/*<--\nsupport_colorize=true\n-->*/\n");
    QImage black(2, 2, QImage::Format_ARGB32);
    black.fill(Qt::black);
    // The two pictures differ in folder and in name. Only bar_c.png below common is expected to be
    // painted; plain.png in the skin's top folder is not.
    writeImage(skinRoot() + "/blue/common/bar_c.png", black);
    writeImage(skinRoot() + "/blue/plain.png", black);
    writeSkin("blue", "skin.css", "/*<--\n-->*/\n");

    TovSkin skin(skinRoot() + "/blue?skin_color=_3366cc");
    skin.build();
    // The output folder is the skin's folder name followed by the colour option, "blue" and
    // "_3366cc", and the path below it is kept. The source is black, so screening gives exactly
    // the skin colour.
    const QString out = m_pref->skinTempDir() + "/blue_3366cc/common/bar_c.png";
    const QImage painted(out);
    QVERIFY2(!painted.isNull(), qPrintable(out));
    QCOMPARE(QColor(painted.pixel(1, 1)), QColor(0x33, 0x66, 0xcc));
    QVERIFY(!QFileInfo::exists(m_pref->skinTempDir() + "/blue_3366cc/plain.png"));

    // No colour, or "#" alone, leaves every picture alone.
    QDir(m_pref->skinTempDir()).removeRecursively();
    TovSkin plain(skinRoot() + "/blue?skin_color=_");
    plain.build();
    // Listing a folder that does not exist gives an empty list too, so this holds whether or not
    // the build creates the folder again.
    QVERIFY(QDir(m_pref->skinTempDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestSkin::displayNameFallsBack()
{
    writeBaseSkins();
    TovSkin blue(skinRoot() + "/blue");
    blue.build();
    QCOMPARE(blue.displayName(), QStringLiteral("Blue"));
    QCOMPARE(blue.displayName("ja"), QStringLiteral("Ao"));
    // There is no name_zh_CN line, so the plain name is used, whereas "ja" above finds name_ja.
    QCOMPARE(blue.displayName("zh_CN"), QStringLiteral("Blue"));
    QCOMPARE(TovSkin(skinRoot() + "/native").displayName(), QStringLiteral("Default Skin"));

    // Not built yet: the common folders' headers are read for the name.
    TovSkin unbuilt(skinRoot() + "/green");
    // No green folder exists. "Plain" comes from default/common; the "Default" in default/skin.css
    // is not considered.
    QCOMPARE(unbuilt.displayName(), QStringLiteral("Plain"));
}

void TestSkin::laterSheetsWaitUntilReleased()
{
    m_pref->setValue(QStringLiteral("disable_css_cache"), false);
    // later_sheets names two of the three included files. front.css is left out of the list, so it
    // must be installed even while the others are held.
    writeSkin("default/common", "skin.css",
              "/*<--\nlater_sheets=page.css, other.css\n#include \"front.css\"\n#include \"page.css\"\n"
              "#include \"other.css\"\n-->*/\nQWidget { color: red; }\n");
    writeSkin("default/common", "front.css", "QLabel#front { color: blue; }\n");
    writeSkin("default/common", "page.css", "QLabel#page { color: green; }\n");
    writeSkin("default/common", "other.css", "QLabel#other { color: gray; }\n");
    // This rule comes after the held files in the full sheet but must not be held itself, so the
    // later files have to be cut out of the middle.
    writeSkin("default", "skin.css", "QLabel#last { color: black; }\n");
    TovSkinItemModel* model = TovSkinItemModel::instance();
    model->loadSkins(skinRoot());
    // Held, and read from the files and then from their cache: the sheet
    // installed leaves out the later files, and only those.
    for (int build = 0; build < 2; ++build) {
        // Set again in both rounds, because releasing ends the hold.
        TovSkin::holdLaterRules(true);
        // The level is 2 in the first round and 3 in the second, so the skin name changes. The
        // second build is still expected from the cache, which means that one cache serves both
        // font levels.
        QVERIFY(model->setCurrentSkin(skinRoot() + "/default?font_size_level=" + QString::number(build + 2)));
        QCOMPARE(model->currentSkin()->isFromCache(), build == 1);
        const QString held = qApp->styleSheet();
        for (const char* rule : {"QWidget { color: red; }", "QLabel#front", "QLabel#last"})
            QVERIFY2(held.contains(QLatin1String(rule)), qPrintable(held));
        QVERIFY(!held.contains(QLatin1String("QLabel#page")));
        QVERIFY(!held.contains(QLatin1String("QLabel#other")));
        // Released, the application has the whole sheet, in its order.
        model->releaseLaterRules();
        QVERIFY(!TovSkin::laterRulesHeld());
        QCOMPARE(qApp->styleSheet(), model->currentSkin()->finalCss());
        QVERIFY(qApp->styleSheet().indexOf("QLabel#page") < qApp->styleSheet().indexOf("QLabel#other"));
        QVERIFY(qApp->styleSheet().indexOf("QLabel#other") < qApp->styleSheet().indexOf("QLabel#last"));
        // The first round has to leave its cache on disk, or the second would read the files
        // again.
        TovSkin::writePendingCaches();
    }
    // Not held, a skin switch installs the whole sheet at once.
    QVERIFY(model->setCurrentSkin(skinRoot() + "/default?font_size_level=4"));
    QVERIFY(qApp->styleSheet().contains(QLatin1String("QLabel#page")));
    // The model is a single shared instance that has loaded folders cleanup() is about to remove,
    // so it must not live on into another test.
    TovSkinItemModel::destroyInstance();
    qApp->setStyleSheet(QString());
}

FW_TEST_MAIN(TestSkin)
#include "tst_skin.moc"
