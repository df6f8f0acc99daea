// vokmkdemo: writes the demo book of a distribution into the content pack
// "packs/pack_1.rdb" and the templates "books.rdb" and "core.rdb".

#include <QCommandLineParser>
#include <QCoreApplication>

#include "democontent.h"
#include "demowords.h"
#include "toolcommandline.h"

namespace {

// main() returns this result, so it becomes the exit status of the process.
int fail(const QString& message)
{
    return toolcommandline::fail("vokmkdemo", message);
}

} // namespace

// Collects and checks the whole input before any output is started: options first, then the client
// id, then the word list. Each failed step leaves through fail(), so write() is reached only with
// a list that loaded completely.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the demo book into a content pack and the books and core templates."));
    parser.addHelpOption();
    const QList<QCommandLineOption> options {
        toolcommandline::valueOption(QStringLiteral("words"), QStringLiteral("word list (tab-separated)")),
        toolcommandline::valueOption(QStringLiteral("pack-schema"), QStringLiteral("schema of a content pack")),
        toolcommandline::valueOption(QStringLiteral("books-schema"), QStringLiteral("schema of the books database")),
        toolcommandline::valueOption(QStringLiteral("core-schema"), QStringLiteral("schema of the core database")),
        toolcommandline::valueOption(QStringLiteral("out-dir"), QStringLiteral("program folder to write into")),
        toolcommandline::valueOption(QStringLiteral("app-key"), QStringLiteral("app key of the distribution")),
        toolcommandline::valueOption(QStringLiteral("client-id"), QStringLiteral("client id of the distribution")),
        toolcommandline::valueOption(QStringLiteral("app-name"), QStringLiteral("display name of the distribution"))};
    parser.addOptions(options);
    // process() ends the program itself on --help or on an unknown option; what follows runs only
    // for a command line that could be parsed.
    parser.process(app);
    // Checked before the values are read, because value() gives just an empty string for an option
    // that was not set and has no default.
    const QString missing = toolcommandline::missingOption(parser, options);
    if (!missing.isEmpty())
        return fail(QStringLiteral("--%1 is required").arg(missing));

    DemoDistribution distribution;
    distribution.appKey = parser.value(QStringLiteral("app-key"));
    distribution.appName = parser.value(QStringLiteral("app-name"));
    bool ok = false;
    // toInt() returns 0 for text that is not a number, and "0" gives 0 as well; only ok tells the
    // two apart. Negative numbers are accepted.
    distribution.clientId = parser.value(QStringLiteral("client-id")).toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("--client-id must be an integer"));

    DemoWords words;
    // A malformed line or a repeated word ends the run here, before a DemoContent exists.
    if (!words.load(parser.value(QStringLiteral("words"))))
        return fail(words.error());

    DemoSchemas schemas;
    schemas.pack = parser.value(QStringLiteral("pack-schema"));
    schemas.books = parser.value(QStringLiteral("books-schema"));
    schemas.core = parser.value(QStringLiteral("core-schema"));
    DemoContent content(words.words(), distribution);
    if (!content.write(parser.value(QStringLiteral("out-dir")), schemas))
        return fail(content.error());
    return 0;
}
