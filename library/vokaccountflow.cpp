#include "vokaccountflow.h"

#include "apppref.h"
#include "vokappmemstat.h"
#include "vokbook.h"
#include "vokbooks.h"
#include "vokclock.h"
#include "vokdatabase.h"
#include "vokdatasyncbase.h"
#include "vokdatasynccontroller.h"
#include "vokestvocabs.h"
#include "vokexams.h"
#include "vokfavbook.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokremindercontroller.h"
#include "voksessioncontroller.h"
#include "vokusedbook.h"
#include "vokusercurrentbook.h"
#include "vokuserprefs.h"
#include "vokusers.h"

namespace {

// The notebook the guest's data is kept under on every computer.
const QString GuestNotebookId = QStringLiteral("8ebe039bf8c5df3252f914c0");

bool isNetworkFailure(int code)
{
    // No answer at all (the server is down, or a portal redirected the
    // request) is the network's fault as much as a failed answer is; only an
    // answer the program could not use points at the session.
    return code == VokDataSyncBase::HttpFailure || code == VokDataSyncBase::NoAnswer;
}

} // namespace

VokAccountFlow::VokAccountFlow(QObject* parent)
    : QObject(parent)
{ }

VokDataSyncController* VokAccountFlow::syncer() const
{
    return VokDataSyncController::instance();
}

int VokAccountFlow::syncWaitSeconds(qint64 now, qint64 lastSync, bool ignoreInterval)
{
    if (ignoreInterval || now < lastSync || now > lastSync + SyncIntervalSecs)
        return 0;
    return int(lastSync + SyncIntervalSecs - now);
}

VokAccountFlow::ManualSync VokAccountFlow::manualSyncAsked(int& wait) const
{
    wait = 0;
    // The guest's data stays on this computer.
    if (VokSessionController::isVisitor())
        return ManualSync::NeedsAccount;
    const qint64 now = VokClock::instance()->msecsSinceEpoch() / 1000;
    wait = syncWaitSeconds(now, syncer()->lastSyncTime(), syncer()->ignoreSyncInterval());
    return wait > 0 ? ManualSync::TooSoon : ManualSync::MayStart;
}

void VokAccountFlow::startManualSync(bool fromMenu)
{
    m_manualSync = true;
    m_manualSyncUploaded = false;
    VokDataSyncController* controller = syncer();
    controller->syncAll();
    if (!fromMenu) {
        controller->syncBooks();
        controller->syncPacksMd5();
    }
}

void VokAccountFlow::stopManualSync()
{
    m_manualSync = false;
    syncer()->stopSync();
}

bool VokAccountFlow::answersChanged()
{
    VokDataSyncController* controller = syncer();
    if (controller->isSyncing())
        return false;
    controller->setIgnoreSyncInterval(true);
    return true;
}

void VokAccountFlow::onSyncEnded()
{
    // Answers that did not go up (a job failed first, or the sync was only
    // the book list or a pack) may still go at once: a retry right after a
    // failed sync is no sync too soon.
    m_lastSyncTookAnswersUp = m_answersWentUp;
    m_answersWentUp = false;
    if (m_lastSyncTookAnswersUp)
        syncer()->setIgnoreSyncInterval(false);
    const bool manual = m_manualSync;
    const bool uploaded = manual && m_manualSyncUploaded;
    m_manualSync = false;
    m_manualSyncUploaded = false;
    emit syncEnded(manual, uploaded);
    if (m_syncBeforeClose) {
        // The sync itself may leave a change to go up (a note of an item
        // another computer noted too makes way for that one's): one more
        // round takes it up before anything is reported. A round with a
        // failed job is not repeated: the user is asked.
        if (m_closeSyncMayRepeat && hasUnsyncedData() && queueCloseSync()) {
            m_closeSyncMayRepeat = false;
            return;
        }
        m_syncBeforeClose = false;
        // A job may have failed quietly (the login did not come back): what
        // is still not on the server is not left behind without asking.
        if (hasUnsyncedData())
            emit closeSyncFailed();
        else
            emit closeNow();
        return;
    }
    if (guestImportWanted())
        emit guestImportOffered();
}

void VokAccountFlow::onSyncFailed(int code)
{
    // The job that failed is still the head of the queue while this runs.
    const int type = syncer()->currentType();
    m_closeSyncMayRepeat = false;
    if (m_manualSync && !m_syncBeforeClose) {
        m_manualSync = false;
        emit manualSyncFailed(type, code);
        return;
    }
    if (VokDataSyncBase::isWriteFailure(code) && !m_syncBeforeClose) {
        emit backgroundWriteFailed(type, code);
        return;
    }
    if (VokSessionController::instance()->loginState() == VokSessionController::LocalData)
        return;
    if (m_syncBeforeClose) {
        m_syncBeforeClose = false;
        emit closeSyncFailed();
        return;
    }
    emit backgroundSyncFailed(isNetworkFailure(code));
}

bool VokAccountFlow::isSyncing() const
{
    return syncer()->isSyncing();
}

void VokAccountFlow::stopSyncingForAccount()
{
    syncer()->onLoginFailed();
}

bool VokAccountFlow::afterLogin()
{
    VokDataSyncController* controller = syncer();
    controller->setIgnoreSyncInterval(true);
    if (VokSessionController::isVisitor()) {
        controller->syncBooks();
        controller->syncPacksMd5();
        return false;
    }
    return VokSessionController::instance()->loginState() != VokSessionController::LocalData;
}

void VokAccountFlow::logout()
{
    // The home page's counts of the user leaving stop here: none of them
    // reaches the page after the next user signed in.
    if (VokReminderController::hasInstance())
        VokReminderController::instance()->cancelAndWait();
}

void VokAccountFlow::rememberLogout()
{
    AppPref::instance()->setValue(QStringLiteral("logout"), 1);
}

bool VokAccountFlow::guestImportWanted() const
{
    VokDatabase* database = VokDatabase::instance();
    const QString uid = AppPref::instance()->currentUserId();
    if (uid.isEmpty() || uid == AppPref::visitorUserId())
        return false;
    if (!database->hasVisitorData() || database->firstLoginUserId() != uid || VokMem::instance()->hasMems(uid))
        return false;
    const QString notebook = VokUsers::instance()->currentNotebookId();
    return notebook.isEmpty() || VokBooks::instance()->bookById(notebook).itemCount(false) == 0;
}

bool VokAccountFlow::importGuestData()
{
    const QString uid = AppPref::instance()->currentUserId();
    if (!VokDatabase::instance()->copyUserData(AppPref::visitorUserId(), GuestNotebookId, uid))
        return false;
    // The visitor's data went to this account; the next account to sign in
    // here is not offered it again.
    VokDatabase::instance()->setHasVisitorData(false);
    return true;
}

QString VokAccountFlow::closingUserId()
{
    // After a logout the program works for the guest.
    if (AppPref::instance()->value(QStringLiteral("logout")).toInt() != 0)
        return AppPref::visitorUserId();
    return AppPref::instance()->currentUserId();
}

bool VokAccountFlow::hasUnsyncedData()
{
    const QString uid = closingUserId();
    if (uid.isEmpty() || !VokDatabase::hasInstance())
        return false;
    // Whatever the final sync carries, not the answers and learn settings
    // alone: a note, favourite, exam, estimate or current book made just
    // before closing is on the server when the account opens on another
    // computer, instead of waiting here for the next start.
    if (!VokUserPrefs::instance()->dataForSync(uid).isEmpty() || !VokMem::instance()->dataForSync(uid).isEmpty()
        || !VokFavBook::instance()->dataForSync(uid).isEmpty() || !VokUsedBook::dirtyRows(uid).isEmpty()
        || !VokExams::instance()->dataForSync(uid).isEmpty() || !VokEstvocabs::instance()->dataForSync(uid).isEmpty()
        || !VokUserCurrentBook::instance()->load(uid).isEmpty())
        return true;
    const VokUser user = VokUsers::instance()->localUser(uid);
    return user.userId == uid && !user.notebkid.isEmpty()
           && !VokKrecords::instance()->dataForSync(user.notebkid).isEmpty();
}

bool VokAccountFlow::queueCloseSync()
{
    VokDataSyncController* controller = VokDataSyncController::instance();
    const bool mems = controller->syncMems();
    const bool userInfo = controller->syncUserInfo();
    return mems && userInfo;
}

bool VokAccountFlow::closeAsked()
{
    if (!hasUnsyncedData() || !queueCloseSync())
        return true;
    m_syncBeforeClose = true;
    m_closeSyncMayRepeat = true;
    return false;
}

void VokAccountFlow::giveUpCloseSync()
{
    m_syncBeforeClose = false;
}

bool VokAccountFlow::retryCloseSync()
{
    // The retry starts from fresh jobs: a job that failed keeps its failed
    // state until the controller resets it, and a job still running would
    // refuse the retry's request of its type (the close's user information,
    // when the failed answers were told before it ended, or a sync begun
    // since), and the program would close without trying again.
    syncer()->stopSync();
    if (!queueCloseSync())
        return false;
    m_syncBeforeClose = true;
    m_closeSyncMayRepeat = true;
    return true;
}

void VokAccountFlow::finishClose()
{
    syncer()->stopSync();
    VokSessionController::instance()->reset();
    // The book apps' progress count only reads: it is not waited for here.
    // The program waits for its thread at exit, before the data goes.
    if (VokAppMemStat::hasInstance())
        VokAppMemStat::instance()->cancel();
}
