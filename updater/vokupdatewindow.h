#pragma once

#include <functional>
#include <memory>

// The base's inline dialogFrame() returns a QPointer<QFrame>: it needs the
// complete type.
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "tovmainwindow.h"
#include "vokinstallerrun.h"
#include "vokupdatedownload.h"

class OlsLibrary;
class QPushButton;
class QUrl;
class TovMessageBox;
class VokUpdateQuery;
struct VokUpdateInfo;

namespace Ui {
class UpdateWindowClass;
}

namespace Vok {
class CWinTaskbarShowProAction;
}

// The one window of the updater program: asks the online service whether a
// version newer than the running one exists, downloads its package with the
// package's digest, and once the two match lets the user start the
// installer, save a copy of the package, or keep it for the next time.
// Every other outcome is one message, after which the program ends.
class VokUpdateWindow : public TovMainWindow
{
    Q_OBJECT
    Q_PROPERTY(QString UpDateWindowSize READ upDateWindowSize WRITE setUpDateWindowSize)
public:
    // Asks where to save a copy of the package; empty when the user cancelled.
    using SaveFileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start)>;

    static constexpr int WindowWidth = 600;
    static constexpr int WindowHeight = 400;

    explicit VokUpdateWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VokUpdateWindow() override;

    void setUpdateParams(const QString& appKey, const QString& appVersion, const QString& displayName,
                         const QString& language, const QString& updateUrl);
    // Starts the check off the GUI thread. The window shows once a newer
    // version is being downloaded; any other answer is one message, and then
    // quitRequested().
    void checkUpdate();
    // The downloaded package against the digest kept beside it.
    bool verifyMd5() const;

    static QString importanceText(int code);
    // Hours, minutes and seconds as "hh:mm:ss"; nothing for 0 seconds.
    static QString formatDuration(int seconds);
    void setButtonStyle(QPushButton* button, bool primary);

    QString upDateWindowSize() const;
    void setUpDateWindowSize(const QString& text);
    QString localPackagePath() const { return m_localPackagePath; }

    static void setSaveFileChooser(SaveFileChooser chooser);
    // How long the check waits for the online service.
    static void setRequestTimeout(int timeoutMs);

signals:
    // The wizard is done; the program ends.
    void quitRequested();

public slots:
    virtual void retranslateUi();
    // A second start of the updater for the same application: the window is
    // already brought to the front by the application object.
    void onMessageReceived(const QString& message) override;

    void on_pushButton_8_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_6_clicked();
    void on_pushButton_7_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_clicked();
    void on_pushButton_update_clicked();
    void on_pushButton_cancel_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The form's buttons to their slots; the form is not searched for slots
    // by name, which took the window's own on_... slots for buttons.
    void joinButtons();
    void onCheckFinished(int result, const VokUpdateInfo& info);
    void onDownloadProgress(qint64 received, qint64 total);
    void onDownloadFinished(VokUpdateDownload::Outcome outcome);
    void onClockTick();
    void onInfoLinkClicked(const QUrl& url);
    void showFinishedPage();
    void install();
    void startInstaller();
    void onInstallerFinished(VokInstallerRun::Outcome outcome);
    void saveCopy(const QString& target);
    void cancelAndQuit();
    void askToQuit(const std::function<void()>& onYes);
    TovMessageBox* inform(const QString& text);
    void informAndQuit(const QString& text);
    void quit();
    void writeUpdateSettings(const QString& version, const QString& path);
    QString pageTitleText() const;

    QString m_appKey;
    QString m_appVersion;
    QString m_displayName;
    QString m_updateUrl;
    QString m_language;
    QString m_downloadUrl;
    std::shared_ptr<OlsLibrary> m_ols;
    VokUpdateQuery* m_query = nullptr;
    QString m_localPackagePath;
    VokUpdateDownload* m_download = nullptr;
    int m_elapsed = 0;
    int m_remaining = -1;
    QTimer m_clock;
    QString m_versionText;
    QString m_extraText;
    QString m_importance;
    int m_windowWidth = -1;
    int m_windowHeight = -1;
    bool m_busy = false;
    QPointer<TovMessageBox> m_quitQuestion;
    std::unique_ptr<Ui::UpdateWindowClass> ui;
    Vok::CWinTaskbarShowProAction* m_taskbar = nullptr;
};
