#include "vokdebuglog.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>

#include "vokutils.h"

namespace {
constexpr qint64 RotateSize = 8192;
}

QString debugLogFilePath()
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (program.isEmpty())
        return QString();
    // The user's private folder: in the shared temporary folder another
    // user could put a link at this name and have the lines appended to any
    // file this user may write.
    const QString folder = Vok::privateRuntimeDir();
    if (folder.isEmpty())
        return QString();
    return folder + "/" + program + ".1.log";
}

void writeDebugFailure(const char* source, int line, const char* function)
{
    // Read before the clock is: reading it may change errno.
    writeDebugFailure(source, line, function, static_cast<unsigned int>(errno));
}

void writeDebugFailure(const char* source, int line, const char* function, unsigned int code)
{
    writeDebugLog("%s(%d): in %s : %s %08x\n", source, line, function,
                  qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))), code);
}

namespace {

QString secondLogPath(const QString& path)
{
    QString second = path;
    second.replace(path.lastIndexOf('1'), 1, '2');
    return second;
}

// Appends one line to the log; its size afterwards, -1 when it could not
// be written.
qint64 appendLine(const QString& path, const QString& line)
{
    // A link at the log's name is never followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return -1;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return -1;
    }
    qint64 size = 0;
    {
        QTextStream out(&file);
        out << line << "\n";
        out.flush();
        size = file.size();
    }
    file.close();
    return size;
}

// A log past its bound becomes the second file and starts anew.
bool startOverWhenFull(const QString& path, qint64 size)
{
    if (size < MaxDebugLogSize)
        return false;
    const QString second = secondLogPath(path);
    QFile::remove(second);
    QFile::rename(path, second);
    return true;
}

QMutex& lineMutex()
{
    static QMutex mutex;
    return mutex;
}

QtMessageHandler& previousHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

void debugLineHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        if (QtMessageHandler previous = previousHandler())
            previous(type, context, message);
        return;
    }
    const QString path = debugLogFilePath();
    if (path.isEmpty())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    QMutexLocker lock(&lineMutex());
    startOverWhenFull(path, appendLine(path, stamp + QLatin1Char(' ') + message));
}

} // namespace

void installDebugLineHandler()
{
    const QtMessageHandler previous = qInstallMessageHandler(debugLineHandler);
    if (previous != debugLineHandler)
        previousHandler() = previous;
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
    QMutexLocker lock(&lineMutex());
    const qint64 size = appendLine(path, QString::fromUtf8(buffer));
    if (size < 0 || startOverWhenFull(path, size))
        return true;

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
