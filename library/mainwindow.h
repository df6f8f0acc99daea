#pragma once

#include <QFrame>
#include <QPointer>

#include "tovmainwindow.h"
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
class VokSheet;

// The program's one top-level window: the skinned main window frame with the
// page area in its central widget. Pages are built with the central widget
// as parent, sized to it and kept for reuse; the page stack follows their
// show and hide events. The window keeps its geometry ("mw_geometry",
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
    // The estimate's option page and its page, made together on first need.
    EvaluateOptionSheet* evaluateOptionSheet();
    EvaluateSheet* evaluateSheet();
    // The auto-play page, made on first need.
    PlaySheet* playSheet();
    CurrentBookWidget* currentBookWidget() const { return m_currentBook; }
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
    // Until the home page comes, the page area shows the current-book
    // panel: Learn opens the study option dialog for the book, then the
    // learn page; without a book it offers the books to choose from.
    void onLearnCurrentBook();
    // The remind dialog's Study or notebook Review: mode is the study option
    // to run on count items of the book.
    void onRemindLearn(int mode, int count, const QString& bookId, int kbiid);
    void onChangeBook();
    void onShowStatBar(const QString& bookId);
    void onLearnFinished(int learned, const QString& bookId, int kbiid);
    void onExitNofity(bool exit);
    void onReadBook(const QString& bookId);
    void onLearnSetting();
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

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreWindowGeometry();
    // Enlarges the window to at least that size, centred again.
    void makeRoom(int width, int height);
    void saveWindowGeometry();
    bool canCloseAllSheets();
    void buildCurrentBookPanel();
    void refreshCurrentBook();
    // The account entries of the window's menu and the controller's
    // answers the window follows.
    void connectAccount();
    // Parents a new page to the page area, hidden, reporting its closing.
    void adoptSheet(VokSheet* sheet);
    // Shows an account or web page with room for its form.
    void showAccountSheet(VokSheet* sheet);
    void ensureExamPages();
    void ensureEvaluatePages();
    HistorySheet* historySheet();
    // The entries of the current-book panel that open the estimate and
    // auto-play, until the home page comes.
    void buildStudyEntries(QVBoxLayout* layout);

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
    CurrentBookWidget* m_currentBook = nullptr;
    QPushButton* m_dictButton = nullptr;
    QPointer<ExamOptionSheet> m_examOptionSheet;
    QPointer<ExamSheet> m_examSheet;
    QPointer<HistorySheet> m_historySheet;
    QPushButton* m_examButton = nullptr;
    QPointer<EvaluateOptionSheet> m_evaluateOptionSheet;
    QPointer<EvaluateSheet> m_evaluateSheet;
    QPointer<PlaySheet> m_playSheet;
    QPushButton* m_evaluateButton = nullptr;
    QPushButton* m_playButton = nullptr;
};
