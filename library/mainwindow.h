#pragma once

#include <QFrame>
#include <QModelIndex>
#include <QPointer>
#include <QVector>

#include "tovmainwindow.h"
#include "voklogsheet.h"

class BookTextSheet;
class AskForRecoverPasswordSheet;
class ChangePasswordSheet;
class CurrentBookWidget;
class DictSheet;
class VokPackDetailSheet;
class HtmlViewSheet;
class ExamOptionSheet;
class ExamSheet;
class HistorySheet;
class LearnSheet;
class LoginSheet;
class ProductInfoSheet;
class RecoverPasswordSheet;
class RegisterSheet;
class VokHelpSheet;
class VokLicenseSheet;
class LearnSettingSheet;
class MainSheet;
class SettingSheet;
class VokBookListSheet;
class VokSheet;

// The program's one top-level window: the skinned main window frame with the
// home page as its central widget. Every other page is built with the home
// page as parent, sized to it and kept for reuse; the page stack follows
// their show and hide events. The window keeps its geometry ("mw_geometry",
// "mw_state") across runs.
class MainWindow : public TovMainWindow
{
    Q_OBJECT
public:
    // The size the window takes at least for the learn page.
    static constexpr int LearnWidth = 760;
    static constexpr int LearnHeight = 640;
    // The size the window takes at least for the dictionary page.
    static constexpr int DictHeight = 560;
    // The size the window takes at least for the account and web pages.
    static constexpr int AccountWidth = 520;
    static constexpr int AccountHeight = 600;

    explicit MainWindow(bool autoLogin, QWidget* parent = nullptr);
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
    CurrentBookWidget* currentBookWidget() const;
    // Ends the program without asking any page, for the ends nobody is
    // there to answer (a signal from the session or the system, the desktop
    // session ending): the window keeps its geometry, and every page saves
    // what it holds on the way out (the learn page hands its page to the
    // mems writer when the application quits).
    void quitWithoutAsking();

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

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void firstGeometryPass();
    void restoreWindowGeometry();
    // Enlarges the window to at least that size, centred again.
    void makeRoom(int width, int height);
    void saveWindowGeometry();
    bool canCloseAllSheets();
    void refreshCurrentBook();
    // The account entries of the window's menu and the controller's
    // answers the window follows.
    void connectAccount();
    // Parents a new page to the page area, hidden, reporting its closing.
    void adoptSheet(VokSheet* sheet);
    // Shows an account or web page with room for its form.
    void showAccountSheet(VokSheet* sheet);
    void ensureExamPages();

    bool m_autoLogin = true;
    // Set by quitWithoutAsking(): a close that follows asks no page.
    bool m_quitting = false;
    QPointer<VokLogSheet> m_logSheet;
    QPointer<LearnSheet> m_learnSheet;
    QPointer<DictSheet> m_dictSheet;
    QPointer<VokPackDetailSheet> m_packDetailSheet;
    // The day's new and due items, as the reminder thread counted them last.
    int m_itemsToLearn = 0;
    QPointer<BookTextSheet> m_bookTextSheet;
    QPointer<LoginSheet> m_loginSheet;
    QPointer<RegisterSheet> m_registerSheet;
    QPointer<AskForRecoverPasswordSheet> m_askForRecoverPasswordSheet;
    QPointer<RecoverPasswordSheet> m_recoverPasswordSheet;
    QPointer<ChangePasswordSheet> m_changePasswordSheet;
    QPointer<HtmlViewSheet> m_htmlViewSheet;
    QPointer<VokHelpSheet> m_helpSheet;
    QPointer<ProductInfoSheet> m_productInfoSheet;
    QPointer<VokLicenseSheet> m_licenseSheet;
    QPointer<ExamOptionSheet> m_examOptionSheet;
    QPointer<ExamSheet> m_examSheet;
    QPointer<HistorySheet> m_historySheet;

    // ---- Construction and wiring: the home page, the settings pages and
    // the tool bar of the edition.
public:
    QSize minimumSizeHint() const override;
    MainSheet* mainSheet() const { return m_home; }
    SettingSheet* settingSheet() const { return m_settingSheet; }
    // The learning options page, made on first need.
    LearnSettingSheet* learnSettingSheet();

public slots:
    void onOpenSettings();
    void onLearnSetting();
    // Learn on the home page: the study options for the current book, then
    // the learn page.
    void onLearn();
    void onSyncStarted();

private:
    void connectHomePage();
    void createSettingSheet();
    void buildToolBar();
    void connectControllers();

    MainSheet* m_home = nullptr;
    SettingSheet* m_settingSheet = nullptr;
    QPointer<LearnSettingSheet> m_learnSettingSheet;

    // ---- Slots the home page, the tool bar and the controllers are wired
    // to whose pages come with navigation; until then each logs its call.
public slots:
    void onLearnRank(const QString& bookId, int kbiid, int rank, int count);
    void onShowKrecord(const QString& bookId);
    void onShowKrecord(const QString& bookId, int kbiid, int rank, int count);
    void onShowChildBook(const QString& bookId);
    void onSync();
    void onDoProductUpdate();
    void onBookNotExist(const QString& bookId);
    void onEnterSubApp(const QModelIndex& index);
    void onEnterDetailSheet(const QString& bookId, int kbiid, int rank, const QModelIndex& index);
    void onEnterDetailSheet(const QString& bookId, int id);
    void onReviewKbase(int kbiid);
    void onStudyOption();
    void onPlayOption();
    void onSyncFailed(int code);
    void onSyncEnded();
    void onLearnAppBook(const QString& bookId, int count);
    void onEnterAppShortCut(const QVector<QString>& bookIds, const QString& name);
    void doShowTrendDialog();
    VokBookListSheet* createBookListSheet(const QString& bookId, int kbiid);
    void onDataVersionChanged();
    void onDataVersionUpdated();
    void refreshLearnInfo();
    void onMsgClicked(int button);
    void onMoreSoftware();
    void onNewLog(const QString& message);
};
