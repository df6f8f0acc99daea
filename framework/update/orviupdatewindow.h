#pragma once

#include <functional>
#include <memory>

// The base's inline dialogFrame() returns a QPointer<QFrame>: it needs the
// complete type.
#include <QFrame>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include "tovmainwindow.h"

class OlsLibrary;
class QPushButton;
class QTimer;
class VokLinkDelegatingPage;
class VokUpdateQuery;
class VokWebView;
class orvicheckupdate;
struct VokUpdateInfo;

namespace Ui {
class orviUpdateWindowClass;
}

// The update window: asks the online service whether a newer version exists,
// shows it with its importance and description (or says that the running
// version is the latest), offers a package that the updater downloaded
// earlier, and hands the update over to the separate updater program. It
// never downloads anything itself.
class orviUpdateWindow : public TovMainWindow
{
    Q_OBJECT
    Q_PROPERTY(QString UpDateWindowSize READ upDateWindowSize WRITE setUpDateWindowSize)
public:
    // Opens an address outside the program (the desktop's browser).
    using UrlOpener = std::function<bool(const QUrl& url)>;

    explicit orviUpdateWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~orviUpdateWindow() override;

    void setUpdateParams(const QString& appKey, const QString& appVersion, const QString& appName,
                         const QString& updateUrl);
    void checkForUpdates(bool popMessage);
    void setButtonStyle(QPushButton* button, bool yes);
    static QString importanceText(int level);
    void updateWebViews();

    static bool isUpdaterRunning();
    static QString updaterProgramPath();
    // Gives up the updater's single-instance name, so that the updater we
    // start (or a later check) can take it.
    static void destroyUpdaterPeer();

    // Where links and the product page go; the desktop's browser by default.
    static void setUrlOpener(UrlOpener opener);
    // How long a check waits for the online service before it counts as a
    // failure to reach it.
    static void setRequestTimeout(int timeoutMs);
    static int requestTimeout();

    QString upDateWindowSize() const;
    void setUpDateWindowSize(const QString& text);

signals:
    // A check has run to its end, whatever it showed.
    void checkEnded();

public slots:
    void on_linkClicked(const QUrl& url);
    void on_ADLinkClicked(const QUrl& url);
    void onCheckupdateDlgClose();
    void on_pushButton_6_clicked();
    void on_pushButton_7_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_update_clicked();
    void on_pushButton_cancel_clicked();
    void checkUpate222(bool popMessage);
    void checkUpate222();
    void onMsgClicked(int button);
    virtual void refreshTexts();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void resetForCheck();
    void onReply(int result, const VokUpdateInfo& info);
    void showUpdate(const VokUpdateInfo& info, bool popMessage);
    void showNoUpdate(const VokUpdateInfo& info, bool popMessage);
    void arrangeForUpdate(bool update);
    // The Close of "already the latest", drawn as its main answer; null
    // while the window offers something to start.
    QPushButton* closingAnswer() const;
    // Return or Enter: the focused button, or else the closing answer.
    void answerByKey();
    // popMessage: the user asked for the check and gets the focus on Install.
    void offerLocalPackage(bool popMessage);
    // A package that does not match its digest: removed, no longer named
    // in the settings, and the user told.
    void refusePackage(const QString& path);
    void applySize(const QSize& size);
    // The description's (or the advertisement's) view, made on first use:
    // the web engine loads only when a window shows a page. Null without
    // an engine.
    VokWebView* descriptionView(bool advertisement);
    // activate: the user asked for the check, and the answer comes in front
    // with the keyboard.
    void showAndTitle(bool activate);
    void startUpdater();
    void hideWindow();
    void endCheck();
    static void openUrl(const QUrl& url);

    QString appKey;
    QString appVersion;
    QString appName;
    QString updateUrl;
    std::unique_ptr<OlsLibrary> olsLibrary;
    QString localPackagePath;
    QString versionText;
    QString descriptionHtml;
    QString importanceLevel;
    QPointer<orvicheckupdate> checkDialog;
    VokLinkDelegatingPage* m_webPolicy = nullptr;
    VokLinkDelegatingPage* m_adPolicy = nullptr;
    VokWebView* m_webView = nullptr;
    VokWebView* m_adView = nullptr;
    QTimer* checkTimer = nullptr;
    QSize windowSize;
    std::unique_ptr<Ui::orviUpdateWindowClass> ui;

    // A text for the second web view; nothing fills it, so the view stays hidden.
    QString m_adHtml;
    VokUpdateQuery* m_query = nullptr;
    bool m_pendingPopMessage = false;
    bool m_pendingDialogWasVisible = false;
    // The package's digest is being checked before it starts.
    bool m_verifying = false;
};
