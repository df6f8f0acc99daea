#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

// Shared test environment: every test process runs with a temporary HOME and
// XDG folders, so settings, data and caches never touch the developer's own.
namespace VokTest {

// The program's output folder (templates, packs, skins, distribution files).
QString binDir();
// The source tree (schema files, fixtures).
QString sourceDir();
// The temporary home of this test process.
QString homeDir();

// Prepares the environment; called by VOK_TEST_MAIN before the application
// object exists.
void initEnvironment();

// Picture runs in an edition's language: with $VOK_SHOTS_LANGUAGE ("zh",
// "ja") set, installs the built translation of that language, its locale and
// its font fallback, as the program does at start-up. Called by the test
// mains once the application object exists; does nothing otherwise.
void useShotLanguage();

// A temporary program folder holding copies of the distribution files, the
// database templates and the shipped packs; it becomes Vok::applicationDir().
// Each call gives a fresh folder. With $VOK_SHOTS_APP_KEY set, its
// distribution file names that app key (an edition ending in "-jp" is the
// Japanese one).
class ProgramDir
{
public:
    ProgramDir();
    ~ProgramDir();
    QString path() const { return m_dir.path(); }
    // Writes a file of the program folder (for distribution-file cases).
    void writeFile(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir m_dir;
};

// Copies a file, making the target's folder; false when it failed.
bool copyFile(const QString& from, const QString& to);
// Writes a file whole, making its folder; false when it was not written.
bool writeFile(const QString& path, const QByteArray& content);
// Sets one "key=value" line of an ini file (a distribution file), adding it
// when the key is missing; false when the file was not written.
bool setIniValue(const QString& path, const QString& key, const QString& value);

// Collects the warnings (and worse) any thread writes while it lives, for
// a test that proves a run writes none of a kind; they still reach the
// test's output. One at a time.
class WarningCollector
{
public:
    WarningCollector();
    ~WarningCollector();
    // The messages that contain text.
    QStringList containing(const QString& text) const;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace VokTest

// QTEST_MAIN with the shared environment set up first; the application type is
// QApplication for widget tests and QCoreApplication otherwise.
#define VOK_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) \
    { \
        VokTest::initEnvironment(); \
        QApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        VokTest::useShotLanguage(); \
        TestClass tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

#define VOK_TEST_MAIN_CORE(TestClass) \
    int main(int argc, char** argv) \
    { \
        VokTest::initEnvironment(); \
        QCoreApplication app(argc, argv); \
        VokTest::useShotLanguage(); \
        TestClass tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

// VOK_TEST_MAIN with the program's own application class, which the main
// window, the dialogs and the framework's widgets look for; the test
// includes vokapplication.h.
#define VOK_TEST_MAIN_APP(TestClass) \
    int main(int argc, char** argv) \
    { \
        VokTest::initEnvironment(); \
        VokApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        VokTest::useShotLanguage(); \
        TestClass tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }
