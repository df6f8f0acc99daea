// The main window's account side: the login, registration and password
// pages, the web pages, help, product information, the agreement and the
// about dialog, and the answers of the account controller it follows.
#include "mainwindow.h"

#include <QAction>
#include <QMenu>

#include "aboutdialog.h"
#include "apppref.h"
#include "askforrecoverpasswordsheet.h"
#include "changepasswordsheet.h"
#include "htmlviewsheet.h"
#include "loginsheet.h"
#include "productinfosheet.h"
#include "recoverpasswordsheet.h"
#include "registersheet.h"
#include "tovmessagebox.h"
#include "vokhelpsheet.h"
#include "voklicensesheet.h"
#include "voklog.h"
#include "vokremindercontroller.h"
#include "voksessioncontroller.h"

void MainWindow::connectAccount()
{
    VokSessionController* account = VokSessionController::instance();
    connect(account, &VokSessionController::loginFailed, this, &MainWindow::onLoginFailed);
    connect(account, &VokSessionController::loginSucceed, this, &MainWindow::onLoginSucceed, Qt::QueuedConnection);
    QMenu* menu = settingsMenu();
    if (!menu)
        return;
    // Until the window's own tool bar comes, the account pages are reached
    // from its menu, above "Exit".
    QAction* exit = menu->actions().isEmpty() ? nullptr : menu->actions().constLast();
    auto* changePassword = new QAction(tr("Change Password"), menu);
    changePassword->setObjectName(QStringLiteral("changePasswordAction"));
    auto* productInfo = new QAction(tr("Product Information"), menu);
    auto* logout = new QAction(tr("Logout"), menu);
    logout->setObjectName(QStringLiteral("logoutAction"));
    auto* share = new QAction(tr("Share"), menu);
    share->setObjectName(QStringLiteral("shareAction"));
    menu->insertActions(exit, {share, changePassword, productInfo, logout});
    menu->insertSeparator(exit);
    connect(changePassword, &QAction::triggered, this, &MainWindow::onChangePassword);
    connect(productInfo, &QAction::triggered, this, &MainWindow::onProductInfo);
    connect(logout, &QAction::triggered, this, &MainWindow::onLogout);
    connect(share, &QAction::triggered, this, &MainWindow::onShare);
    // Changing the password needs an account of the server.
    connect(menu, &QMenu::aboutToShow, changePassword,
            [changePassword] { changePassword->setEnabled(!VokSessionController::isVisitor()); });
}

void MainWindow::adoptSheet(VokSheet* sheet)
{
    sheet->hide();
    connect(sheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
}

void MainWindow::showAccountSheet(VokSheet* sheet)
{
    makeRoom(AccountWidth, AccountHeight);
    showSheet(sheet);
}

LoginSheet* MainWindow::loginSheet()
{
    if (m_loginSheet)
        return m_loginSheet;
    m_loginSheet = new LoginSheet(centralWidget());
    adoptSheet(m_loginSheet);
    connect(m_loginSheet, &LoginSheet::registerClicked, this, &MainWindow::onRegister);
    connect(m_loginSheet, &LoginSheet::getBackPassword, this, &MainWindow::onAskForRecoverPassword);
    connect(m_loginSheet, &LoginSheet::loadHtmlFile, this, &MainWindow::onLoadHtmlFile);
    return m_loginSheet;
}

RegisterSheet* MainWindow::registerSheet()
{
    if (m_registerSheet)
        return m_registerSheet;
    m_registerSheet = new RegisterSheet(centralWidget());
    adoptSheet(m_registerSheet);
    connect(m_registerSheet, &RegisterSheet::regSucceed, this, &MainWindow::onRegSucceed);
    connect(m_registerSheet, &RegisterSheet::viewLicense, this, &MainWindow::onViewLicense);
    return m_registerSheet;
}

AskForRecoverPasswordSheet* MainWindow::askForRecoverPasswordSheet()
{
    if (m_askForRecoverPasswordSheet)
        return m_askForRecoverPasswordSheet;
    m_askForRecoverPasswordSheet = new AskForRecoverPasswordSheet(centralWidget());
    adoptSheet(m_askForRecoverPasswordSheet);
    connect(m_askForRecoverPasswordSheet, &AskForRecoverPasswordSheet::askForRecoverPasswordSucceed, this,
            &MainWindow::onRecoverPassword);
    return m_askForRecoverPasswordSheet;
}

RecoverPasswordSheet* MainWindow::recoverPasswordSheet()
{
    if (m_recoverPasswordSheet)
        return m_recoverPasswordSheet;
    m_recoverPasswordSheet = new RecoverPasswordSheet(centralWidget());
    adoptSheet(m_recoverPasswordSheet);
    connect(m_recoverPasswordSheet, &RecoverPasswordSheet::recoverPasswordSucceed, this, &MainWindow::onRegSucceed);
    return m_recoverPasswordSheet;
}

ChangePasswordSheet* MainWindow::changePasswordSheet()
{
    if (m_changePasswordSheet)
        return m_changePasswordSheet;
    m_changePasswordSheet = new ChangePasswordSheet(centralWidget());
    adoptSheet(m_changePasswordSheet);
    connect(m_changePasswordSheet, &ChangePasswordSheet::changePasswordSucceed, this,
            &MainWindow::onChangePasswordSucceed);
    return m_changePasswordSheet;
}

HtmlViewSheet* MainWindow::htmlViewSheet()
{
    if (m_htmlViewSheet)
        return m_htmlViewSheet;
    m_htmlViewSheet = new HtmlViewSheet(centralWidget());
    adoptSheet(m_htmlViewSheet);
    connect(m_htmlViewSheet, &HtmlViewSheet::startReg, this, &MainWindow::onRegister);
    return m_htmlViewSheet;
}

VokHelpSheet* MainWindow::helpSheet()
{
    if (!m_helpSheet) {
        m_helpSheet = new VokHelpSheet(centralWidget());
        adoptSheet(m_helpSheet);
    }
    return m_helpSheet;
}

ProductInfoSheet* MainWindow::productInfoSheet()
{
    if (!m_productInfoSheet) {
        m_productInfoSheet = new ProductInfoSheet(centralWidget());
        adoptSheet(m_productInfoSheet);
    }
    return m_productInfoSheet;
}

VokLicenseSheet* MainWindow::licenseSheet()
{
    if (!m_licenseSheet) {
        m_licenseSheet = new VokLicenseSheet(centralWidget());
        adoptSheet(m_licenseSheet);
    }
    return m_licenseSheet;
}

void MainWindow::onLogin()
{
    VokLog::info(QStringLiteral("MainWindow::onLogin showing the login page."));
    LoginSheet* sheet = loginSheet();
    if (!outerWidget()->isVisible())
        showWindow(true);
    showAccountSheet(sheet);
    sheet->reset(QString(), false);
}

void MainWindow::onLogout()
{
    // The home page's counts of the user leaving stop here: none of them
    // reaches the page after the next user signed in.
    if (VokReminderController::hasInstance())
        VokReminderController::instance()->cancelAndWait();
    LoginSheet* sheet = loginSheet();
    sheet->reset(QString(), false);
    if (!outerWidget()->isVisible())
        showWindow(true);
    showAccountSheet(sheet);
    // The next start waits for a login instead of signing in by itself.
    AppPref::instance()->setValue(QStringLiteral("logout"), 1);
}

void MainWindow::onLoginFailed(const QString& message)
{
    if (m_loginSheet && m_loginSheet->isVisible())
        return;
    onLogin();
    TovMessageBox* box = TovMessageBox::information(message + tr("please login again."), QString());
    connect(box, &TovMessageBox::clicked, m_loginSheet.data(), &VokSheet::onMsgClicked);
}

void MainWindow::onLoginSucceed()
{
    if (m_loginSheet)
        m_loginSheet->onLoginSucceed();
    if (m_registerSheet)
        m_registerSheet->clearInputs();
}

void MainWindow::onRegister()
{
    RegisterSheet* sheet = registerSheet();
    sheet->showSheet();
    showAccountSheet(sheet);
}

void MainWindow::onRegSucceed(const QString& account)
{
    const bool fromRegistration = sender() == m_registerSheet;
    LoginSheet* sheet = loginSheet();
    sheet->reset(account, fromRegistration);
    AppPref::instance()->setAutoLogin(true);
    if (!outerWidget()->isVisible())
        showWindow(true);
    showAccountSheet(sheet);
}

void MainWindow::onAskForRecoverPassword()
{
    AskForRecoverPasswordSheet* sheet = askForRecoverPasswordSheet();
    sheet->requestCheckCodeLater();
    showAccountSheet(sheet);
}

void MainWindow::onRecoverPassword(const QString& account)
{
    RecoverPasswordSheet* sheet = recoverPasswordSheet();
    sheet->showFor(account);
    showAccountSheet(sheet);
}

void MainWindow::onChangePassword()
{
    if (VokSessionController::isVisitor())
        return;
    ChangePasswordSheet* sheet = changePasswordSheet();
    sheet->showSheet();
    showAccountSheet(sheet);
}

void MainWindow::onChangePasswordSucceed(const QString& password)
{
    VokSessionController::instance()->setPassword(password);
    AppPref::instance()->setSavedPassword(password);
}

void MainWindow::onLoadUrl(const QString& url, const QString& title)
{
    HtmlViewSheet* sheet = htmlViewSheet();
    sheet->loadUrl(url, title);
    showAccountSheet(sheet);
}

void MainWindow::onLoadHtmlFile(const QString& file, const QString& title)
{
    HtmlViewSheet* sheet = htmlViewSheet();
    sheet->loadHtmlFile(file, title);
    showAccountSheet(sheet);
}

void MainWindow::onHelp()
{
    VokHelpSheet* sheet = helpSheet();
    sheet->loadHelp();
    showAccountSheet(sheet);
}

void MainWindow::on_aboutPage()
{
    AboutDialog* dialog = AboutDialog::existing();
    if (!dialog) {
        dialog = AboutDialog::instance();
        connect(dialog, &AboutDialog::feedback, this, &MainWindow::onLoadUrl);
    }
    if (!dialog->isVisible())
        dialog->releaseAndAdjust();
}

void MainWindow::onProductInfo()
{
    ProductInfoSheet* sheet = productInfoSheet();
    sheet->loadPage();
    showAccountSheet(sheet);
}

void MainWindow::onViewLicense()
{
    showAccountSheet(licenseSheet());
}
