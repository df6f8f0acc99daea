#pragma once

#include <QObject>
#include <QString>

class VokDataSyncController;

// The account and closing rules of the main window, without a widget: when a
// sync the user asks for may run, what its end and its failure mean, how a
// close first uploads what the user learned and never drops it without
// asking, what follows a login and a logout, and when the guest's data is
// offered to the user who signed in. The window shows the boxes these
// signals and answers ask for, and nothing more, so the rules are tested on
// their own (tests/library/tst_accountflow.cpp).
//
// A close that waits for its final sync does not end before that sync has
// ended: rows still not on the server then are reported (closeSyncFailed),
// and the window asks before they are left for the next start.
class VokAccountFlow : public QObject
{
    Q_OBJECT
public:
    // A manual sync waits this long after the last one.
    static constexpr int SyncIntervalSecs = 60;

    // Seconds a manual sync must still wait at now; 0 when it may go. A last
    // sync in the future (the clock was set back) counts as long ago.
    static int syncWaitSeconds(qint64 now, qint64 lastSync, bool ignoreInterval);

    explicit VokAccountFlow(QObject* parent = nullptr);

    // ---- The sync the user asks for ----
    enum class ManualSync { NeedsAccount, TooSoon, MayStart };
    // Whether a sync asked for now may start; wait: the seconds left when
    // it is too soon.
    ManualSync manualSyncAsked(int& wait) const;
    // Queues every job; from the menu only the user's data, otherwise the
    // book list and the pack list too.
    void startManualSync(bool fromMenu);
    // The user closed the sync box: the sync stops.
    void stopManualSync();
    bool isManualSync() const { return m_manualSync; }
    // The learning data reached the server (in a sync the user asked for or
    // not).
    void onMemsSynced()
    {
        m_manualSyncUploaded = m_manualSync;
        m_answersWentUp = true;
    }
    // The sync that ended last took the learning data up: the answers that
    // waited are on the server. False after a sync that failed before, or
    // never ran, the learning data's part (a pack, the book list).
    bool answersWentUp() const { return m_lastSyncTookAnswersUp; }
    // The user's answers changed: they may go up at once, whatever the last
    // sync was. False while a sync runs (nothing changes then).
    bool answersChanged();

    // ---- The sync controller's outcome ----
    void onSyncEnded();
    void onSyncFailed(int code);

    // ---- Login and logout ----
    // A sync runs: the user is asked before it is stopped.
    bool isSyncing() const;
    // The user agreed to stop the running sync.
    void stopSyncingForAccount();
    // What follows a login: true when the user's data should be synced now
    // as if the user had asked (the window starts it with its box).
    bool afterLogin();
    // The counts of the user leaving stop: the first step of a logout.
    void logout();
    // The next start waits for a login instead of signing in by itself: the
    // last step of a logout.
    void rememberLogout();

    // ---- The guest's data ----
    // The user who signed in has nothing yet, and the guest learned here:
    // the import is to be offered.
    bool guestImportWanted() const;
    // Copies the guest's data to the signed-in user; false when it failed.
    bool importGuestData();

    // ---- Closing ----
    // The user whose unsynchronised rows a close uploads.
    static QString closingUserId();
    // That user has rows the final sync would upload: answers, learn
    // settings, notes, favourites, used books, exams, estimates or the
    // current book.
    static bool hasUnsyncedData();
    // A close that may go on now: when rows are still to go up, the final
    // sync is queued and the close waits for it (false).
    bool closeAsked();
    bool isSyncingBeforeClose() const { return m_syncBeforeClose; }
    // The user gave up waiting for the final sync.
    void giveUpCloseSync();
    // The user asked to try the failed final sync again: false when nothing
    // could be queued, and the close goes on.
    bool retryCloseSync();
    // Stops syncing and signs off: the last step before the window goes.
    void finishClose();

signals:
    // A sync ended; manual: the user asked for it, uploaded: its learning
    // data reached the server.
    void syncEnded(bool manual, bool uploaded);
    // A sync the user asked for failed in the job of that type.
    void manualSyncFailed(int type, int code);
    // A sync nobody waits for failed; network: the network's fault rather
    // than the session's.
    void backgroundSyncFailed(bool network);
    // A sync nobody waits for could not store what the server sent (a
    // full disk): told all the same, since it does not mend itself.
    void backgroundWriteFailed(int type, int code);
    // The final sync of a close ended with rows still not on the server, or
    // failed: the user is asked whether to try again.
    void closeSyncFailed();
    // The final sync went up: the program closes now.
    void closeNow();
    // The guest's data is offered to the user who signed in.
    void guestImportOffered();

private:
    VokDataSyncController* syncer() const;
    static bool queueCloseSync();

    // A close waits for the final sync.
    bool m_syncBeforeClose = false;
    // The final sync may run a second round for what its first left to go
    // up: not yet repeated, and no job of it failed.
    bool m_closeSyncMayRepeat = false;
    // A sync the user asked for runs: its end or its first failure is told.
    bool m_manualSync = false;
    // The learning data of that sync reached the server.
    bool m_manualSyncUploaded = false;
    // The learning data reached the server since the last sync ended, and
    // whether it did in the sync that ended last.
    bool m_answersWentUp = false;
    bool m_lastSyncTookAnswersUp = false;
};
