// vokmkdb <out.rdb> <schema.sql> [more.sql ...]
// Builds an SQLite database from schema files. The file appears at <out.rdb>
// only when every statement of every schema file succeeded.

#include <QCoreApplication>
#include <QSqlError>
#include <QStringList>

#include "databasefilewriter.h"
#include "sqlscript.h"
#include "toolcommandline.h"

namespace {

int fail(const QString& message)
{
    return toolcommandline::fail("vokmkdb", message);
}

// Runs every script in one transaction on the writer's database.
bool runScripts(DatabaseFileWriter& writer, const QStringList& paths, QString& error)
{
    QSqlDatabase db = writer.database();
    if (!db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    for (const QString& path : paths) {
        SqlScript script;
        if (!script.load(path) || !script.run(db)) {
            error = script.error();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        error = QStringLiteral("commit failed: %1").arg(db.lastError().text());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: vokmkdb <out.rdb> <schema.sql> [more.sql ...]\n");
        return 2;
    }
    DatabaseFileWriter writer(args.at(1));
    if (!writer.open())
        return fail(writer.error());
    QString error;
    if (!runScripts(writer, args.mid(2), error))
        return fail(QStringLiteral("%1 not written: %2").arg(writer.target(), error));
    if (!writer.commit())
        return fail(writer.error());
    return 0;
}
