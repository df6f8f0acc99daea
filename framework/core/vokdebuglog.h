#pragma once

#include <QString>
#include <QtGlobal>

// Appends one printf-style line to the debug log file in the user's private
// folder (Vok::privateRuntimeDir, "<program>.1.log"; a link at that name is
// not followed); once that file reaches 8 KiB every further write refreshes
// a copy named "<program>.2.log". Never fails for the caller.
bool writeDebugLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The line written when a step fails: "<source>(<line>): in <function> :
// <yyyy/MM/dd hh:mm:ss> <errno as eight hex digits>", errno as the caller
// left it.
void writeDebugFailure(const char* source, int line, const char* function);
// The same line with another error code in place of errno (a database's own
// error number, for example).
void writeDebugFailure(const char* source, int line, const char* function, unsigned int code);

// The debug log file of this process (for tests and the log page).
QString debugLogFilePath();

// Sends the program's debug and information lines (qDebug, qInfo, the
// in-program log's echo) to the debug log file instead of the standard
// error; warnings and worse still go where they went. The file is kept
// below MaxDebugLogSize: past it, it becomes the ".2.log" and starts anew.
void installDebugLineHandler();
constexpr qint64 MaxDebugLogSize = 256 * 1024;
