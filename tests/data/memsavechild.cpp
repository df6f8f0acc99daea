// Saves pages of learning results in a loop until it is killed; started by
// tst_vokmemsavekill with: <program folder> <user id> <first page number>.
// Every page: ten new items "k<page>_<n>" and one review of "base_<page % 20>"
// failed once, through the mems writer, waiting for each page to be written.

#include <cstdio>

#include <QCoreApplication>
#include <QThread>

#include "apppref.h"
#include "pagefixture.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokmemsave.h"
#include "vokutils.h"

namespace {
const QString Book = QStringLiteral("5c00000000000000000b0001");

VokKrecord item(const QString& ref)
{
    return VokTest::pageItem(ref, Book);
}

VokLearnEntry entry(int oldLevel, int newLevel, int failures)
{
    return VokTest::pageAnswer(oldLevel, newLevel, vokutils::serverNowSecs(), failures, 7);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    Vok::setApplicationDirOverride(args.at(1));
    AppPref* pref = AppPref::instance();
    VokDatabase* database = VokDatabase::instance();
    pref->setCurrentUserId(args.at(2));
    if (!database->open())
        return 3;
    VokMemSave* writer = VokMemSave::instance();
    for (int page = args.at(3).toInt();; ++page) {
        QVector<VokKrecord> items;
        QVector<VokLearnEntry> entries;
        for (int n = 0; n < 10; ++n) {
            items << item(QStringLiteral("k%1_%2").arg(page).arg(n));
            entries << entry(0, 1 + n % 5, 0);
        }
        items << item(QStringLiteral("base_%1").arg(page % 20));
        entries << entry(3, 2, 1);
        VokMemSave::saveItems(items, entries);
        while (writer->isBusy()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        std::printf("%d\n", page);
        std::fflush(stdout);
    }
}
