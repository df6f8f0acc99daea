#pragma once

#include <QFrame>
#include <QModelIndex>
#include <QPointer>
#include <QVector>

#include <vector>

#include "tovmainwindow.h"
#include "vokaccountflow.h"
#include "voklogsheet.h"

class BookTextSheet;
class AskForRecoverPasswordSheet;
class ChangePasswordSheet;
class CurrentBookWidget;
class DictSheet;
class VokPackDetailSheet;
class HtmlViewSheet;
class EvaluateOptionSheet;
class EvaluateSheet;
class ExamOptionSheet;
class ExamSheet;
class HistorySheet;
class LearnSheet;
class LoginSheet;
class PlaySheet;
class ProductInfoSheet;
class RecoverPasswordSheet;
class RegisterSheet;
class VokHelpSheet;
class VokLicenseSheet;
class QPushButton;
class QVBoxLayout;
class LearnSettingSheet;
class MainSheet;
class SettingSheet;
class VokBookListSheet;
class VokSheet;
class BookAppSheet;
class DetailKrecordSheet;
class KrecordSheet;
class SyncMessageBox;
class TovMessageBox;
class VokBookListSheet;
class VokTrendPatternSheet;
class VokUserinfoStat;
class VokUserRemind;
class VokMigrateProgress;
class VokPageNavigator;
class MainWindowAccount;
class QModelIndex;

// The program's one top-level window: the skinned main window frame with the
// home page as its central widget. Every other page is built with the home
// page as parent, sized to it and kept for reuse; the page stack follows
// their show and hide events. The window keeps its geometry ("mw_geometry",
// "mw_state") across runs.
class MainWindow : public TovMainWindow
{
    Q_OBJECT
    // The navigator connects the pages to the window's slots and reads the
    // window's home page, size and boxes.
    friend class VokPageNavigator;
    friend class MainWindowAccount;

public:
    // The size the window takes at least for the learn page.
    static constexpr int LearnWidth = 760;
    static constexpr int LearnHeight = 640;
    // The size the window takes at least for the dictionary page.
    static constexpr int DictHeight = 560;
    // The size the window takes at least for the account and web pages.
    static constexpr int AccountWidth = 520;
    static constexpr int AccountHeight = 600;

    // loginFirst: the login page will show over the home page at once, whose
    // panels then wait under it (MainSheet).
    explicit MainWindow(bool autoLogin, QWidget* parent = nullptr, bool loginFirst = false);
    ~MainWindow() override;

    bool autoLoginAtStart() const { return m_autoLogin; }
    VokLogSheet* logSheet() const { return m_logSheet; }
    // Shows a page over the whole page area.
    void showSheet(VokSheet* sheet);
    // The one learn page, made on first need.
    LearnSheet* learnSheet();
    // The dictionary page, made on first need.
    DictSheet* dictSheet();
    VokPackDetailSheet* packDetailSheet();
    // The account and web pages, each made on first need and kept.
    LoginSheet* loginSheet();
    RegisterSheet* registerSheet();
    AskForRecoverPasswordSheet* askForRecoverPasswordSheet();
    RecoverPasswordSheet* recoverPasswordSheet();
    ChangePasswordSheet* changePasswordSheet();
    HtmlViewSheet* htmlViewSheet();
    VokHelpSheet* helpSheet();
    ProductInfoSheet* productInfoSheet();
    VokLicenseSheet* licenseSheet();
    // The exam option page and the exam page, made together on first need.
    ExamOptionSheet* examOptionSheet();
    ExamSheet* examSheet();
    // The estimate's option page and its page, made together on first need.
    EvaluateOptionSheet* evaluateOptionSheet();
    EvaluateSheet* evaluateSheet();
    // The auto-play page, made on first need.
    PlaySheet* playSheet();
    CurrentBookWidget* currentBookWidget() const;
    // Ends the program without asking any page, for the ends nobody is
    // there to answer (a signal from the session or the system, the desktop
    // session ending): the window keeps its geometry, and every page saves
    // what it holds on the way out (the learn page hands its page to the
    // mems writer when the application quits).
    void quitWithoutAsking();
    // True once quitWithoutAsking() was called (also from the updater's
    // close request).
    bool isQuitting() const;

    // The home page's task panel and learning info panel: the review order,
    // the due counts, the share proposal and the kbase of the figures come
    // from them. Until they are handed in, the current book stands in.
    void setHomePanels(VokUserRemind* taskPanel, VokUserinfoStat* infoPanel);
    // True when the book's pack is installed; otherwise puts up the question
    // "downloadPackDialog" (answered in onMsgClicked) and returns false.
    bool checkBookPack(const QString& bookId, int checkVoice);
    // A new book list page: mode 0 the main list, 1 a book's children, 6 an
    // app shortcut's books.
    VokBookListSheet* createBookListSheet(const QString& bookId, int mode);
    VokBookListSheet* mainBookListSheet() const;
    KrecordSheet* krecordSheet();
    DetailKrecordSheet* detailKrecordSheet();
    BookAppSheet* bookAppSheet();
    VokTrendPatternSheet* trendSheet();
    // Whether "Learn" goes on from the book list to the study options once a
    // book was chosen there.
    bool selectsBookForLearn() const;
    // The object whose signal the window's slot now runs for: the navigator
    // asks where a road was taken from (the tool bar, the learn page).
    QObject* signalSender() const { return sender(); }
    // The kbases "review all" runs through, in order.
    std::vector<int> reviewKbaseOrder() const;

    // ---- Account, sync and closing (MainWindowAccount, VokAccountFlow) ----
    // A manual sync waits this long after the last one.
    static constexpr int SyncIntervalSecs = VokAccountFlow::SyncIntervalSecs;
    // The refusal of a manual sync closes itself after this time.
    static constexpr int SelfClosingBoxMs = 5000;
    // A manual sync that finished says so in its box for this long.
    static constexpr int SyncDoneShownMs = 1500;
    // Seconds a manual sync must still wait at now; 0 when it may go. A last
    // sync in the future (the clock was set back) counts as long ago.
    static int syncWaitSeconds(qint64 now, qint64 lastSync, bool ignoreInterval);
    SyncMessageBox* syncMessageBox() const;
    bool isSyncingBeforeClose() const;
    // The account and closing rules the window shows the boxes of.
    VokAccountFlow* accountFlow() const { return m_flow; }

signals:
    void signalSheetClosed(VokSheet* sheet);

public slots:
    void onSheetClosed(VokSheet* sheet);
    void onLog();
    void onLogin();
    void onLogout();
    void onLoginFailed(const QString& message);
    void onLoginSucceed();
    void onRegister();
    void onRegSucceed(const QString& account);
    void onAskForRecoverPassword();
    void onRecoverPassword(const QString& account);
    void onChangePassword();
    void onChangePasswordSucceed(const QString& password);
    void onLoadUrl(const QString& url, const QString& title);
    void onLoadHtmlFile(const QString& file, const QString& title);
    void onHelp();
    void on_aboutPage();
    void onProductInfo();
    void onViewLicense();
    void onMessageReceived(const QString& message) override;
    // The remind dialog's Study or notebook Review: mode is the study option
    // to run on count items of the book.
    void onRemindLearn(int mode, int count, const QString& bookId, int kbiid);
    void onChangeBook();
    void onShowStatBar(const QString& bookId);
    void onLearnFinished(int learned, const QString& bookId, int kbiid);
    void onExitNofity(bool exit);
    void onReadBook(const QString& bookId);
    void onOpenDict();
    void onEnterPack(int packId);
    void onShare();
    // Exams: the option page for the current book, the exam page once items
    // were drawn, and the book's exam history.
    void onExam();
    void onStartExam(const QString& bookId, int kbiid, int range, int count, int questionType);
    void onShowExam(bool found);
    void onShowExamHistory(const QString& bookId);
    // The vocabulary estimate: the option page for the kbase of the
    // current book, the estimate page once a size is chosen, and the
    // kbase's estimate history.
    void onEvaluate();
    void onEvaluateStart();
    void onShowEvaluateHistory(int kbiid);
    // Auto-play: of a book (or a kbase) at a level selector, through the
    // study option dialog unless only one choice is left; from a position
    // of a list the play controller already holds; of the learn page's
    // session from a position.
    void onPlay(const QString& bookId, int kbiid, int level, int count);
    void onPlay(int index);
    void onStudyPlay(int index);
    // The study option dialog chose to play: the page starts on the same
    // choice by itself.
    void onPlayOption();

    // ---- Navigation slots (VokPageNavigator) ----
    void onLearn();
    void onStudyOption();
    void onLearnAppBook(const QString& bookId, int count);
    void onLearnRank(const QString& bookId, int kbiid, int rank, int count);
    void onShowKrecord(const QString& bookId);
    void onShowKrecord(const QString& bookId, int kbiid, int rank, int count);
    void onEnterDetailSheet(const QString& bookId, int kbiid, int rank, const QModelIndex& index);
    void onEnterDetailSheet(const QString& bookId, int krecordId);
    void onShowChildBook(const QString& bookId);
    void onEnterAppShortCut(const QVector<QString>& ids, const QString& name);
    void onEnterSubApp(const QModelIndex& index);
    void onBookNotExist(const QString& bookId);
    void doShowTrendDialog();
    void onMoreSoftware();
    void onDoProductUpdate();
    void onReviewKbase(int kbiid);

    // ---- Account, sync and closing slots (MainWindowAccount) ----
    void onSync();
    void onSyncStarted();
    void onSyncFailed(int code);
    void onSyncEnded();
    void refreshLearnInfo();
    void onNewLog(const QString& line);
    // Answers every box the window puts up, by the box's object name.
    void onMsgClicked(int button);

protected:
    // The window menu's "Learn Help" opens the help page.
    void on_helptopics() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void firstGeometryPass();
    void restoreWindowGeometry();
    // Enlarges the window to at least that size as far as the screen leaves
    // room, centred again.
    void makeRoom(int width, int height);
    void saveWindowGeometry();

    bool m_autoLogin = true;
    QPointer<VokLogSheet> m_logSheet;

    // The account and closing rules, the pages with the roads between them,
    // and the account side that shows the rules' boxes.
    VokAccountFlow* m_flow = nullptr;
    VokPageNavigator* m_pages = nullptr;
    MainWindowAccount* m_account = nullptr;

    // ---- Construction and wiring: the home page, the settings pages and
    // the tool bar of the edition.
public:
    QSize minimumSizeHint() const override;
    MainSheet* mainSheet() const { return m_home; }
    // Made when first opened: built with the window it cost the first paint
    // a tenth of the start-up's work.
    SettingSheet* settingSheet();
    // The learning options page, made on first need.
    LearnSettingSheet* learnSettingSheet();

public slots:
    void onOpenSettings();
    void onLearnSetting();
    // Learn on the home page: the study options for the current book, then
    // the learn page.

private:
    void connectHomePage();
    // The window's joins to the home page's banner and panels, made with
    // them.
    void connectHomePanels();
    void buildToolBar();
    void createLogSheet();

    MainSheet* m_home = nullptr;

    // ---- The account controller's data version notices.
public slots:
    // "Database version is old": the box leads to the update check.
    void onDataVersionChanged();
    // "Database updated": the box, then the login page is made ready.
    void onDataVersionUpdated();
};
