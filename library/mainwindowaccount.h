#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class MainWindow;
class QCloseEvent;
class SyncMessageBox;
class TovMessageBox;
class VokMigrateProgress;

// The main window's account side: what the account and closing rules
// (VokAccountFlow) ask the user, shown in the window's boxes; the login and
// logout steps the window takes, the sync box of a sync the user asked for,
// the failure boxes, the offer of the guest's data, and the close that first
// uploads what the user learned and never drops it without asking. The
// window owns one and forwards its slots and its close event here. Texts
// keep the window's translation context.
class MainWindowAccount : public QObject
{
    Q_OBJECT
    // The window reads the boxes and the state of a close under way.
    friend class MainWindow;

public:
    explicit MainWindowAccount(MainWindow& window);

    void connectAccount();
    void onLogin();
    void onLogout();
    void onLoginFailed(const QString& message);
    void onLoginSucceed();
    void connectSync();
    void connectFlow();
    bool stopSyncingAsked(const QString& question);
    bool isSyncingBeforeClose() const;
    SyncMessageBox* syncMessageBox() const;
    void onSync();
    void onSyncStarted();
    void setSyncButtonDirty(bool dirty);
    // Marks the sync button just made when answers wait to go up.
    void markSyncButton();
    void refreshLearnInfo();
    // A damaged file got a new one in its place (name as
    // VokDatabase::fileRenewed gives it): what is on screen is read again,
    // and a signed-in account's data is synced at once to fill it.
    void onFileRenewed(const QString& name);
    void onSyncEnded();
    void showSyncEnded(bool manual, bool finished);
    void hideSyncBeforeCloseBox();
    void onSyncFailed(int code);
    void reportSyncFailure(bool network);
    void reportManualSyncFailure(int type, int code);
    // The writer could not save answers; they stay queued in it. The user
    // is told, and OK tries again.
    void reportAnswersNotSaved(int pendingPages, bool storeFull);
    // A close may go on: no answers wait unsaved in the writer (after one
    // more attempt), or the user agreed to lose them.
    bool unsavedAnswersMayGo();
    void onNewLog(const QString& line);
    void onLearnFinished(int learned, const QString& bookId, int kbiid);
    void offerGuestImport();
    void importGuestData();
    void onMsgClicked(int button);
    void showSyncBeforeCloseBox();
    void showSyncBeforeCloseFailedBox();
    bool canCloseAllSheets();
    void closeEvent(QCloseEvent* event);
    void closeProgram();
    void finishClose(QCloseEvent* event);
    void quitWithoutAsking();
    bool isQuitting() const { return m_quitting; }
    void onExitNofity(bool exit);
    // "Database version is old": the box leads to the update check.
    void onDataVersionChanged();
    // "Database updated": the box, then the login page is made ready.
    void onDataVersionUpdated();

private:
    MainWindow& m_window;
    QPointer<SyncMessageBox> m_syncMsgBox;
    QPointer<TovMessageBox> m_syncBeforeCloseBox;
    QPointer<TovMessageBox> m_syncFailedBox;
    QPointer<VokMigrateProgress> m_migrateProgress;
    QPointer<TovMessageBox> m_answersNotSavedBox;
    // Unsaved pages the user was last told of; -1 when nothing is unsaved.
    int m_unsavedPagesTold = -1;
    // The writer's last failure was for want of room.
    bool m_unsavedStoreFull = false;
    // A page was asked whether the program may close and answers later.
    bool m_closing = false;
    // Set by quitWithoutAsking(): a close that follows asks no page.
    bool m_quitting = false;
    // Answers wait to go up: the sync button shows it, also once it is made.
    bool m_syncDirty = false;
};
