#include "orviupdatewindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QBoxLayout>
#include <QGridLayout>
#include <QShortcut>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include "olslibrary.h"
#include "orvicheckupdate.h"
#include "qtlocalpeer.h"
#include "tovmessagebox.h"
#include "tovwidgetframe.h"
#include "tovwidgethelper.h"
#include "ui_orviupdatewindow.h"
#include "vokdebuglog.h"
#include "vokpref.h"
#include "voklinkdelegatingpage.h"
#include "vokwebengine.h"
#include "vokwebengineloader.h"
#include "vokwebview.h"
#include "vokupdateinfo.h"
#include "vokupdatepackage.h"
#include "vokupdatequery.h"
#include "vokutils.h"
#include "vokversionnumber.h"
#include "vokwidgetutils.h"

namespace {

constexpr int CheckDelayMs = 3000;
constexpr int UpdaterMessageTimeoutMs = 5000;
const QSize UpdateSize(440, 300);
const QSize LatestSize(410, 160);

orviUpdateWindow::UrlOpener g_urlOpener;
int g_requestTimeoutMs = 30000;
// The updater's single-instance peer: held from the first check until a
// hand-off lets the updater have the name.
QPointer<QtLocalPeer> g_updaterPeer;

// The record of the window's checks, emptied before every check.
VokUpdateInfo& checkRecord()
{
    static VokUpdateInfo record;
    return record;
}

QString setting(const QString& key)
{
    const VokPref* pref = Vok::settings();
    return pref ? pref->value(key).toString() : QString();
}

QString updaterPeerId()
{
    const VokPref* pref = Vok::settings();
    return (pref ? pref->iniAppKey() : QString()) + QStringLiteral("_update");
}

QString fromLibrary(const std::string& field)
{
    return QString::fromStdString(field);
}

} // namespace

orviUpdateWindow::orviUpdateWindow(QWidget* parent, Qt::WindowFlags flags)
    : TovMainWindow(parent, flags)
    , ui(std::make_unique<Ui::orviUpdateWindowClass>())
{
    ui->setupUi(this);
    ui->horizontalLayout->setContentsMargins(0, 0, 0, 0);
    setObjectName(QStringLiteral("vok_updatewindow"));
    if (TovWidgetFrame* frame = helper()->frame())
        frame->setObjectName(QStringLiteral("tovfc_updatewindow_frame"));
    helper()->setGeometryParts(true, true, false);
    helper()->restoreGeometry(true, true, true);

    connect(ui->pushButton_5, &QPushButton::clicked, this, &orviUpdateWindow::on_pushButton_5_clicked);
    connect(ui->pushButton_6, &QPushButton::clicked, this, &orviUpdateWindow::on_pushButton_6_clicked);
    connect(ui->pushButton_7, &QPushButton::clicked, this, &orviUpdateWindow::on_pushButton_7_clicked);
    connect(ui->pushButton_update, &QPushButton::clicked, this, &orviUpdateWindow::on_pushButton_update_clicked);
    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &orviUpdateWindow::on_pushButton_cancel_clicked);

    m_webPolicy = new VokLinkDelegatingPage(this);
    connect(m_webPolicy, &VokLinkDelegatingPage::linkClicked, this, &orviUpdateWindow::on_linkClicked);
    m_adPolicy = new VokLinkDelegatingPage(this);
    connect(m_adPolicy, &VokLinkDelegatingPage::linkClicked, this, &orviUpdateWindow::on_ADLinkClicked);

    checkTimer = new QTimer(this);
    // Named so that a check's wait for its dialog can be seen from outside.
    checkTimer->setObjectName(QStringLiteral("checkTimer"));
    connect(checkTimer, &QTimer::timeout, this, qOverload<>(&orviUpdateWindow::checkUpate222));

    m_query = new VokUpdateQuery(this);
    connect(m_query, &VokUpdateQuery::finished, this, &orviUpdateWindow::onReply);

    // Escape does what the title bar's close button does, wherever the focus
    // is: the answer "already the latest" hides the button that had it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, outerWidget(), &QWidget::close);
    // Return and Enter give the answer drawn as the main one, wherever the
    // focus is: the answer "already the latest" hides the button that had
    // it, and this window is no dialog, whose default button would take them.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* answer = new QShortcut(QKeySequence(key), this);
        answer->setContext(Qt::WindowShortcut);
        connect(answer, &QShortcut::activated, this, &orviUpdateWindow::answerByKey);
    }
}

orviUpdateWindow::~orviUpdateWindow()
{
    delete checkDialog;
    // The views ask their policies, children of this window, until they go.
    for (VokWebView* view : {m_webView, m_adView}) {
        if (view)
            delete view->widget();
    }
}

void orviUpdateWindow::setUrlOpener(UrlOpener opener)
{
    g_urlOpener = std::move(opener);
}

void orviUpdateWindow::setRequestTimeout(int timeoutMs)
{
    g_requestTimeoutMs = timeoutMs;
}

int orviUpdateWindow::requestTimeout()
{
    return g_requestTimeoutMs;
}

void orviUpdateWindow::openUrl(const QUrl& url)
{
    if (g_urlOpener)
        g_urlOpener(url);
    else
        QDesktopServices::openUrl(url);
}

QString orviUpdateWindow::upDateWindowSize() const
{
    return QStringLiteral("%1,%2").arg(windowSize.width()).arg(windowSize.height());
}

void orviUpdateWindow::setUpDateWindowSize(const QString& text)
{
    if (text.isEmpty() || text == upDateWindowSize())
        return;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    windowSize = QSize(parts.at(0).toInt(nullptr, 10), parts.at(1).toInt(nullptr, 10));
}

void orviUpdateWindow::setUpdateParams(const QString& appKey, const QString& appVersion, const QString& appName,
                                       const QString& updateUrl)
{
    this->appKey = appKey;
    this->appVersion = appVersion;
    this->appName = appName;
    this->updateUrl = updateUrl;
    if (!outerWidget()->isVisible())
        refreshTexts();
}

void orviUpdateWindow::refreshTexts()
{
    const struct
    {
        QPushButton* button;
        QString text;
        bool yes;
    } buttons[] = {
        {ui->pushButton_cancel, tr("Remind Me Later"), false},
        {ui->pushButton_update, tr("Update Now"), true},
        {ui->pushButton_7, tr("Re-download"), false},
        {ui->pushButton_6, tr("Install"), true},
        {ui->pushButton_5, tr("Cancel"), false},
    };
    for (const auto& entry : buttons) {
        entry.button->setText(entry.text);
        entry.button->setToolTip(entry.text);
        setButtonStyle(entry.button, entry.yes);
    }
}

void orviUpdateWindow::setButtonStyle(QPushButton* button, bool yes)
{
    // The skin styles the buttons by these names; re-polishing applies the
    // rules of the new name at once.
    button->setObjectName(yes ? QStringLiteral("dialog_yes") : QStringLiteral("dialog_no"));
    Vok::repolish(button);
}

QString orviUpdateWindow::importanceText(int level)
{
    switch (level) {
    case 1:
        return tr("High");
    case 3:
        return tr("Low");
    default:
        return tr("Medium");
    }
}

void orviUpdateWindow::updateWebViews()
{
    const struct
    {
        bool advertisement;
        const QString& html;
    } views[] = {{false, descriptionHtml}, {true, m_adHtml}};
    for (const auto& entry : views) {
        VokWebView* view = entry.advertisement ? m_adView : m_webView;
        if (entry.html.isEmpty()) {
            if (view)
                view->widget()->hide();
            continue;
        }
        view = descriptionView(entry.advertisement);
        if (!view)
            continue;
        view->setHtml(entry.html, QUrl());
        view->widget()->show();
    }
}

VokWebView* orviUpdateWindow::descriptionView(bool advertisement)
{
    VokWebView*& view = advertisement ? m_adView : m_webView;
    if (view)
        return view;
    VokWebEngine* engine = VokWebEngineLoader::engine();
    if (!engine) {
        if (!ui->frame_Web->findChild<QWidget*>(QStringLiteral("webUnavailable")))
            ui->frame_Web->layout()->addWidget(VokWebEngineLoader::createUnavailableNotice(ui->frame_Web));
        return nullptr;
    }
    view = engine->createView(advertisement ? m_adPolicy : m_webPolicy, ui->frame_Web);
    QWidget* widget = view->widget();
    widget->setObjectName(advertisement ? QStringLiteral("widget_ad") : QStringLiteral("widget_web"));
    widget->setContextMenuPolicy(Qt::NoContextMenu);
    view->setScriptsEnabled(false);
    // The description above the advertisement, whichever was made first.
    auto* layout = static_cast<QBoxLayout*>(ui->frame_Web->layout());
    layout->insertWidget(advertisement ? layout->count() : 0, widget);
    return view;
}

// ---- starting a check ------------------------------------------------------

void orviUpdateWindow::checkForUpdates(bool popMessage)
{
    if (isUpdaterRunning())
        return;
    QWidget* outer = outerWidget();
    if (outer->isVisible()) {
        outer->raise();
        // Only the user's own check takes the keyboard from the page.
        if (popMessage)
            outer->activateWindow();
        return;
    }
    if (!popMessage) {
        // A silent check never takes the place of one still waiting for the
        // service: that one may be the user's, who expects an answer.
        if (m_query->isRunning())
            return;
        refreshTexts();
        checkUpate222(false);
        return;
    }
    if (checkDialog && checkDialog->isVisible()) {
        checkDialog->raise();
        checkDialog->activateWindow();
        return;
    }
    refreshTexts();
    checkTimer->start(CheckDelayMs);
    delete checkDialog;
    checkDialog = new orvicheckupdate(Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint);
    connect(checkDialog, &orvicheckupdate::sigClose, this, &orviUpdateWindow::onCheckupdateDlgClose);
    checkDialog->showDialog();
}

void orviUpdateWindow::onCheckupdateDlgClose()
{
    checkTimer->stop();
}

void orviUpdateWindow::checkUpate222()
{
    checkUpate222(true);
}

void orviUpdateWindow::checkUpate222(bool popMessage)
{
    // A binding of the window's own initialises the library with this
    // window's service address before every check.
    olsLibrary.reset();
    olsLibrary = std::make_unique<OlsLibrary>(updateUrl.toUtf8().constData());
    writeDebugLog("################ orviols be created , in checkUpate222(bool bPopMsg)");

    resetForCheck();
    checkRecord().clear();
    m_pendingDialogWasVisible = checkDialog && checkDialog->isVisible();
    if (m_pendingDialogWasVisible)
        checkDialog->close();
    m_pendingPopMessage = popMessage;

    // The request runs off the GUI thread; the check goes on in onReply.
    m_query->start(appKey, appVersion, g_requestTimeoutMs);
}

void orviUpdateWindow::resetForCheck()
{
    ui->verticalStackedWidget->setCurrentWidget(ui->verticalStackedWidgetPage1);
    ui->label_name->setText(tr("Checking for updates..."));
    ui->label_version->clear();
    ui->label_importance->clear();
    if (m_webView)
        m_webView->setHtml(QString(), QUrl());
    ui->pushButton_update->setEnabled(false);
}

// ---- the reply ---------------------------------------------------------------

void orviUpdateWindow::onReply(int result, const VokUpdateInfo& info)
{
    checkRecord() = info;
    const bool popMessage = m_pendingPopMessage;
    // The user closed the dialog of a requested check: the answer is no
    // longer wanted.
    if (!m_pendingDialogWasVisible && popMessage) {
        endCheck();
        return;
    }
    if (result != 0) {
        if (popMessage) {
            TovMessageBox* box = TovMessageBox::information(
                tr("Failed to connect Network, please check your device and Network connection."), QString(),
                true);
            connect(box, &TovMessageBox::clicked, this, &orviUpdateWindow::onMsgClicked);
        }
        endCheck();
        return;
    }
    if (info.fields[1].empty() || (!info.hasUpdate() && !popMessage)) {
        endCheck();
        return;
    }
    // The updater is a program of its own: a package it downloaded and kept
    // for later since this program last read its settings is seen only when
    // the store's file is read again. Off the GUI thread: a read may wait
    // for the disk behind this program's own pending write.
    auto* reread = new QFutureWatcher<void>(this);
    connect(reread, &QFutureWatcher<void>::finished, this, [this, reread, info, popMessage] {
        reread->deleteLater();
        if (info.hasUpdate())
            showUpdate(info, popMessage);
        else
            showNoUpdate(info, popMessage);
        endCheck();
    });
    VokPref* pref = Vok::settings();
    reread->setFuture(QtConcurrent::run([pref] {
        if (pref)
            pref->sync();
    }));
}

void orviUpdateWindow::endCheck()
{
    emit checkEnded();
}

QPushButton* orviUpdateWindow::closingAnswer() const
{
    QPushButton* close = ui->pushButton_cancel;
    return close->isVisible() && !ui->pushButton_update->isVisible() ? close : nullptr;
}

void orviUpdateWindow::answerByKey()
{
    // A button the user moved the focus to answers for itself, as in the
    // desktop's dialogs. Nothing else starts a download or an installer:
    // without a focused button only the Close of "already the latest"
    // answers.
    auto* focused = qobject_cast<QPushButton*>(window()->focusWidget());
    QPushButton* button = focused && isAncestorOf(focused) && focused->isVisible() ? focused : closingAnswer();
    if (button && button->isEnabled())
        button->click();
}

void orviUpdateWindow::arrangeForUpdate(bool update)
{
    // Without an update to offer, Close is the only answer, and the main one.
    setButtonStyle(ui->pushButton_cancel, !update);
    ui->gridLayout->removeWidget(ui->label_version);
    ui->gridLayout->removeWidget(ui->label_importance);
    if (update) {
        ui->gridLayout->addWidget(ui->label_version, 0, 0);
        ui->gridLayout->addWidget(ui->label_importance, 0, 1);
    } else {
        ui->gridLayout->addWidget(ui->label_version, 1, 0, 1, 2, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    ui->label_importance->setVisible(update);
    ui->frame_Web->setVisible(update);
}

void orviUpdateWindow::showUpdate(const VokUpdateInfo& info, bool popMessage)
{
    qDebug() << "########number>0";
    arrangeForUpdate(true);
    ui->pushButton_update->show();
    ui->pushButton_update->setEnabled(true);
    // An offer that came by itself waits with the focus on its answer that
    // starts nothing: a Return meant for the page, typed after a click into
    // the window, must not start the download.
    (popMessage ? ui->pushButton_update : ui->pushButton_cancel)->setFocus();
    ui->verticalStackedWidget->setCurrentWidget(ui->verticalStackedWidgetPage1);

    versionText = fromLibrary(info.fields[6]);
    descriptionHtml = fromLibrary(info.fields[3]);
    importanceLevel = fromLibrary(info.fields[7]);

    ui->label_name->setText(tr("Find new version,update or not?"));
    ui->label_version->setText(tr("Version") + QStringLiteral(": ") + versionText);
    ui->label_importance->setText(tr("Importance:") + importanceText(importanceLevel.toInt(nullptr, 10)));
    updateWebViews();

    // A package the updater already fetched is offered only for exactly the
    // version on offer, and never when it is not newer than what runs.
    const QString storedVersion = setting(QStringLiteral("update_version"));
    if (storedVersion == versionText && VokVersionNumber::newer(storedVersion, appVersion))
        offerLocalPackage(popMessage);
    applySize(UpdateSize);
    showAndTitle(popMessage);
}

void orviUpdateWindow::showNoUpdate(const VokUpdateInfo& info, bool popMessage)
{
    if (!popMessage)
        return;
    qDebug() << "########number<=0";
    ui->verticalStackedWidget->setCurrentWidget(ui->verticalStackedWidgetPage1);
    ui->pushButton_update->setEnabled(true);
    ui->pushButton_update->setFocus();

    versionText = appVersion;
    descriptionHtml = fromLibrary(info.fields[3]);
    importanceLevel = fromLibrary(info.fields[7]);

    ui->label_name->setText(tr("The current version you are using is the latest one."));
    ui->label_version->setText(tr("Version") + QStringLiteral(": ") + appVersion);
    arrangeForUpdate(false);
    updateWebViews();

    ui->pushButton_update->hide();
    const QString close = QCoreApplication::translate("TovTitleBar", "Close");
    ui->pushButton_cancel->setText(close);
    ui->pushButton_cancel->setToolTip(close);
    ui->pushButton_cancel->setFocus();
    applySize(LatestSize);

    // Compared as versions, not as text: a stored 1.9 is older than 1.10.
    if (VokVersionNumber::newer(setting(QStringLiteral("update_version")), versionText))
        offerLocalPackage(true);
    showAndTitle(true);
}

void orviUpdateWindow::offerLocalPackage(bool popMessage)
{
    // Only a package in the updater's own folder is ever offered: a path in
    // the settings could name any file.
    localPackagePath = setting(QStringLiteral("update_localpath"));
    if (!VokUpdatePackage::isInFolder(localPackagePath, appKey)) {
        localPackagePath.clear();
        return;
    }
    ui->verticalStackedWidget->setCurrentWidget(ui->install_local);
    (popMessage ? ui->pushButton_6 : ui->pushButton_5)->setFocus();
    // The package's own version, whatever the service offers or runs now.
    ui->textBrowser_2->setPlainText(
        tr("The latest update is already downloaded on your computer: Update Package: %1, Importance: %2.\n"
           "Please choose to directly install or re-download the update. Clicking \"Cancel\" button will "
           "exit the update wizard.")
            .arg(setting(QStringLiteral("update_version")), importanceText(importanceLevel.toInt(nullptr, 10))));
}

void orviUpdateWindow::refusePackage(const QString& path)
{
    qWarning() << "orviUpdateWindow: the downloaded package does not match its digest:" << path;
    VokUpdatePackage::discard(path, Vok::settings());
    localPackagePath.clear();
    ui->verticalStackedWidget->setCurrentWidget(ui->verticalStackedWidgetPage1);
    TovMessageBox* box = TovMessageBox::information(
        tr("The downloaded update package is damaged and was removed. Please download it again."), appName);
    if (box)
        connect(box, &TovMessageBox::clicked, this, &orviUpdateWindow::onMsgClicked);
}

void orviUpdateWindow::applySize(const QSize& size)
{
    setMinimumSize(size);
    helper()->setDefaultSize(size);
    helper()->restoreGeometry(true, true, true);
}

void orviUpdateWindow::showAndTitle(bool activate)
{
    QWidget* outer = outerWidget();
    // An offer that came by itself leaves the keyboard where the user is
    // typing; the user clicks into it to answer.
    outer->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    showWindow(true);
    // Asked for from a page of the main window, the answer comes in front
    // of it, not behind.
    if (activate)
        Vok::bringToTop(outer);
    else
        outer->raise();
    QString title = appName;
    const VokPref* pref = Vok::settings();
    if (!pref || !pref->isJapaneseEdition())
        title += QStringLiteral(" ") + tr("Update Wizard");
    helper()->setWindowTitle(title);
}

// ---- the updater -------------------------------------------------------------

bool orviUpdateWindow::isUpdaterRunning()
{
    const QString id = updaterPeerId();
    if (!g_updaterPeer)
        g_updaterPeer = new QtLocalPeer(QCoreApplication::instance(), id);
    if (!g_updaterPeer->isClient())
        return false;
    // The running updater comes to the front; whether it answered changes nothing.
    g_updaterPeer->sendMessage(id, UpdaterMessageTimeoutMs);
    return true;
}

void orviUpdateWindow::destroyUpdaterPeer()
{
    delete g_updaterPeer;
    g_updaterPeer = nullptr;
}

QString orviUpdateWindow::updaterProgramPath()
{
    const QString dir = Vok::applicationDir();
    const VokPref* pref = Vok::settings();
    const QString named = dir + QStringLiteral("/") + (pref ? pref->appKey() : QString()) + QStringLiteral(" Update");
    if (QFileInfo::exists(named + QStringLiteral(".exe")))
        return named;
    return dir + QStringLiteral("/update");
}

void orviUpdateWindow::startUpdater()
{
    VokPref* pref = Vok::settings();
    if (!pref) {
        hideWindow();
        return;
    }
    if (pref->customizeCode() == QLatin1String("360")) {
        openUrl(QUrl(pref->productSiteUrl()));
        hideWindow();
        return;
    }
    const QStringList arguments{QString(),          pref->language(), pref->iniAppKey(), pref->appVersion(),
                                pref->appName(),    pref->updateUrl(), QString()};
    qDebug() << "orviUpdateWindow::startUpdater" << arguments;
    destroyUpdaterPeer();
    hideWindow();
    // The updater records the package it downloads in the same store. The
    // emptied record is on the disk before the updater starts: written
    // later, it would take the updater's record away again (and the updater
    // would find the old one).
    const QString program = updaterProgramPath();
    const QString workingDir = QDir::currentPath();
    auto* written = new QFutureWatcher<void>(this);
    connect(written, &QFutureWatcher<void>::finished, this, [written, program, arguments, workingDir] {
        written->deleteLater();
        Vok::openNewProcessWithNoJob(program, arguments, workingDir);
    });
    written->setFuture(QtConcurrent::run([pref] {
        pref->setValue(QStringLiteral("update_version"), QString(), false);
        pref->setValue(QStringLiteral("update_localpath"), QString(), true);
    }));
}

void orviUpdateWindow::hideWindow()
{
    outerWidget()->hide();
}

// ---- slots -------------------------------------------------------------------

void orviUpdateWindow::on_linkClicked(const QUrl& url)
{
    openUrl(url);
}

void orviUpdateWindow::on_ADLinkClicked(const QUrl& url)
{
    openUrl(url);
}

void orviUpdateWindow::on_pushButton_6_clicked()
{
    if (m_verifying)
        return;
    const QString path = localPackagePath;
    if (!VokUpdatePackage::isInFolder(path, appKey)) {
        refusePackage(path);
        return;
    }
    // Checked right before it runs, off the GUI thread: the file may have
    // changed since the updater verified it.
    m_verifying = true;
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        m_verifying = false;
        if (!watcher->result()) {
            refusePackage(path);
            return;
        }
        if (!VokUpdatePackage::start(path)) {
            // The window stays, so the user sees that nothing was started.
            TovMessageBox* box =
                TovMessageBox::information(tr("The update package could not be started. You can start it yourself: %1")
                                               .arg(QDir::toNativeSeparators(path)),
                                           appName);
            connect(box, &TovMessageBox::clicked, this, &orviUpdateWindow::onMsgClicked);
            return;
        }
        hideWindow();
    });
    watcher->setFuture(QtConcurrent::run(&VokUpdatePackage::matchesDigest, path));
}

void orviUpdateWindow::on_pushButton_7_clicked()
{
    startUpdater();
}

void orviUpdateWindow::on_pushButton_5_clicked()
{
    hideWindow();
}

void orviUpdateWindow::on_pushButton_update_clicked()
{
    startUpdater();
}

void orviUpdateWindow::on_pushButton_cancel_clicked()
{
    outerWidget()->close();
}

void orviUpdateWindow::onMsgClicked(int /*button*/)
{
    if (auto* box = qobject_cast<TovMessageBox*>(sender())) {
        box->close();
        box->deleteLater();
    }
}

void orviUpdateWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    TovMainWindow::closeEvent(event);
}
