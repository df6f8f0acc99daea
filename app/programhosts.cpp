#include "programhosts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>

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
