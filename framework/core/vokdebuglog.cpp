#include "vokdebuglog.h"

#include <cstdarg>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
constexpr qint64 RotateSize = 8192;
}

QString debugLogFilePath()
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (program.isEmpty())
        return QString();
    return QDir::tempPath() + "/" + program + ".1.log";
}

bool writeDebugLog(const char* format, ...)
{
    char buffer[1024] = {0};
    va_list args;
    va_start(args, format);
    qvsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);

    const QString path = debugLogFilePath();
    if (path.isEmpty())
        return true;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return true;
    qint64 size = 0;
    {
        QTextStream out(&file);
        out << QString::fromUtf8(buffer) << "\n";
        out.flush();
        size = file.size();
    }
    file.close();

    if (size >= RotateSize) {
        // The copy is refreshed on every write past the limit; the log itself
        // keeps growing.
        const int at = path.lastIndexOf('1');
        QString second = path;
        second.replace(at, 1, '2');
        QFile::remove(second);
        QFile::copy(path, second);
    }
    return true;
}
