#include "programhosts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QSet>
#include <QTimer>

#include "downloader.h"
#include "mediaobjectmanager.h"
#include "speaker.h"
#include "tovmessagebox.h"
#include "vokdatabase.h"
#include "vokdatabaseproblem.h"
#include "vokdatahost.h"
#include "vokdatasynccontroller.h"
#include "vokfontdialog.h"
#include "vokframeworkhost.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "voklearninghost.h"
#include "vokpacks.h"
#include "vokpacksync.h"
#include "vokphononplayer.h"
#include "voksessioncontroller.h"
#include "vokupdatechecker.h"
#include "vokusercurrentbook.h"
#include "vokusers.h"
#include "vokwidgetutils.h"

namespace {

bool isWorkingLocally()
{
    return VokSessionController::instance()->loginState() == VokSessionController::LocalData;
}

// The settings' user and book questions, the sound the framework stops, the
// kbase catalogue, the font dialog and the update window.
class ProgramFrameworkHost : public VokFrameworkHost
{
public:
    QString userName(const QString& uid) override { return VokUsers::instance()->nameById(uid); }
    QString userEmail(const QString& uid) override { return VokUsers::instance()->emailById(uid); }
    QString defaultBookId() override { return VokKalvo::instance()->defaultBookId(); }
    void recordCurrentBook(const QString& uid, const QString& bookId) override
    {
        VokUserCurrentBook::instance()->setCurrentBook(uid, bookId);
    }

    void cancelSpeech() override { Speaker::instance()->cancelSpeakForMe(); }
    void pauseAllMedia() override { MediaObjectManager::instance()->pauseAll(); }

    QVector<QPair<QString, int>> kbaseIds() override
    {
        QVector<QPair<QString, int>> ids;
        // Before anyone signed in (a first start) no kbase list is open yet.
        if (!VokDatabase::hasInstance() || !VokDatabase::instance()->connection(QStringLiteral("core")).isOpen())
            return ids;
        const QVector<VokKbase> kbases = VokKbases::instance()->kbases();
        for (const VokKbase& kbase : kbases)
            ids.append({kbase._id, kbase.iid});
        return ids;
    }

    bool chooseFontFamily(QString* family, QWidget* /*parent*/) override
    {
        bool ok = false;
        const QString chosen = VokFontDialog::getFont(&ok, *family);
        if (ok)
            *family = chosen;
        return ok;
    }

    QWidget* checkForUpdates(QWidget* window, const VokUpdateRequest& request) override
    {
        return Vok::checkForUpdatesInWindow(window, request);
    }
};

// The file as a sentence names it, by what it holds.
QString fileNamed(const VokDatabaseProblem& problem)
{
    const QString shown = TovMessageBox::wrappablePath(QDir::toNativeSeparators(problem.file));
    switch (problem.holds) {
    case VokDatabaseProblem::Holds::LearningData:
        return QCoreApplication::translate("VokDatabase", "The learning data file %1").arg(shown);
    case VokDatabaseProblem::Holds::Notes:
        return QCoreApplication::translate("VokDatabase", "The notebook file %1").arg(shown);
    default:
        return QCoreApplication::translate("VokDatabase", "The program's data file %1").arg(shown);
    }
}

// What a new file in place of the damaged one brings back.
QString replacedText(const VokDatabaseProblem& problem, const QString& file, const QString& kept)
{
    switch (problem.holds) {
    case VokDatabaseProblem::Holds::LearningData:
        return QCoreApplication::translate(
                   "VokDatabase",
                   "%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its place: what "
                   "was synced comes back from the server at the next sync, and the answers not yet synced that can "
                   "still be read are brought over from the kept file.")
            .arg(file, kept);
    case VokDatabaseProblem::Holds::Notes:
        return QCoreApplication::translate(
                   "VokDatabase",
                   "%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its place: notes "
                   "that were synced come back from the server at the next sync, and notes not yet synced stay in "
                   "the kept file.")
            .arg(file, kept);
    default:
        return QCoreApplication::translate(
                   "VokDatabase",
                   "%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its place, "
                   "filled from the server at the next sync.")
            .arg(file, kept);
    }
}

// What the user is told of a database file the program could not use: what
// became of it, and what to do. A new file is promised only when one was
// made; a disk without room is named by its folder.
QString databaseProblemText(const VokDatabaseProblem& problem)
{
    const QString file = fileNamed(problem);
    const QString folder = TovMessageBox::wrappablePath(QDir::toNativeSeparators(problem.fullFolder));
    if (problem.kind == VokDatabaseProblem::Kind::NoRoom)
        return QCoreApplication::translate(
                   "VokDatabase",
                   "%1 could not be opened: the disk that holds %2 is full. Please free some space, then start the "
                   "program again.")
            .arg(file, folder);
    if (problem.keptAs.isEmpty()) {
        if (!folder.isEmpty())
            return QCoreApplication::translate(
                       "VokDatabase",
                       "%1 is damaged and cannot be used, and there is no room to keep a copy of it: the disk that "
                       "holds %2 is full. Please free some space, then start the program again.")
                .arg(file, folder);
        return QCoreApplication::translate(
                   "VokDatabase",
                   "%1 is damaged and cannot be used, and it could not be moved aside. Please move or rename it, "
                   "then start the program again.")
            .arg(file);
    }
    const QString kept = TovMessageBox::wrappablePath(QDir::toNativeSeparators(problem.keptAs));
    if (problem.replaced)
        return replacedText(problem, file, kept);
    if (!folder.isEmpty())
        return QCoreApplication::translate(
                   "VokDatabase",
                   "%1 is damaged and cannot be used. It has been kept as %2, but no new file could be made in its "
                   "place: the disk that holds %3 is full. Please free some space, then start the program again.")
            .arg(file, kept, folder);
    return QCoreApplication::translate(
               "VokDatabase",
               "%1 is damaged and cannot be used. It has been kept as %2, but no new file could be made in its "
               "place. Please start the program again.")
        .arg(file, kept);
}

// What a box about a database file tells, for telling it once while its box
// is up: a full disk once for its folder, whichever of the files there could
// not be opened (the user frees space and starts again either way); any other
// problem by its text.
QString storyOf(const VokDatabaseProblem& problem, const QString& text)
{
    if (problem.kind == VokDatabaseProblem::Kind::NoRoom)
        return QStringLiteral("full disk:") + problem.fullFolder;
    return text;
}

// The stories whose box is up and not answered yet.
QSet<QString>& storiesTold()
{
    static QSet<QString> stories;
    return stories;
}

// Shows the box over the program's window, taking the keyboard from the
// page behind it; before the window exists it waits for it.
void showDatabaseProblem(const VokDatabaseProblem& problem, const QString& text, const QString& story, int attempt = 0)
{
    QWidget* window = Vok::applicationMainWindow();
    if ((!window || !window->isVisible()) && attempt < 100) {
        QTimer::singleShot(50, qApp,
                           [problem, text, story, attempt] { showDatabaseProblem(problem, text, story, attempt + 1); });
        return;
    }
    // From here the user learns it: a run that ends now does not tell it
    // again at the next start.
    VokDatabase::instance()->problemTold(problem);
    // The same story is told once while its box is up: each open of the
    // files (a start and the sign-in after it) may meet the full disk. It
    // counts as told before its box is made, as making the box runs the
    // events queued meanwhile, among them the next report's.
    if (storiesTold().contains(story))
        return;
    storiesTold().insert(story);
    auto* box =
        new TovMessageBox(TovMessageBox::Alert, text, QString(), QDialogButtonBox::Ok, QDialogButtonBox::Ok, true);
    const auto untold = [story] { storiesTold().remove(story); };
    QObject::connect(box, &TovMessageBox::clicked, qApp, untold);
    QObject::connect(box, &QObject::destroyed, qApp, untold);
    box->setObjectName(QStringLiteral("databaseProblemBox"));
    // The box holds the window's input: a page that comes up behind it
    // later (the login page after a failed sign-in) gets neither the clicks
    // nor the keys meant for the box.
    box->setHoldsClicks(true);
    // A dialog shown later (the learn finished dialog) must not lie over
    // the box that holds the input.
    box->setKeptOnTop(true);
    QObject::connect(box, &TovMessageBox::clicked, box, &QObject::deleteLater);
    box->showDialog();
    box->setFocus(Qt::OtherFocusReason);
}

// The data store's question to the user, the session state, the pack
// catalogue, the queue of packs waiting for installation and the sync
// controller's link data and md5s.
class ProgramDataHost : public VokDataHost
{
public:
    bool askRecreateWrongUserFile() override
    {
        TovMessageBox box(TovMessageBox::Question,
                          QCoreApplication::translate("VokDatabase",
                                                      "The database file is wrong, Are you sure to recreate it?"),
                          QStringLiteral("Error"), QDialogButtonBox::Yes | QDialogButtonBox::No,
                          QDialogButtonBox::No);
        return box.execResult() == QDialogButtonBox::Yes;
    }

    void reportDatabaseProblem(const VokDatabaseProblem& problem) override
    {
        const QString text = databaseProblemText(problem);
        const QString story = storyOf(problem, text);
        // Told once the event loop runs again: the file is found as it is
        // opened, at start-up before the window shows or in the middle of a
        // sign-in, where a box that waited for its answer would stop both.
        QTimer::singleShot(0, qApp, [problem, text, story] { showDatabaseProblem(problem, text, story); });
    }

    bool isSessionLost() override { return isWorkingLocally(); }

    void removeQueuedPack(int packId, bool secondList) override
    {
        VokPackSync::removeQueuedPack(packId, secondList);
    }

    bool packInCatalogue(int packId) override { return VokPacks::instance()->contains(packId); }

    QVector<int> installedPackIds() override
    {
        QVector<int> ids;
        const QVector<VokPack> installed = VokPacks::instance()->installedPacks(false);
        for (const VokPack& pack : installed)
            ids.append(pack.iid);
        return ids;
    }

    // Asked on worker threads too: the controller's queue takes requests on
    // the GUI thread only.
    void syncLinkData(const QStringList& bookIds, const QStringList& krecordIds) override
    {
        QMetaObject::invokeMethod(VokDataSyncController::instance(), [bookIds, krecordIds] {
            VokDataSyncController::instance()->syncLinkData(bookIds, krecordIds);
        });
    }

    void setMd5s(const QString& md5s) override { VokDataSyncController::instance()->setMd5s(md5s); }
};

// The learn controller's prefetching through the downloader, and the
// speaker's question whether the program works without the server.
class ProgramLearningHost : public VokLearningHost
{
public:
    void downloadImages(const VokKrecord& krecord) override
    {
        Downloader::instance()->downLoadImageFilesForKrecord(krecord);
    }
    bool canPlay(const VokKrecord& krecord) override { return Speaker::instance()->canPlay(krecord); }
    void downloadAudio(const VokKrecord& krecord, bool tts) override
    {
        Downloader::instance()->downLoadAudioFileForKrecord(krecord, tts);
    }
    // Without the server the speaker reports a missing sound at once
    // instead of asking for a download.
    bool isOffline() override { return isWorkingLocally(); }
};

} // namespace

void installProgramHosts()
{
    static ProgramFrameworkHost framework;
    static ProgramDataHost data;
    static ProgramLearningHost learning;
    VokFrameworkHost::install(&framework);
    VokDataHost::install(&data);
    VokLearningHost::install(&learning);
    VokSoundPlayer::setFactory([](QObject* parent) -> VokSoundPlayer* { return new VokPhononPlayer(parent); });
}

void uninstallProgramHosts()
{
    VokFrameworkHost::install(nullptr);
    VokDataHost::install(nullptr);
    VokLearningHost::install(nullptr);
    VokSoundPlayer::setFactory(nullptr);
}
