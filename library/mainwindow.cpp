#include "mainwindow.h"

#include <QCloseEvent>
#include <QFrame>

#include "voklog.h"
#include "voklogsheet.h"
#include "vokmediahelpers.h"
#include "vokpref.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

QVariant setting(const QString& key)
{
    const VokPref* pref = Vok::settings();
    return pref ? pref->value(key) : QVariant();
}

} // namespace

MainWindow::MainWindow(bool autoLogin, QWidget* parent)
    : TovMainWindow(parent)
    , m_autoLogin(autoLogin)
{
    auto* pageArea = new QFrame(this);
    pageArea->setObjectName(QStringLiteral("pageArea"));
    setCentralWidget(pageArea);
    pageArea->installEventFilter(this);
    createDialogFrame();

    if (setting(QStringLiteral("show_log")).toBool()) {
        m_logSheet = new VokLogSheet(centralWidget());
        m_logSheet->hide();
        connect(m_logSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    }

    restoreLayout();
    setTitleBarMode(1);
    // After the framework's own restore, so the geometry this window saved
    // last has the final word.
    restoreWindowGeometry();
    Vok::renameVoiceFiles();

    // The log page is the only page there is so far; with "show_log" it is
    // what the window opens on.
    if (m_logSheet)
        onLog();
}

MainWindow::~MainWindow()
{
    saveWindowGeometry();
}

void MainWindow::restoreWindowGeometry()
{
    const QVariant geometry = setting(QStringLiteral("mw_geometry"));
    const QVariant state = setting(QStringLiteral("mw_state"));
    if (!geometry.isValid() || !state.isValid())
        return;
    outerWidget()->restoreGeometry(geometry.toByteArray());
    restoreState(state.toByteArray());
}

void MainWindow::saveWindowGeometry()
{
    VokPref* pref = Vok::settings();
    QWidget* outer = outerWidget();
    if (!pref || !outer)
        return;
    // A maximised or minimised window keeps the normal geometry saved before.
    if (outer->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    pref->setValue(QStringLiteral("mw_geometry"), outer->saveGeometry());
    pref->setValue(QStringLiteral("mw_state"), saveState());
}

void MainWindow::showSheet(VokSheet* sheet)
{
    if (!sheet || !centralWidget())
        return;
    sheet->setGeometry(0, 0, centralWidget()->width(), centralWidget()->height());
    sheet->show();
    sheet->raise();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Every page, shown or kept hidden for reuse, covers the page area, so a
    // page comes back at the right size even when the window changed while
    // it was not on the page stack.
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        const QList<VokSheet*> sheets = centralWidget()->findChildren<VokSheet*>(QString(), Qt::FindDirectChildrenOnly);
        for (VokSheet* sheet : sheets)
            sheet->setGeometry(centralWidget()->rect());
    }
    return TovMainWindow::eventFilter(watched, event);
}

void MainWindow::onSheetClosed(VokSheet* sheet)
{
    emit signalSheetClosed(sheet);
}

void MainWindow::onLog()
{
    showSheet(m_logSheet);
}

void MainWindow::onLogin()
{
    // The login page comes with the account pages; until then the request is
    // only recorded and the window brought up.
    VokLog::info(QStringLiteral("MainWindow::onLogin manual login requested."));
    showWindow(true);
}

void MainWindow::onMessageReceived(const QString& message)
{
    // Another start of the program handed its command line over: the user
    // wants to see the running one.
    VokLog::info(QStringLiteral("MainWindow::onMessageReceived %1").arg(message));
    QWidget* outer = outerWidget();
    outer->show();
    outer->setWindowState(outer->windowState() & ~Qt::WindowMinimized);
    Vok::bringToTop(outer);
}

bool MainWindow::canCloseAllSheets()
{
    VokSheetManager* sheets = VokSheetManager::instance();
    for (int i = 0; i < sheets->count(); ++i) {
        if (!sheets->at(i)->canClose())
            return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!canCloseAllSheets()) {
        event->ignore();
        return;
    }
    Vok::stopAllSound();
    TovMainWindow::closeEvent(event);
}
