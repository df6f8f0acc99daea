// vokmkstandin: writes what the stand-in server serves beside the demo
// book (packs, voice zips, the books zip, the md5 list, book apps, base
// data) into its folder.

#include <QCommandLineParser>
#include <QCoreApplication>

#include "standincontent.h"
#include "toolcommandline.h"

namespace {

// The value handed back here is the tool's exit status, as main() returns it unchanged.
int fail(const QString& message)
{
    return toolcommandline::fail("vokmkstandin", message);
}

} // namespace

// Sorts the options into two groups before the content is made: Inputs holds the folders and the
// schema that are read, Distribution the key and numbers of the app. The output folder belongs to
// neither and goes straight to write().
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the stand-in server's packs, lists and apps."));
    parser.addHelpOption();
    const QList<QCommandLineOption> options{
        toolcommandline::valueOption(QStringLiteral("bin-dir"), QStringLiteral("program folder with the demo book")),
        toolcommandline::valueOption(QStringLiteral("pack-schema"), QStringLiteral("schema of a content pack")),
        toolcommandline::valueOption(QStringLiteral("out-dir"), QStringLiteral("the stand-in server's folder")),
        toolcommandline::valueOption(QStringLiteral("shipped-md5-dir"),
                                     QStringLiteral("the program's folder of the md5s of its shipped packs")),
        toolcommandline::valueOption(QStringLiteral("app-key"), QStringLiteral("app key of the distribution")),
        toolcommandline::valueOption(QStringLiteral("client-id"), QStringLiteral("client id of the distribution")),
        toolcommandline::valueOption(QStringLiteral("data-version"), QStringLiteral("data version of the content"))};
    parser.addOptions(options);
    parser.process(app);
    // The first option found missing stops the run, so the conversions below do not mistake an
    // absent number for a badly written one.
    const QString missing = toolcommandline::missingOption(parser, options);
    if (!missing.isEmpty())
        return fail(QStringLiteral("--%1 is required").arg(missing));
    StandinContent::Inputs inputs;
    inputs.binDir = parser.value(QStringLiteral("bin-dir"));
    inputs.packSchema = parser.value(QStringLiteral("pack-schema"));
    inputs.shippedMd5Dir = parser.value(QStringLiteral("shipped-md5-dir"));
    StandinContent::Distribution distribution;
    distribution.appKey = parser.value(QStringLiteral("app-key"));
    // Each number has a flag of its own because toInt() sets the flag on success too: with a
    // shared one, a good --data-version would hide a bad --client-id.
    bool clientOk = false;
    bool versionOk = false;
    distribution.clientId = parser.value(QStringLiteral("client-id")).toInt(&clientOk);
    distribution.dataVersion = parser.value(QStringLiteral("data-version")).toInt(&versionOk);
    // Both numbers are converted before the test, and one message serves for either of them.
    if (!clientOk || !versionOk)
        return fail(QStringLiteral("--client-id and --data-version must be integers"));
    StandinContent content(inputs, distribution);
    // The only step that produces output; its reason for failing is kept in the object and fetched
    // through error().
    if (!content.write(parser.value(QStringLiteral("out-dir"))))
        return fail(content.error());
    return 0;
}
