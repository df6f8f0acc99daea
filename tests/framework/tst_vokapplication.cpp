/*
 * Checks how translations are chosen and loaded: which .qm files of a folder belong to a language,
 * whether Qt's own translation loads, and whether a standard button then shows the translated
 * text. The selection test looks at names alone, so empty files are enough. Installed translators
 * are shared by the whole application, so the table-driven button test takes its translator out
 * again, and the one that leaves them installed comes last.
 */
#include <memory>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include "vokapplication.h"
#include "vokpref.h"
#include "voktest.h"

class TestVokApplication : public QObject
{
    Q_OBJECT

private slots:
    void translatorSelection_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("installed");
        const QStringList files{"vok_zh.qm", "Qt_zh.qm", "a_b_zh.qm", "qt_zh_CN.qm", "vok_ja.qm", "plain.qm", "vok_zh.ts"};
        // Three names end in _zh.qm but two are expected, so the ending alone is too loose a
        // match. Taking everything after the first underscore as the language fits the rows:
        // a_b_zh.qm then reads as b_zh, and qt_zh_CN.qm as zh_CN.
        QTest::newRow("zh takes exact suffixes") << files << "zh" << 2;
        QTest::newRow("ja") << files << "ja" << 1;
        QTest::newRow("a region is a language of its own") << files << "zh_CN" << 1;
        QTest::newRow("unknown language") << files << "de" << 0;
        QTest::newRow("empty folder") << QStringList() << "zh" << 0;
    }
    void translatorSelection()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, language);
        QFETCH(int, installed);
        QTemporaryDir dir;
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QStringList found = VokApplication::translationFiles(dir.path(), language);
        QCOMPARE(found.size(), installed);
        // The right number could still be made up of wrong files, so the language is checked in
        // each name too.
        for (const QString& path : found)
            QVERIFY2(QFileInfo(path).completeBaseName().endsWith("_" + language), qPrintable(path));
    }

    // Qt's own texts, such as a standard Close button, follow the program's
    // language instead of staying English beside translated texts.
    void qtsOwnTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("close");
        QTest::newRow("zh, by its main region") << "zh" << QString::fromUtf8("关闭");
        QTest::newRow("ja") << "ja" << QString::fromUtf8("閉じる");
        QTest::newRow("no language") << "" << "Close";
        QTest::newRow("a language Qt lacks") << "xx" << "Close";
    }
    void qtsOwnTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, close);
        // Without a parent the translator belongs to this unique_ptr, which frees it at the end of
        // the row.
        std::unique_ptr<QTranslator> translator(VokApplication::loadQtTranslator(language, nullptr));
        // The English text doubles as the mark of a row without a translation: where Close is
        // expected, the loader must give null.
        QCOMPARE(translator != nullptr, close != "Close");
        if (translator)
            QCoreApplication::installTranslator(translator.get());
        // Built after the install, because the button looks up its text when it is made.
        QDialogButtonBox box(QDialogButtonBox::Close);
        QCOMPARE(box.button(QDialogButtonBox::Close)->text(), close);
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
    }

    // The program's own install takes Qt's translation with its own files
    // (last: the translators stay installed).
    void installingTheLanguageTranslatesQtsTexts()
    {
        QTemporaryDir noFiles;
        // The count covers the program's own files, none in this empty folder; Qt's translation is
        // not part of it, so the button's text has to show that it was installed.
        QCOMPARE(VokApplication::instance()->installTranslators(noFiles.path(), "zh"), 0);
        QDialogButtonBox box(QDialogButtonBox::Close);
        QCOMPARE(box.button(QDialogButtonBox::Close)->text(), QString::fromUtf8("关闭"));
    }
};

VOK_TEST_MAIN_APP(TestVokApplication)
#include "tst_vokapplication.moc"
