// A run of the program's data store that renews the user's file and takes
// its kept copy over, killed by itself (SIGKILL) at one moment of it; started
// by tst_vokrenewalkill with:
//   <program folder> <user id> <run> [<moment> [<statement part> <let through>]]
// run:
//   start    opens the files (the renewal a run before left is settled, the
//            kept copies the file names are taken over, the journal written)
//            and ends once the writer is idle;
//   learn    the same, then keeps three answers of a page it does not end
//            and writes a page of two items, and ends;
//   in-use   learn, then renews the user's file in place as one found
//            damaged in use, tells it, and takes the kept copy over.
// moment: the step of in-use after which the run is killed (locked, note,
// half-copy, copied, renewed, told), or "statement": killed as the
// (let through + 1)th statement whose text holds part begins, on any
// connection. Every box the run would show prints "told <kept file name>".
// Clock: a fixed time, so that every run writes the same rows.

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include "apppref.h"
#include "fakeclock.h"
#include "pagefixture.h"
#include "vokdatabase.h"
#include "vokdatabaseproblem.h"
#include "vokfilerenewal.h"
#include "vokmemsave.h"
#include "vokneutraldatahost.h"
#include "vokutils.h"

namespace {
constexpr uint Now = 1700000000;
const QString Book = QStringLiteral("5c00000000000000000b0001");

QByteArray g_part;
int g_letThrough = 0;
int g_seen = 0;

void die()
{
    std::fflush(stdout);
    std::raise(SIGKILL);
}

int onStatement(unsigned, void*, void* statement, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql && std::strstr(sql, g_part.constData()) && g_seen++ >= g_letThrough)
        die();
    return 0;
}

int onOpen(sqlite3* db, char**, const void*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, nullptr);
    return SQLITE_OK;
}

// The program's box, shown once the event loop runs again.
struct Boxes : VokNeutralDataHost
{
    void reportDatabaseProblem(const VokDatabaseProblem& problem) override
    {
        QTimer::singleShot(0, [problem] {
            if (problem.kind == VokDatabaseProblem::Kind::Damaged && problem.replaced) {
                std::printf("told %s\n", qPrintable(QFileInfo(problem.keptAs).fileName()));
                std::fflush(stdout);
            }
            VokDatabase::instance()->problemTold(problem);
        });
    }
};

VokKrecord item(const QString& ref)
{
    return VokTest::pageItem(ref, Book);
}

VokLearnEntry answer(int oldLevel, int newLevel, uint at)
{
    return VokTest::pageAnswer(oldLevel, newLevel, at);
}

bool waitForWriter()
{
    QElapsedTimer waited;
    waited.start();
    while (!VokMemSave::instance()->isIdle() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return VokMemSave::instance()->isIdle();
}

void learn(const QString& uid)
{
    VokMemSave* writer = VokMemSave::instance();
    const QString livePage = QStringLiteral("5f00000000000000000e0001");
    writer->keepAnswer(livePage, uid, 0, item("live1"), answer(0, 2, Now - 30));
    writer->keepAnswer(livePage, uid, 1, item("live2"), answer(0, 1, Now - 25));
    writer->keepAnswer(livePage, uid, 2, item("old1"), answer(3, 5, Now - 20));
    VokMemSave::saveItems({item("page1"), item("page2")}, {answer(0, 3, Now - 10), answer(0, 1, Now - 5)}, QString(),
                          uid);
}

void stopAt(const QString& step, const QString& moment)
{
    if (step == moment)
        die();
}

// The renewal of a file found damaged in use (VokDatabase::renewDamaged),
// step by step, then its box and its take-over.
int renewInUse(const QString& uid, const QString& moment)
{
    VokDatabase* database = VokDatabase::instance();
    const QString file = database->currentUserFile();
    VokFileRenewal renewal(file, database->templateFile(QString()));
    if (renewal.lock() != VokFileRenewal::Result::Renewed)
        return 4;
    stopAt("locked", moment);
    if (renewal.writeNote() != VokFileRenewal::Result::Renewed)
        return 4;
    stopAt("note", moment);
    if (moment == "half-copy") {
        // Killed in the middle of the copy: half of the file's bytes.
        QFile from(file);
        QFile to(renewal.keptAs());
        if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly))
            to.write(from.read(from.size() / 2));
        to.close();
        die();
    }
    if (renewal.keepCopy() != VokFileRenewal::Result::Renewed)
        return 4;
    stopAt("copied", moment);
    if (renewal.replace() != VokFileRenewal::Result::Renewed)
        return 4;
    stopAt("renewed", moment);
    VokDatabaseProblem problem;
    problem.file = file;
    problem.keptAs = renewal.keptAs();
    problem.replaced = true;
    VokDataHost::get().reportDatabaseProblem(problem);
    QCoreApplication::processEvents();
    stopAt("told", moment);
    VokMemSave::instance()->takeKeptCopy(uid, renewal.keptAs());
    return waitForWriter() ? 0 : 5;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString run = args.at(3);
    const QString moment = args.value(4);
    if (moment == QLatin1String("statement") && args.size() >= 7) {
        g_part = args.at(5).toUtf8();
        g_letThrough = args.at(6).toInt();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&onOpen));
    }
    FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
    Boxes boxes;
    VokDataHost::ScopedInstall installed(&boxes);
    Vok::setApplicationDirOverride(args.at(1));
    const QString uid = args.at(2);
    AppPref::instance()->setCurrentUserId(uid);
    VokDatabase* database = VokDatabase::instance();
    VokMemSave* writer = VokMemSave::instance();
    // As the program wires them at its start.
    QObject::connect(database, &VokDatabase::userFileOpened, writer, &VokMemSave::recover);
    QObject::connect(database, &VokDatabase::fileRenewed, writer,
                     [uid, writer](const QString& name, const QString& kept) {
                         if (name.isEmpty())
                             writer->takeKeptCopy(uid, kept);
                     });
    if (!database->open())
        return 3;
    stopAt("opened", moment);
    if (!waitForWriter())
        return 5;
    if (run == QLatin1String("start"))
        return 0;
    learn(uid);
    if (!waitForWriter())
        return 5;
    if (run == QLatin1String("learn"))
        return 0;
    return renewInUse(uid, moment);
}
