#pragma once

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include "vokapplication.h"
#include "voktest.h"

// Widget tests of the framework run under the program's own application
// class, so framework code finds the main window and the settings through it.
#define FW_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) \
    { \
        VokTest::initEnvironment(); \
        VokApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestClass tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

namespace FwTest {

inline void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

} // namespace FwTest
