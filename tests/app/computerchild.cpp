// One run of the program on one computer of tst_twocomputers: the program's
// own settings, data store, account and sync controllers and learning engine,
// without the window. Started with
//   <program folder> <server url> <clock> <step>...
// and the HOME and XDG folders of that computer in its environment, so that
// two homes hold two computers' settings and data as two machines would.
// The clock (seconds since 1970) stands still for the run: the test says
// when each run happens, and the stand-in's clock says the same.
//
// Steps, in the order given:
//   online            signs the stand-in's demo account in (as the login page)
//   sync              a sync as the Sync button starts it; fails unless the
//                     answers went up
//   learn:<n>         learns n new items of the English book, each Known
//   answer:<n>        answers the book's first n items, each Known
//   review:<n>        reviews n due items of the book, each Known
//   note:<i> unnote:<i>  adds or removes the note of the book's item i (from 1)
//   fav:<book> unfav:<book>  marks or unmarks a favourite book
//   book:<book>       makes the book the current book
//   order:<n>         sets the review order (a synced learn setting)
//   exam:<score>      keeps an exam of the English book with that score
//   estimate:<n>      keeps a vocabulary estimate of n words
//   close             closes as the window closes: prints "close at-once",
//                     "close synced" or "close failed"
//   dump              prints "dump " and the user's rows as JSON, with the
//                     ids and words of the book's first five items
//                     ("bookItems", "bookWords") and the words the notebook
//                     lists ("notebookWords")
// Exits with 0 when every step did what it says, else with the step's
// number + 10 and a line on stderr.

#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include "apppref.h"
#include "fakeclock.h"
#include "networkaccessmanager.h"
#include "programhosts.h"
#include "vokaccountflow.h"
#include "vokdatabase.h"
#include "vokdatasynccontroller.h"
#include "vokestvocabs.h"
#include "vokexams.h"
#include "vokfavbook.h"
#include "vokkrecords.h"
#include "voklearncontroller.h"
#include "vokmemsave.h"
#include "voksessioncontroller.h"
#include "vokuserprefs.h"
#include "vokusers.h"
#include "vokutils.h"
#include "vokworkerregistry.h"

namespace {

const QString EnglishBook = QStringLiteral("5e0be10064656d6f03000001");
constexpr int EnglishKbase = 1;
constexpr int WaitLimitMs = 30000;

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Lets events run until done says so; false when the limit passed first.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > WaitLimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

bool waitForWriter()
{
    VokMemSave* writer = VokMemSave::instance();
    return waitFor([writer] {
        writer->waitUntilNotBusy(5);
        return writer->isIdle();
    });
}

QString uid()
{
    return AppPref::instance()->currentUserId();
}

bool signIn()
{
    VokSessionController* account = VokSessionController::instance();
    bool done = false;
    bool succeeded = false;
    QObject::connect(account, &VokSessionController::loginSucceed, [&] { done = succeeded = true; });
    QObject::connect(account, &VokSessionController::loginFailed, [&] { done = true; });
    return account->login(QStringLiteral("demo@example.com"), QStringLiteral("demo1234"), QString(), true)
           && waitFor([&] { return done; }) && succeeded && uid() == QLatin1String("5ded00000000000000000001");
}

// The program's window joins the sync controller to the account rules so.
void connectFlow(VokAccountFlow& flow)
{
    VokDataSyncController* controller = VokDataSyncController::instance();
    QObject::connect(controller, &VokDataSyncController::syncEnded, &flow, &VokAccountFlow::onSyncEnded);
    QObject::connect(controller, &VokDataSyncController::syncFailed, &flow, &VokAccountFlow::onSyncFailed);
    QObject::connect(controller, &VokDataSyncController::syncMemsFinished, &flow, &VokAccountFlow::onMemsSynced);
}

bool sync(VokAccountFlow& flow)
{
    bool done = false;
    bool uploaded = false;
    const auto ended = QObject::connect(&flow, &VokAccountFlow::syncEnded, [&](bool manual, bool up) {
        done = manual;
        uploaded = up;
    });
    const auto failed = QObject::connect(&flow, &VokAccountFlow::manualSyncFailed, [&] { done = true; });
    flow.startManualSync(true);
    const bool ok = waitFor([&] { return done; }) && uploaded;
    QObject::disconnect(ended);
    QObject::disconnect(failed);
    return ok;
}

QString close(VokAccountFlow& flow)
{
    if (flow.closeAsked())
        return QStringLiteral("at-once");
    QString outcome;
    QObject::connect(&flow, &VokAccountFlow::closeNow, [&] { outcome = QStringLiteral("synced"); });
    QObject::connect(&flow, &VokAccountFlow::closeSyncFailed, [&] { outcome = QStringLiteral("failed"); });
    if (!waitFor([&] { return !outcome.isEmpty(); }))
        return QStringLiteral("failed");
    return outcome;
}

// Answers items of a study Known until count were answered or the study
// ended; the page then goes to the mems writer.
bool study(int mode, int count)
{
    VokLearnController* c = VokLearnController::instance();
    bool learned = false;
    const auto connection = QObject::connect(c, &VokLearnController::allLearned, [&learned] { learned = true; });
    const bool review = mode == VokLearnController::Review;
    c->start(mode, EnglishBook, 0, mode == VokLearnController::LearnNew ? -101 : -100, review ? 0 : count,
             review ? count : 0);
    int answered = 0;
    while (!learned && answered < count && c->next()) {
        c->answer(VokLearnAlgorithm::Known, 2);
        ++answered;
    }
    c->finishPage();
    QObject::disconnect(connection);
    return answered == count && waitForWriter();
}

VokKrecord bookItem(int number)
{
    QVector<VokKrecord> items;
    VokKrecords::instance()->getKrecords(EnglishBook, items, number - 1, 1, false, false);
    return items.isEmpty() ? VokKrecord() : items.first();
}

QJsonArray rows(const QSqlDatabase& db, const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    QJsonArray result;
    if (!query.exec())
        return result;
    while (query.next()) {
        QJsonObject row;
        for (int i = 0; i < query.record().count(); ++i)
            row.insert(query.record().fieldName(i), QJsonValue::fromVariant(query.value(i)));
        result.append(row);
    }
    return result;
}

QString dump()
{
    VokDatabase* database = VokDatabase::instance();
    const QSqlDatabase user = database->connection();
    const QVariantList who{uid()};
    QJsonObject state{
        {QStringLiteral("uid"), uid()},
        {QStringLiteral("mems"), rows(user,
                                      QStringLiteral("select krid, level, ts, nrt, df, failed, sync from mems "
                                                     "where uid = ? order by krid, id"),
                                      who)},
        {QStringLiteral("favbooks"),
         rows(user, QStringLiteral("select bkid, del, ts, sync from favbooks where uid = ? order by bkid, id"), who)},
        {QStringLiteral("exams"),
         rows(user, QStringLiteral("select bkid, score, ts, sync from exams where uid = ? order by ts, id"), who)},
        {QStringLiteral("estvocabs"),
         rows(user, QStringLiteral("select kbiid, quantity, ts, sync from estvocabs where uid = ? order by ts, id"),
              who)},
        {QStringLiteral("currentBook"), AppPref::instance()->currentBookId()},
        {QStringLiteral("reviewOrder"), VokUserPrefs::instance()->userPrefById(uid()).review_order},
    };
    QJsonArray items;
    QJsonArray words;
    for (int number = 1; number <= 5; ++number) {
        const VokKrecord item = bookItem(number);
        items.append(item._id);
        words.append(item.question);
    }
    state.insert(QStringLiteral("bookItems"), items);
    state.insert(QStringLiteral("bookWords"), words);
    QSqlDatabase notebook;
    bool existed = false;
    const QString notebookId = VokUsers::instance()->currentNotebookId();
    if (database->openNotebookDatabase(notebook, notebookId, existed)) {
        state.insert(
            QStringLiteral("notes"),
            rows(notebook, QStringLiteral("select _id, link_id, del, sync from krecords order by link_id, id")));
        // As the notebook's item list reads its notes.
        QVector<VokKrecord> listed;
        VokKrecords::instance()->bookItems(notebookId, listed, 0, 0);
        QJsonArray notebookWords;
        for (const VokKrecord& note : qAsConst(listed))
            notebookWords.append(note.question);
        state.insert(QStringLiteral("notebookWords"), notebookWords);
    }
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

bool run(const QString& step, VokAccountFlow& flow)
{
    const QString name = step.section(QLatin1Char(':'), 0, 0);
    const QString argument = step.section(QLatin1Char(':'), 1);
    if (name == QLatin1String("online"))
        return signIn();
    if (name == QLatin1String("sync"))
        return sync(flow);
    if (name == QLatin1String("learn"))
        return study(VokLearnController::LearnNew, argument.toInt());
    if (name == QLatin1String("answer"))
        return study(VokLearnController::All, argument.toInt());
    if (name == QLatin1String("review"))
        return study(VokLearnController::Review, argument.toInt());
    if (name == QLatin1String("note"))
        return VokKrecords::instance()->addNote(bookItem(argument.toInt()));
    if (name == QLatin1String("unnote"))
        return VokKrecords::instance()->removeNote(bookItem(argument.toInt())._id);
    if (name == QLatin1String("fav"))
        return VokFavBook::instance()->add(uid(), argument);
    if (name == QLatin1String("unfav"))
        return VokFavBook::instance()->remove(uid(), argument);
    if (name == QLatin1String("book")) {
        AppPref::instance()->setCurrentBookId(argument);
        return AppPref::instance()->currentBookId() == argument;
    }
    if (name == QLatin1String("order")) {
        VokUserPrefs::instance()->setReviewOrder(argument.toInt(), uid());
        return true;
    }
    if (name == QLatin1String("exam"))
        return VokExams::instance()->saveHistory(EnglishKbase, EnglishBook, 10, argument.toInt(), 60) == 0;
    if (name == QLatin1String("estimate"))
        return VokEstvocabs::instance()->saveHistory(EnglishKbase, 20, argument.toInt(), 90);
    if (name == QLatin1String("close")) {
        say(QStringLiteral("close ") + close(flow));
        return true;
    }
    if (name == QLatin1String("dump")) {
        say(QStringLiteral("dump ") + dump());
        return true;
    }
    return false;
}

// The program's end: workers first, then the controllers, the store and the
// settings, which write themselves on the way.
void shutdown()
{
    VokWorkerRegistry::instance()->stopAll();
    VokDataSyncController::destroyInstance();
    VokMemSave::destroyInstance();
    VokDatabase::destroyInstance();
    VokSessionController::destroyInstance();
    NetworkAccessManager::destroyInstance();
    AppPref::destroyInstance();
    uninstallProgramHosts();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    Vok::setApplicationDirOverride(args.at(1));
    FakeClock clock(QDateTime::fromSecsSinceEpoch(args.at(3).toLongLong(), Qt::UTC));
    AppPref* pref = AppPref::instance();
    installProgramHosts();
    pref->setServerDomain(args.at(2));
    VokDatabase* database = VokDatabase::instance();
    QObject::connect(database, &VokDatabase::userFileOpened, VokMemSave::instance(), &VokMemSave::recover);
    database->open();
    VokAccountFlow flow;
    connectFlow(flow);
    int code = 0;
    for (int i = 4; i < args.size() && code == 0; ++i) {
        if (!run(args.at(i), flow)) {
            std::fprintf(stderr, "step %s failed\n", qPrintable(args.at(i)));
            code = 10 + i - 4;
        }
    }
    shutdown();
    return code;
}
