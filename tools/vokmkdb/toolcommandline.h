#pragma once

#include <cstdio>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// What the build's data tools share on their command line: an error
// message with the tool's name, and options that take a value, all required.
namespace toolcommandline {

inline int fail(const char* tool, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", tool, qUtf8Printable(message));
    return 1;
}

inline QCommandLineOption valueOption(const QString& name, const QString& description)
{
    return QCommandLineOption(name, description, QStringLiteral("value"));
}

// The name of the first option left empty; empty when all were given.
inline QString missingOption(const QCommandLineParser& parser, const QList<QCommandLineOption>& options)
{
    for (const QCommandLineOption& option : options) {
        if (parser.value(option).isEmpty())
            return option.names().constFirst();
    }
    return QString();
}

} // namespace toolcommandline
