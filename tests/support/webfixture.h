#pragma once

#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

// ---- Helpers for the tests that show web views ----
// Header only: these tests link the web engine through the widgets they test.
namespace VokTest {

// The engine's view behind a widget the program's web views hand out.
inline QWebEngineView* engineView(QWidget* widget)
{
    return qobject_cast<QWebEngineView*>(widget);
}

// The text of the view's page as the engine hands it out; empty when the
// engine did not answer within ten seconds.
inline QString pageText(QWebEngineView* view)
{
    QString text;
    bool done = false;
    view->page()->toPlainText([&](const QString& result) {
        text = result;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000) ? text : QString();
}

// What a script run in the view's page gives back; invalid when the engine
// did not answer within ten seconds. Runs in a world of its own, so it
// runs where the page's own scripts are switched off too.
inline QVariant runScript(QWebEngineView* view, const QString& script)
{
    QVariant value;
    bool done = false;
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& result) {
        value = result;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000) ? value : QVariant();
}

} // namespace VokTest

// The test main for tests with web views: the views share GL contexts with
// the widgets, which must be set before the application object exists.
// AppClass is QApplication or the program's own application class.
#define VOK_TEST_MAIN_WEB(TestClass, AppClass) \
    int main(int argc, char** argv) \
    { \
        VokTest::initEnvironment(); \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        AppClass app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        VokTest::useShotLanguage(); \
        TestClass tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }
