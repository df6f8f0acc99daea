#include "programhosts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QTimer>

#include "downloader.h"
#include "mediaobjectmanager.h"
#include "speaker.h"
#include "tovmessagebox.h"
#include "vokdatabase.h"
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

// What the user is told of a damaged database file: where it went, and
// what becomes of its data.
QString damagedDatabaseText(const QString& file, const QString& keptAs, bool userData)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (keptAs.isEmpty()) {
        return userData ? QCoreApplication::translate(
                              "VokDatabase",
                              "The learning data file %1 is damaged and cannot be used, and it could not be moved "
                              "aside. Please move or rename it, then start the program again.")
                              .arg(shown)
                        : QCoreApplication::translate(
                              "VokDatabase",
                              "The program's data file %1 is damaged and cannot be used, and it could not be moved "
                              "aside. Please move or rename it, then start the program again.")
                              .arg(shown);
    }
    const QString kept = QDir::toNativeSeparators(keptAs);
    return userData ? QCoreApplication::translate(
                          "VokDatabase",
                          "The learning data file %1 is damaged and cannot be used. It has been kept as %2, and a "
                          "new file takes its place: what was synced comes back from the server at the next sync, "
                          "and answers not yet synced stay in the kept file.")
                          .arg(shown, kept)
                    : QCoreApplication::translate(
                          "VokDatabase",
                          "The program's data file %1 is damaged and cannot be used. It has been kept as %2, and a "
                          "new file takes its place, filled from the server at the next sync.")
                          .arg(shown, kept);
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

    void reportDamagedDatabase(const QString& file, const QString& keptAs, bool userData) override
    {
        const QString text = damagedDatabaseText(file, keptAs, userData);
        // Told once the event loop runs again: the file is found as it is
        // opened, at start-up before the window shows or in the middle of a
        // sign-in, where a box that waited for its answer would stop both.
        QTimer::singleShot(0, qApp, [text] {
            TovMessageBox* box = TovMessageBox::warning(text, QString(), true);
            box->setObjectName(QStringLiteral("damagedDatabaseBox"));
        });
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
