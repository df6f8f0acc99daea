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

// Appends bytes to the file at path, made owner-only when new; the file's
// size afterwards, -1 when they could not be written.
qint64 appendBytes(const QString& path, const QByteArray& bytes)
{
    // A link at the log's name is never followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return -1;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return -1;
    }
    const bool written = file.write(bytes) == bytes.size();
    const qint64 size = file.size();
    file.close();
    return written ? size : -1;
}

// One line of the log as it is written to the file.
QByteArray lineBytes(const QString& line)
{
    return line.toUtf8() + '\n';
}

// Appends one line to the log; its size afterwards, -1 when it could not
// be written.
qint64 appendLine(const QString& path, const QString& line)
{
    return appendBytes(path, lineBytes(line));
}

// Brings the second file up to the log after line was appended to it
// (size: the log's size now). A second file that is the log as it was
// before that line takes the line alone: copying the whole log on every
// write would cost each caller up to the log's bound.
void refreshCopy(const QString& path, const QString& second, qint64 size, const QByteArray& line)
{
    const QFileInfo copy(second);
    if (copy.exists() && !copy.isSymLink() && copy.size() == size - line.size() && appendBytes(second, line) == size)
        return;
    QFile::remove(second);
    QFile::copy(path, second);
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
    const QByteArray line = lineBytes(QString::fromUtf8(buffer));
    const qint64 size = appendBytes(path, line);
    if (size < 0 || startOverWhenFull(path, size))
        return true;
    // Past the limit the second file is kept a copy of the log after every
    // write; the log itself keeps growing.
    if (size >= RotateSize)
        refreshCopy(path, secondLogPath(path), size, line);
    return true;
}
