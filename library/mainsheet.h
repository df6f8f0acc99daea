#pragma once

#include <QModelIndex>
#include <QString>
#include <QVector>

#include "voksheet.h"

class MainFrame;
class QTimer;

// The home page: the page under every other page, holding the home panels.
// It checks the book list once a day for a signed-in user and shows the
// notices the data store and the sync raise while it is up.
class MainSheet : public VokSheet
{
    Q_OBJECT
public:
    static constexpr int DailyCheckMs = 24 * 60 * 60 * 1000;

    // underLogin: the login page comes over the home page at once (a first
    // start, a user who logged out), so the banner and the panels are not
    // made, and the tool bar waits hidden, until a page over them closes
    // (makePanels(), showPanels()): nobody sees them before.
    explicit MainSheet(bool autoLogin, QWidget* parent = nullptr, bool underLogin = false);

    // The banner and the panels; null while they wait under the first login
    // page.
    MainFrame* mainFrame() const { return m_frame; }
    // Makes the banner and the panels that wait under the login page,
    // hidden; false when they were made before.
    bool makePanels();
    // Shows the banner, the panels and the tool bar that waited under the
    // login page, made now if they were not, and hands them the login they
    // missed.
    void showPanels();
    QTimer* dailyTimer() const { return m_daily; }

signals:
    void showBookSheet();
    void learnClicked();
    void learnAppBook(const QString& bookId, int count);
    void enterAppShortCut(const QVector<QString>& bookIds, const QString& name);
    void bookNotExist(const QString& bookId);
    void enterSubApp(const QModelIndex& index);
    void enterBook(const QString& bookId);
    void showChildBooks(const QString& bookId);
    void rankClicked(const QString& bookId, int kbiid, int rank, int count);

public slots:
    void onNoteCountExceeded(bool removedAwaitSync);
    void onNotebookMissing();
    void onNoteNotAdded(const QString& fullFolder);
    void onPackDonwloadOfflineInfo();
    void onDataSyncError(int code, const QString& message);
    // The daily check: a user-info sync, then books and pack md5s.
    void onCheckBookList();
    // Closes every page above the home page.
    void onClearData();
    void onSyncUserInfoFinished();

protected:
    // The syncs the daily check queues on the sync controller.
    virtual void queueUserInfoSync();
    virtual void queueBooksAndPacksSync();

private:
    void addPanels();

    MainFrame* m_frame = nullptr;
    bool m_autoLogin = true;
    bool m_panelsWaiting = false;
    QTimer* m_daily = nullptr;
};
