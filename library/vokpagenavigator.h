#pragma once

#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include "voklistcursor.h"

class AskForRecoverPasswordSheet;
class BookAppSheet;
class BookTextSheet;
class ChangePasswordSheet;
class DetailKrecordSheet;
class DictSheet;
class EvaluateOptionSheet;
class EvaluateSheet;
class ExamOptionSheet;
class ExamSheet;
class HistorySheet;
class HtmlViewSheet;
class KrecordSheet;
class LearnSettingSheet;
class LearnSheet;
class LoginSheet;
class MainWindow;
class PlaySheet;
class ProductInfoSheet;
class QModelIndex;
class QObject;
class RecoverPasswordSheet;
class RegisterSheet;
class SettingSheet;
class TovMessageBox;
class VokBookListSheet;
class VokHelpSheet;
class VokLicenseSheet;
class VokPackDetailSheet;
class VokSheet;
class VokTrendPatternSheet;
class VokUserRemind;
class VokUserinfoStat;

// The main window's pages: each made on first need and kept, adopted into
// the page area (hidden, its closing reported to the window), shown over
// the whole page area, and the roads between them: learning, the lists,
// exams, the estimate, auto-play, the account and web pages and the
// settings. The window owns one and forwards the slots its pages, panels
// and menus are connected to; the pages' signals reach the window's slots,
// so a page always talks to the window. Texts keep the window's
// translation context.
class VokPageNavigator : public QObject
{
    Q_OBJECT
    // The window reads the pages it asks (closing, the account boxes).
    friend class MainWindow;
    friend class MainWindowAccount;

public:
    explicit VokPageNavigator(MainWindow& window);

    void createSettingSheet();
    void showSheet(VokSheet* sheet);
    void onSheetClosed(VokSheet* sheet);
    void onLog();
    DictSheet* dictSheet();
    VokPackDetailSheet* packDetailSheet();
    void onOpenDict();
    void ensureExamPages();
    ExamOptionSheet* examOptionSheet();
    ExamSheet* examSheet();
    void onExam();
    void onStartExam(const QString& bookId, int kbiid, int range, int count, int questionType);
    void onShowExam(bool found);
    void onShowExamHistory(const QString& bookId);
    HistorySheet* historySheet();
    SettingSheet* settingSheet();
    void onOpenSettings();
    LearnSettingSheet* learnSettingSheet();
    void onLearnSetting();
    void adoptSheet(VokSheet* sheet);
    void showAccountSheet(VokSheet* sheet);
    LoginSheet* loginSheet();
    // Whether the login page is up, under a page opened from it or not;
    // asking makes no page.
    bool isLoginPageUp() const;
    RegisterSheet* registerSheet();
    AskForRecoverPasswordSheet* askForRecoverPasswordSheet();
    RecoverPasswordSheet* recoverPasswordSheet();
    ChangePasswordSheet* changePasswordSheet();
    HtmlViewSheet* htmlViewSheet();
    VokHelpSheet* helpSheet();
    ProductInfoSheet* productInfoSheet();
    VokLicenseSheet* licenseSheet();
    void onRegister();
    void onRegSucceed(const QString& account);
    void onAskForRecoverPassword();
    void onRecoverPassword(const QString& account);
    void onChangePassword();
    void onChangePasswordSucceed(const QString& password);
    void onLoadUrl(const QString& url, const QString& title);
    void onLoadHtmlFile(const QString& file, const QString& title);
    void onHelp();
    void on_helptopics();
    void on_aboutPage();
    void onProductInfo();
    void onViewLicense();
    void downloadPackAsked(TovMessageBox* box);
    void setHomePanels(VokUserRemind* taskPanel, VokUserinfoStat* infoPanel);
    int statKbaseId() const;
    void adoptFullSheet(VokSheet* sheet);
    bool checkBookPack(const QString& bookId, int checkVoice);
    LearnSheet* learnSheet();
    void connectStudyOptions();
    KrecordSheet* krecordSheet();
    DetailKrecordSheet* detailKrecordSheet();
    BookAppSheet* bookAppSheet();
    VokTrendPatternSheet* trendSheet();
    VokBookListSheet* mainBookListSheet() const;
    VokBookListSheet* createBookListSheet(const QString& bookId, int mode);
    void onLearn();
    void onStudyOption();
    void onRemindLearn(int mode, int count, const QString& bookId, int kbiid);
    void onLearnAppBook(const QString& bookId, int count);
    void onLearnRank(const QString& bookId, int kbiid, int rank, int count);
    std::vector<int> reviewKbaseOrder() const;
    void onReviewKbase(int kbiid);
    void onShowKrecord(const QString& bookId);
    void onShowStatBar(const QString& bookId);
    void onShowKrecord(const QString& bookId, int kbiid, int rank, int count);
    void onEnterDetailSheet(const QString& bookId, int kbiid, int rank, const QModelIndex& index);
    void onEnterDetailSheet(const QString& bookId, int krecordId);
    void onChangeBook();
    void onShowChildBook(const QString& bookId);
    void onEnterAppShortCut(const QVector<QString>& ids, const QString& name);
    void onEnterSubApp(const QModelIndex& index);
    void onBookNotExist(const QString& bookId);
    void onReadBook(const QString& bookId);
    void onEnterPack(int packId);
    void doShowTrendDialog();
    void onMoreSoftware();
    void onDoProductUpdate();
    void ensureEvaluatePages();
    EvaluateOptionSheet* evaluateOptionSheet();
    EvaluateSheet* evaluateSheet();
    void onEvaluate();
    void onEvaluateStart();
    void onShowEvaluateHistory(int kbiid);
    PlaySheet* playSheet();
    void onPlayOption();
    void onPlay(const QString& bookId, int kbiid, int level, int count);
    void onPlay(int index);
    void onStudyPlay(int index);
    // Play of the item list page: its items in the order the list shows
    // them, the ids it read so far first; the rest of the list (past
    // idsEnd, unless that is done) is read behind them.
    void onPlayList(const QString& bookId, int kbiid, int level, int count, const QVector<int>& ids,
                    const VokListCursor& idsEnd = VokListCursor::ended());

private:
    void play(const QString& bookId, int kbiid, int level, int count, const QVector<int>& ids,
              const VokListCursor& idsEnd);
    MainWindow& m_window;
    QPointer<LearnSheet> m_learnSheet;
    QPointer<DictSheet> m_dictSheet;
    QPointer<VokPackDetailSheet> m_packDetailSheet;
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
    QPointer<KrecordSheet> m_krecordSheet;
    QPointer<DetailKrecordSheet> m_detailKrecordSheet;
    QPointer<BookAppSheet> m_bookAppSheet;
    QPointer<VokBookListSheet> m_bookListSheet;
    QPointer<VokTrendPatternSheet> m_trendSheet;
    QPointer<EvaluateOptionSheet> m_evaluateOptionSheet;
    QPointer<EvaluateSheet> m_evaluateSheet;
    QPointer<PlaySheet> m_playSheet;
    SettingSheet* m_settingSheet = nullptr;
    QPointer<LearnSettingSheet> m_learnSettingSheet;
    QPointer<VokUserRemind> m_taskPanel;
    QPointer<VokUserinfoStat> m_infoPanel;
    bool m_studyOptionsConnected = false;
    bool m_selectBookForLearn = false;
};
