/*
 * Runs an update wizard window: it asks a server for a newer version, downloads the package, then
 * installs it or saves a copy. setUpdateParams() has to come before checkUpdate(), whose answer
 * reaches onCheckFinished(); a newer version starts the download at once and shows the window,
 * while other answers end in a message and quitRequested(). The download reports to
 * onDownloadProgress() and onDownloadFinished(), and a verified package opens the page that leads
 * to install(). Checking, installing and copying the package report back by signal, and m_busy
 * lets one of them run at a time.
 */
#include "vokupdatewindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLayout>
#include <QSaveFile>
#include <QtConcurrent>

#include "olslibrary.h"
#include "tovmessagebox.h"
#include "tovtaskbarshowproaction.h"
#include "tovwidgetframe.h"
#include "tovwidgethelper.h"
#include "vokinstallerrun.h"
#include "ui_vokupdatewindow.h"
#include "vokapplication.h"
#include "vokpref.h"
#include "vokupdateinfo.h"
#include "vokupdatequery.h"
#include "vokutils.h"
#include "vokversionnumber.h"
#include "vokwidgetutils.h"

namespace {

// onClockTick() counts ticks as seconds, so another interval here would make the elapsed time and
// the estimate built on it wrong.
constexpr int ClockIntervalMs = 1000;
// The full value of the taskbar entry as well as of the progress bar, so both take plain
// percentages.
constexpr int PercentTotal = 100;

// Shared by all windows of the process and read when a check starts; the package download does not
// use it.
int g_requestTimeoutMs = 30000;
// While this is empty, on_pushButton_2_clicked() falls back to askSaveFile().
VokUpdateWindow::SaveFileChooser g_saveFileChooser;

// Returns an empty string when the user dismisses the dialog, which the caller takes as "do not
// save".
QString askSaveFile(QWidget* parent, const QString& caption, const QString& start)
{
    return QFileDialog::getSaveFileName(parent, caption, start);
}

// Copies the package through a temporary file, so a target that existed
// stays whole when the copy fails.
bool copyPackage(const QString& from, const QString& to)
{
    // This runs on a worker thread, so it works on its arguments alone and touches no widget or
    // member. Each early return destroys the QSaveFile without a commit, which discards what was
    // written so far.
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer;
    // The copy goes in blocks of 65536 bytes, so memory use does not grow with the package. read()
    // returns an empty array at the end of the file and also on an error.
    while (!(buffer = source.read(1 << 16)).isEmpty()) {
        if (target.write(buffer) != buffer.size())
            return false;
    }
    // atEnd() tells a finished copy from a read that failed midway; only after a finished one does
    // commit() put the temporary file in the target's place.
    return source.atEnd() && target.commit();
}

} // namespace

VokUpdateWindow::VokUpdateWindow(QWidget* parent, Qt::WindowFlags flags)
    : TovMainWindow(parent, flags)
    , m_query(new VokUpdateQuery(this))
    , m_download(new VokUpdateDownload(this))
    , ui(std::make_unique<Ui::UpdateWindowClass>())
{
    ui->setupUi(this);
    ui->widget_web->setContextMenuPolicy(Qt::NoContextMenu);
    setObjectName(QStringLiteral("tovfc_updatewindow"));
    if (TovWidgetFrame* frame = helper()->frame())
        frame->setObjectName(QStringLiteral("tovfc_updatewindow_frame"));
    setWindowFixedSize(WindowWidth, WindowHeight);
    helper()->setGeometryParts(true, false, false);
    helper()->restoreGeometry(true, true, true);
    centralWidget()->layout()->setContentsMargins(0, 0, 0, 0);

    connect(m_query, &VokUpdateQuery::finished, this, &VokUpdateWindow::onCheckFinished);
    connect(m_download, &VokUpdateDownload::progress, this, &VokUpdateWindow::onDownloadProgress);
    connect(m_download, &VokUpdateDownload::finished, this, &VokUpdateWindow::onDownloadFinished);
    m_clock.setInterval(ClockIntervalMs);
    connect(&m_clock, &QTimer::timeout, this, &VokUpdateWindow::onClockTick);
    connect(ui->widget_web, &QTextBrowser::anchorClicked, this, &VokUpdateWindow::onInfoLinkClicked);
    joinButtons();

    const VokPref* pref = Vok::settings();
    // m_appKey is still empty during construction, so the key comes from the settings. A key of
    // "abc" gives "abc.desktop"; without settings or with an empty key it is "vok.desktop".
    const QString desktopId = (pref && !pref->appKey().isEmpty() ? pref->appKey() : QStringLiteral("vok"))
                              + QStringLiteral(".desktop");
    m_taskbar = new Vok::CWinTaskbarShowProAction(desktopId, PercentTotal, QDBusConnection::sessionBus(), this);
    m_taskbar->InitTaskbarListInterface();
    // Fills in the texts for the first time, with the display name still empty; setUpdateParams()
    // runs it again once the name is known.
    retranslateUi();
}

VokUpdateWindow::~VokUpdateWindow()
{
    // A download still under way leaves nothing behind.
    m_download->cancel();
}

// The chooser applies to every window of the process, and an empty function brings the standard
// dialog back.
void VokUpdateWindow::setSaveFileChooser(SaveFileChooser chooser)
{
    g_saveFileChooser = std::move(chooser);
}

// Takes effect at the next checkUpdate(); a check already started keeps the limit it was given.
void VokUpdateWindow::setRequestTimeout(int timeoutMs)
{
    g_requestTimeoutMs = timeoutMs;
}

// Only stores the values: checkUpdate() reads the address, key, version and language when it
// starts, so later changes do not reach a check under way. The texts are rebuilt because the title
// contains the display name.
void VokUpdateWindow::setUpdateParams(const QString& appKey, const QString& appVersion, const QString& displayName,
                                      const QString& language, const QString& updateUrl)
{
    m_appKey = appKey;
    m_appVersion = appVersion;
    m_displayName = displayName;
    m_language = language;
    m_updateUrl = updateUrl;
    retranslateUi();
}

QString VokUpdateWindow::upDateWindowSize() const
{
    // Gives the form that setUpDateWindowSize() reads back, for example "800,600" for a width of
    // 800 and a height of 600.
    return QStringLiteral("%1,%2").arg(m_windowWidth).arg(m_windowHeight);
}

void VokUpdateWindow::setUpDateWindowSize(const QString& text)
{
    if (text == upDateWindowSize())
        return;
    // The text must split into exactly two parts: "800,600" is taken, while "800" and "800,600,1"
    // leave the size as it was.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return;
    m_windowWidth = parts.at(0).toInt();
    m_windowHeight = parts.at(1).toInt();
    setWindowFixedSize(m_windowWidth, m_windowHeight);
}

// The code is the number the server sent as text. Text that is not a number becomes 0 through
// toInt() and so ends in the default branch, which leaves the importance blank.
QString VokUpdateWindow::importanceText(int code)
{
    switch (code) {
    case 1:
        return tr("High");
    case 2:
        return tr("Medium");
    case 3:
        return tr("Low");
    default:
        return QString();
    }
}

QString VokUpdateWindow::formatDuration(int seconds)
{
    // An unknown remaining time is passed as -1 and shows as nothing rather than as a wrong time.
    if (seconds <= 0)
        return QString();
    // For 3725 seconds this gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05".
    // The hours are not wrapped: 360000 seconds show as "100:00:00".
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void VokUpdateWindow::setButtonStyle(QPushButton* button, bool primary)
{
    // The skin styles the buttons by these names.
    button->setObjectName(primary ? QStringLiteral("dialog_yes") : QStringLiteral("dialog_no"));
    // Qt does not restyle a widget when just its object name changes, so the new name needs this
    // to show.
    Vok::repolish(button);
}

QString VokUpdateWindow::pageTitleText() const
{
    return tr("Find new version,update or not?");
}

// Rebuilds the texts from the stored members and the current page, so it can run at any time and
// repeatedly: at construction, after new parameters, on a language change and when the finished
// page opens.
void VokUpdateWindow::retranslateUi()
{
    // The table holds the untranslated source texts. QT_TRANSLATE_NOOP only marks them for the
    // translation tools; the lookup happens in the loop below, so each run uses the language
    // installed at that moment.
    const struct
    {
        QPushButton* button;
        const char* text;
        const char* toolTip;
        bool primary;
    } buttons[] = {
        {ui->pushButton_cancel, QT_TRANSLATE_NOOP("UpdateWindowClass", "Remind Me Later"), nullptr, false},
        {ui->pushButton_update, QT_TRANSLATE_NOOP("UpdateWindowClass", "Update Now"), nullptr, true},
        {ui->pushButton, QT_TRANSLATE_NOOP("UpdateWindowClass", "Cancel"), nullptr, false},
        {ui->pushButton_2, QT_TRANSLATE_NOOP("UpdateWindowClass", "Save As..."),
         QT_TRANSLATE_NOOP("UpdateWindowClass", "Save Updates..."), false},
        {ui->pushButton_4, QT_TRANSLATE_NOOP("UpdateWindowClass", "Install"), nullptr, true},
        {ui->pushButton_3, QT_TRANSLATE_NOOP("UpdateWindowClass", "Cancel"), nullptr, false},
        {ui->pushButton_7, QT_TRANSLATE_NOOP("UpdateWindowClass", "Re-download"), nullptr, false},
        {ui->pushButton_6, QT_TRANSLATE_NOOP("UpdateWindowClass", "Install"), nullptr, true},
        {ui->pushButton_5, QT_TRANSLATE_NOOP("UpdateWindowClass", "Cancel"), nullptr, false},
        {ui->pushButton_8, QT_TRANSLATE_NOOP("UpdateWindowClass", "Close"), nullptr, false},
    };
    for (const auto& entry : buttons) {
        const QString text = QCoreApplication::translate("UpdateWindowClass", entry.text);
        entry.button->setText(text);
        // A button without a tool tip of its own repeats its label there.
        entry.button->setToolTip(entry.toolTip ? QCoreApplication::translate("UpdateWindowClass", entry.toolTip)
                                               : text);
        setButtonStyle(entry.button, entry.primary);
    }
    ui->label_5->setText(QCoreApplication::translate("UpdateWindowClass", "Update Finished"));
    ui->label->setText(
        QCoreApplication::translate("UpdateWindowClass", "The current version you are using is the latest one."));

    const QString importance = importanceText(m_importance.toInt());
    // The labels shared between steps depend on the page that is showing, so a caller that
    // switches pages has to do so before calling this method.
    QWidget* page = ui->verticalStackedWidget->currentWidget();
    if (page == ui->verticalStackedWidgetPage1 || page == ui->install_local) {
        // Until a check has brought a version, the labels keep what checkUpdate() wrote, such as
        // the "Checking for updates..." line.
        if (!m_versionText.isEmpty()) {
            ui->label_name->setText(pageTitleText());
            ui->label_version->setText(tr("Version") + QStringLiteral(":") + m_versionText);
            ui->label_importance->setText(tr("Importance:") + importance);
        }
    } else if (page == ui->downloading) {
        ui->download_status->setText(
            QCoreApplication::translate("UpdateWindowClass", "Downloading updates, please wait..."));
    } else if (page == ui->install) {
        ui->download_status->setText(QCoreApplication::translate("UpdateWindowClass", "Update Finished"));
        ui->textBrowser->setPlainText(
            QCoreApplication::translate("VokUpdateWindow22",
                                        "Update installation needs to close %1. Click \"Cancel\" to install next time.")
                .arg(m_displayName));
    }
    // Filled whichever page is showing, so it is up to date when its page opens.
    ui->textBrowser_2->setPlainText(
        tr("The latest update is already downloaded on your computer: Update Package: %1, Importance: %2.\n"
           "Please choose to directly install or re-download the update. Clicking \"Cancel\" button will exit "
           "the update wizard.")
            .arg(m_versionText, importance));
    helper()->setWindowTitle(m_displayName + QStringLiteral(" ") + tr("Update Wizard"));
    ui->label_4->setText(QCoreApplication::translate("UpdateWindowClass", "Download finished, install now or not?"));
}

void VokUpdateWindow::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed. The base class still gets it
    // afterwards.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    TovMainWindow::changeEvent(event);
}

// ---- the check ------------------------------------------------------------------

void VokUpdateWindow::checkUpdate()
{
    // A binding of the window's own, initialised with this start's service
    // address; the one of an earlier check goes first.
    m_ols.reset();
    m_ols = std::make_shared<OlsLibrary>(m_updateUrl.toUtf8().constData());

    ui->verticalStackedWidget->setCurrentWidget(ui->verticalStackedWidgetPage1);
    ui->pushButton_update->setFocus();
    ui->label_name->setText(tr("Checking for updates..."));
    ui->label_version->clear();
    ui->label_importance->clear();
    ui->widget_web->clear();
    // Stays disabled until onCheckFinished() has accepted a newer version, since there is no
    // download address before that.
    ui->pushButton_update->setEnabled(false);
    m_query->start(m_ols, m_appKey, m_appVersion, m_language, g_requestTimeoutMs);
}

void VokUpdateWindow::onCheckFinished(int result, const VokUpdateInfo& info)
{
    // Any result other than 0 means the check itself failed, so the fields of the answer are not
    // looked at.
    if (result != 0) {
        informAndQuit(tr("Unable to connect validation server.\nPlease check your network connection."));
        return;
    }
    // The answer is read by position: field 2 is the package address, 3 the extra text, 6 the
    // version and 7 the importance code.
    const QString versionText = QString::fromStdString(info.fields[6]);
    // Only a version newer than the running one is ever downloaded: an
    // answer that offers the same or an older one is no update.
    if (!info.hasUpdate() || !VokVersionNumber::newer(versionText, m_appVersion)) {
        qDebug() << "VokUpdateWindow: no newer version than" << m_appVersion << "offered:"
                 << QString::fromStdString(info.fields[1]) << versionText;
        informAndQuit(tr("The current version you are using is the latest one."));
        return;
    }
    ui->pushButton_update->setEnabled(true);
    m_downloadUrl = QString::fromStdString(info.fields[2]);
    m_versionText = versionText;
    m_extraText = QString::fromStdString(info.fields[3]);
    m_importance = QString::fromStdString(info.fields[7]);
    // The download begins without a click. The address and the version have to be stored before
    // this call, because it reads m_downloadUrl straight away.
    on_pushButton_update_clicked();
    // Only a shown window hosts the program's dialogs: the messages of a
    // check that found nothing stand on their own.
    if (VokApplication* app = VokApplication::instance())
        app->setMainWindow(this);
    showWindow(true);
}

// ---- the download -----------------------------------------------------------

void VokUpdateWindow::joinButtons()
{
    // The buttons are connected by pointer, which does not depend on their object names;
    // setButtonStyle() replaces those with two names that several buttons share.
    const QList<QPair<QPushButton*, void (VokUpdateWindow::*)()>> buttons{
        {ui->pushButton, &VokUpdateWindow::on_pushButton_clicked},
        {ui->pushButton_2, &VokUpdateWindow::on_pushButton_2_clicked},
        {ui->pushButton_3, &VokUpdateWindow::on_pushButton_3_clicked},
        {ui->pushButton_4, &VokUpdateWindow::on_pushButton_4_clicked},
        {ui->pushButton_5, &VokUpdateWindow::on_pushButton_5_clicked},
        {ui->pushButton_6, &VokUpdateWindow::on_pushButton_6_clicked},
        {ui->pushButton_7, &VokUpdateWindow::on_pushButton_7_clicked},
        {ui->pushButton_8, &VokUpdateWindow::on_pushButton_8_clicked},
        {ui->pushButton_update, &VokUpdateWindow::on_pushButton_update_clicked},
        {ui->pushButton_cancel, &VokUpdateWindow::on_pushButton_cancel_clicked},
    };
    for (const auto& button : buttons)
        connect(button.first, &QPushButton::clicked, this, button.second);
}

void VokUpdateWindow::on_pushButton_update_clicked()
{
    // Puts the page back to its starting state before each download, so nothing of an earlier
    // attempt stays visible when it runs again through on_pushButton_7_clicked().
    ui->verticalStackedWidget->setCurrentWidget(ui->downloading);
    ui->download_status->setText(
        QCoreApplication::translate("UpdateWindowClass", "Downloading updates, please wait..."));
    ui->progressBar->setValue(0);
    ui->label_6->setText(QStringLiteral("0%"));
    m_taskbar->reset();
    m_elapsed = 0;
    m_remaining = 0;
    // Called by hand to redraw both time labels. It raises m_elapsed from 0 to 1, which is why the
    // count is set back to 0 once the download has started.
    onClockTick();
    ui->pushButton->setFocus();

    // The settings name no package while none is verified.
    writeUpdateSettings(QString(), QString());
    // Stopped before the start is tried, so that after a refused address or folder no time runs on
    // beside the failure message.
    m_clock.stop();
    if (!m_download->start(QUrl(m_downloadUrl), Vok::userAppDataDir(m_appKey))) {
        ui->download_status->setText(tr("Download failed!"));
        return;
    }
    // The path is valid only after a successful start(). From here on the install, save and
    // settings steps all work with this copy of it.
    m_localPackagePath = m_download->packagePath();
    m_elapsed = 0;
    // The remaining time is unknown until the first progress report replaces this value.
    m_remaining = -1;
    m_clock.start();
}

void VokUpdateWindow::on_pushButton_7_clicked()
{
    on_pushButton_update_clicked();
}

void VokUpdateWindow::onDownloadProgress(qint64 received, qint64 total)
{
    // The estimate rests on the seconds counted by onClockTick(). The new remaining time is only
    // stored here; its label changes with the next tick.
    const VokUpdateDownload::Progress progress = VokUpdateDownload::progressFor(received, total, m_elapsed);
    m_remaining = progress.remaining;
    ui->progressBar->setValue(progress.percent);
    m_taskbar->setProgress(quint64(progress.percent));
    ui->label_6->setText(QString::number(progress.percent) + QStringLiteral("%"));
}

void VokUpdateWindow::onClockTick()
{
    ++m_elapsed;
    ui->label_2->setText(tr("Elapsed Time: %1").arg(formatDuration(m_elapsed)));
    ui->label_3->setText(QStringLiteral("%1: %2").arg(tr("Remaining Time"), formatDuration(m_remaining)));
}

// The download resumes dropped transfers by itself, so a failure that arrives here is final for
// this run: each one shows its message and then ends the wizard.
void VokUpdateWindow::onDownloadFinished(VokUpdateDownload::Outcome outcome)
{
    m_clock.stop();
    // There is no default branch, so a compiler with switch warnings enabled points out an outcome
    // added to the enum later.
    switch (outcome) {
    case VokUpdateDownload::Outcome::Verified:
        showFinishedPage();
        return;
    case VokUpdateDownload::Outcome::Incomplete:
        informAndQuit(tr("Update failed."));
        return;
    case VokUpdateDownload::Outcome::BadPackage:
        informAndQuit(tr("Download error!"));
        return;
    case VokUpdateDownload::Outcome::TransferError:
        informAndQuit(tr("Unable to connect validation server.\nPlease check your network connection."));
        return;
    case VokUpdateDownload::Outcome::CannotWrite:
        informAndQuit(tr("Download failed!"));
        return;
    }
}

void VokUpdateWindow::showFinishedPage()
{
    ui->download_status->setText(QCoreApplication::translate("UpdateWindowClass", "Update Finished"));
    ui->progressBar->setValue(PercentTotal);
    ui->label_6->setText(QStringLiteral("100%"));
    m_taskbar->setProgress(PercentTotal);
    // The page has to change before retranslateUi() runs, because that method writes the status
    // and the closing notice only for the page that is showing.
    ui->verticalStackedWidget->setCurrentWidget(ui->install);
    retranslateUi();
    ui->pushButton_4->setFocus();
    // Reached only after the Verified outcome, which keeps the rule that the settings name no
    // unverified package.
    writeUpdateSettings(m_versionText, m_localPackagePath);
}

// Version and path belong together and are written as a pair; two empty strings mean that no
// package is on offer. Without settings nothing is recorded.
void VokUpdateWindow::writeUpdateSettings(const QString& version, const QString& path)
{
    VokPref* pref = Vok::settings();
    if (!pref)
        return;
    pref->setValue(QStringLiteral("update_version"), version, false);
    pref->setValue(QStringLiteral("update_localpath"), path, true);
}

// ---- install and save ---------------------------------------------------------

bool VokUpdateWindow::verifyMd5() const
{
    return VokUpdateDownload::verify(m_localPackagePath, m_localPackagePath + QStringLiteral(".md5"));
}

void VokUpdateWindow::on_pushButton_4_clicked()
{
    install();
}

void VokUpdateWindow::on_pushButton_6_clicked()
{
    install();
}

void VokUpdateWindow::install()
{
    // m_busy is shared with saveCopy() and the installer run, so a second click cannot start
    // another job on the same package file.
    if (m_busy)
        return;
    // The package is checked once more right before it runs: the file may
    // have changed on disk since the download.
    m_busy = true;
    auto* watcher = new QFutureWatcher<bool>(this);
    // Connected before setFuture(), so that even a check that ends at once is noticed. The lambda
    // runs on the window's thread and may use widgets and members.
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_busy = false;
        // startInstaller() sets m_busy again within the same event, so no click can slip in
        // between the check and the installer.
        if (watcher->result()) {
            startInstaller();
            return;
        }
        // Package, digest and settings entry go together; a leftover entry would name a file that
        // is gone.
        QFile::remove(m_localPackagePath);
        QFile::remove(m_localPackagePath + QStringLiteral(".md5"));
        writeUpdateSettings(QString(), QString());
        informAndQuit(tr("Download error!"));
    });
    // The check runs on a worker thread to keep the window responsive. It gets its own copies of
    // the two paths, so it does not read the window's members.
    watcher->setFuture(QtConcurrent::run(&VokUpdateDownload::verify, m_localPackagePath,
                                         m_localPackagePath + QStringLiteral(".md5")));
}

// Does no check of its own and is meant to follow the one in install(). The owner's execute
// permission is added to the existing permissions, which otherwise stay as they are.
void VokUpdateWindow::startInstaller()
{
    // The package is an installer that runs by itself; the program it
    // replaces closes first, as the page says.
    QFile::setPermissions(m_localPackagePath, QFile::permissions(m_localPackagePath) | QFileDevice::ExeOwner);
    // Held until the run reports back, so neither another install nor a copy starts while the
    // installer is working.
    m_busy = true;
    auto* run = new VokInstallerRun(m_appKey, m_localPackagePath, this);
    connect(run, &VokInstallerRun::finished, this, [this, run](VokInstallerRun::Outcome outcome) {
        // The run object is still emitting its signal here, so it must not be deleted directly.
        run->deleteLater();
        m_busy = false;
        onInstallerFinished(outcome);
    });
    run->start();
}

// ProgramStillRunning and CannotStart leave the window, the package and its settings entry in
// place, so the user can click "Install" again. Installed and Failed both lead to quit() once the
// message is answered.
void VokUpdateWindow::onInstallerFinished(VokInstallerRun::Outcome outcome)
{
    switch (outcome) {
    case VokInstallerRun::Outcome::Installed:
        // The package has done its work: nothing offers it again.
        writeUpdateSettings(QString(), QString());
        connect(inform(tr("%1 %2 is installed.").arg(m_displayName, m_versionText)), &TovMessageBox::clicked, this,
                &VokUpdateWindow::quit);
        return;
    case VokInstallerRun::Outcome::ProgramStillRunning:
        inform(tr("%1 is still running. Close it, then click \"Install\" again.").arg(m_displayName));
        return;
    case VokInstallerRun::Outcome::CannotStart:
        inform(tr("Unable to start the installation package."));
        return;
    case VokInstallerRun::Outcome::Failed:
        informAndQuit(tr("Update failed."));
        return;
    }
}

void VokUpdateWindow::on_pushButton_2_clicked()
{
    VokPref* pref = Vok::settings();
    // The stored value is the full path chosen last time, file name included. The first time, the
    // package's own name in the documents folder is suggested.
    QString start = pref ? pref->value(QStringLiteral("update_lastvalue")).toString() : QString();
    if (start.isEmpty())
        start = Vok::documentsDir() + QStringLiteral("/") + QFileInfo(m_localPackagePath).fileName();
    const SaveFileChooser chooser = g_saveFileChooser ? g_saveFileChooser : SaveFileChooser(&askSaveFile);
    const QString target = chooser(this, tr("Save File..."), start);
    if (target.isEmpty())
        return;
    // Remembered before the copy runs, so the choice is kept even if copying fails.
    if (pref)
        pref->setValue(QStringLiteral("update_lastvalue"), target, true);
    saveCopy(target);
}

void VokUpdateWindow::saveCopy(const QString& target)
{
    if (m_busy)
        return;
    m_busy = true;
    // Disabled while the copy runs and enabled again in the lambda below, whether or not it
    // succeeded.
    ui->pushButton_2->setEnabled(false);
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_busy = false;
        ui->pushButton_2->setEnabled(true);
        if (!watcher->result())
            inform(tr("Failed to save the installation files."));
    });
    // Only the package is copied; its ".md5" file stays behind.
    watcher->setFuture(QtConcurrent::run(&copyPackage, m_localPackagePath, target));
}

// ---- leaving ------------------------------------------------------------------

void VokUpdateWindow::on_pushButton_clicked()
{
    askToQuit([this] { cancelAndQuit(); });
}

// Unlike on_pushButton_clicked(), this leaves the download object alone and only quits, so a
// verified package and its settings entry remain.
void VokUpdateWindow::on_pushButton_3_clicked()
{
    askToQuit([this] { quit(); });
}

void VokUpdateWindow::on_pushButton_5_clicked()
{
    askToQuit([this] { quit(); });
}

void VokUpdateWindow::on_pushButton_cancel_clicked()
{
    quit();
}

void VokUpdateWindow::on_pushButton_8_clicked()
{
    quit();
}

void VokUpdateWindow::closeEvent(QCloseEvent* event)
{
    // The window stays until the user confirms; the question decides.
    event->ignore();
    // The question does not block: this returns before the user has answered, which is why the
    // event had to be refused first.
    askToQuit([this] { cancelAndQuit(); });
}

void VokUpdateWindow::cancelAndQuit()
{
    // A download under way is stopped and its partial files go; a verified
    // package stays for the next time.
    m_download->cancel();
    // A cancelled download emits no finished(), so onDownloadFinished() does not run and the clock
    // has to be stopped here.
    m_clock.stop();
    ui->progressBar->setValue(0);
    m_taskbar->reset();
    quit();
}

// Asks without waiting and runs onYes later, only if "Yes" is clicked; any other button leaves the
// wizard as it is.
void VokUpdateWindow::askToQuit(const std::function<void()>& onYes)
{
    // A repeated request, such as closing the window twice, brings the open question forward
    // instead of adding another.
    if (m_quitQuestion) {
        m_quitQuestion->raise();
        m_quitQuestion->activateWindow();
        return;
    }
    m_quitQuestion = TovMessageBox::question(tr("Are you sure to quit update wizard?"), m_displayName,
                                             QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    m_quitQuestion->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda holds its own copy of onYes, because the caller's function object is gone by the
    // time the user answers.
    connect(m_quitQuestion, &TovMessageBox::clicked, this, [onYes](int button) {
        if (button == QDialogButtonBox::Yes)
            onYes();
    });
}

// Returns while the message is still open, so the caller can connect to its click. The box deletes
// itself when closed, so the pointer must not be kept.
TovMessageBox* VokUpdateWindow::inform(const QString& text)
{
    TovMessageBox* box = TovMessageBox::information(text, m_displayName, false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void VokUpdateWindow::informAndQuit(const QString& text)
{
    // The message ends the wizard anyway, so an open question about quitting has no purpose any
    // more.
    if (m_quitQuestion)
        m_quitQuestion->close();
    // quit() follows the click on the message, not this call; code after informAndQuit() still
    // runs with the window alive.
    connect(inform(text), &TovMessageBox::clicked, this, &VokUpdateWindow::quit);
}

void VokUpdateWindow::quit()
{
    // A check that found nothing never showed the window, and in that case there is no position
    // worth storing.
    if (outerWidget()->isVisible())
        helper()->saveGeometry(true, false, false, true);
    // Only asks for the end; closing the window or the program is up to whatever is connected to
    // this signal.
    emit quitRequested();
}

void VokUpdateWindow::onMessageReceived(const QString& message)
{
    // Another start for the same application: its arguments are not used.
    qDebug() << "VokUpdateWindow: another start:" << message.split(QStringLiteral(":::"));
}

void VokUpdateWindow::onInfoLinkClicked(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
