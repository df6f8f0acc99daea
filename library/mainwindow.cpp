#include "mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "booktextsheet.h"
#include "dictsheet.h"
#include "dictview.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "registersheet.h"
#include "studyoptionsheet.h"
#include "vokbook.h"
#include "vokbooks.h"
#include "vokdict.h"
#include "vokkbases.h"
#include "voklog.h"
#include "voklogsheet.h"
#include "vokmediahelpers.h"
#include "vokpref.h"
#include "voksessioncontroller.h"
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
    buildLearnEntry();

    if (setting(QStringLiteral("show_log")).toBool()) {
        m_logSheet = new VokLogSheet(centralWidget());
        m_logSheet->hide();
        connect(m_logSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    }

    restoreLayout();
    // The window's menu exists from here on.
    connectAccount();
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
    // The login page waits disabled while the registration page is open.
    if (sheet && sheet == m_registerSheet && m_loginSheet)
        m_loginSheet->setEnabled(true);
    emit signalSheetClosed(sheet);
}

void MainWindow::onLog()
{
    showSheet(m_logSheet);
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

void MainWindow::buildLearnEntry()
{
    auto* layout = new QVBoxLayout(centralWidget());
    layout->addStretch(1);
    m_bookLabel = new QLabel(centralWidget());
    m_bookLabel->setObjectName(QStringLiteral("learnEntryBook"));
    m_bookLabel->setAlignment(Qt::AlignCenter);
    m_bookLabel->setWordWrap(true);
    m_learnButton = new QPushButton(tr("Start learning"), centralWidget());
    m_learnButton->setObjectName(QStringLiteral("learnEntry"));
    m_learnButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_bookLabel);
    layout->addWidget(m_learnButton, 0, Qt::AlignHCenter);
    // Until the tool bar comes, the dictionary is opened from here too.
    m_dictButton = new QPushButton(tr("Dictionary"), centralWidget());
    m_dictButton->setObjectName(QStringLiteral("dictEntry"));
    m_dictButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_dictButton, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    connect(m_learnButton, &QPushButton::clicked, this, &MainWindow::onLearnCurrentBook);
    connect(m_dictButton, &QPushButton::clicked, this, &MainWindow::onOpenDict);
    connect(AppPref::instance(), &AppPref::currentBookChanged, this, &MainWindow::updateLearnEntry);
    connect(AppPref::instance(), &AppPref::currentUserChanged, this, &MainWindow::updateLearnEntry);
    connect(VokSessionController::instance(), &VokSessionController::loginSucceed, this,
            &MainWindow::updateLearnEntry);
    updateLearnEntry();
}

void MainWindow::updateLearnEntry()
{
    const QString bookId = AppPref::instance()->currentBookId();
    const QString name = bookId.isEmpty() ? QString() : VokBooks::instance()->bookById(bookId).displayName();
    m_bookLabel->setText(name);
    m_learnButton->setEnabled(!bookId.isEmpty());
    // The kbases are known once a user's data is open.
    m_dictButton->setVisible(VokKbases::instance()->hasDictBook());
}

LearnSheet* MainWindow::learnSheet()
{
    if (m_learnSheet)
        return m_learnSheet;
    m_learnSheet = new LearnSheet(centralWidget());
    m_learnSheet->hide();
    connect(m_learnSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    connect(m_learnSheet, &LearnSheet::learnFinished, this, &MainWindow::onLearnFinished);
    connect(m_learnSheet, &VokSheet::exitNotify, this, &MainWindow::onExitNofity);
    connect(m_learnSheet, &LearnSheet::readBook, this, &MainWindow::onReadBook);
    connect(m_learnSheet, &LearnSheet::setting, this, &MainWindow::onLearnSetting);
    // The page starts its session on the same signal, before it is shown.
    connect(StudyOptionSheet::instance(), &StudyOptionSheet::learn, this, [this] { showSheet(m_learnSheet); });
    return m_learnSheet;
}

DictSheet* MainWindow::dictSheet()
{
    if (m_dictSheet)
        return m_dictSheet;
    m_dictSheet = new DictSheet(centralWidget());
    m_dictSheet->hide();
    connect(m_dictSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    // A rank changed on a card changes the learning figures.
    connect(m_dictSheet, &DictSheet::dictFinished, this, &MainWindow::updateLearnEntry);
    return m_dictSheet;
}

void MainWindow::makeRoom(int width, int height)
{
    QWidget* outer = outerWidget();
    if (outer->width() < width || outer->height() < height) {
        outer->resize(qMax(outer->width(), width), qMax(outer->height(), height));
        centerWidget(outer);
    }
}

void MainWindow::onOpenDict()
{
    // The result list and a card side by side need the room of a card page.
    makeRoom(LearnWidth, DictHeight);
    // The dictionary's look-ups read its index, made once off the GUI thread.
    VokDict::instance()->createIndexesInBackground();
    DictSheet* sheet = dictSheet();
    sheet->resetView();
    showSheet(sheet);
    // The page opens ready for typing.
    sheet->view()->setFocus();
}

void MainWindow::onLearnCurrentBook()
{
    const QString bookId = AppPref::instance()->currentBookId();
    const VokBook book = VokBooks::instance()->bookById(bookId);
    if (book._id.isEmpty()) {
        VokLog::error(QStringLiteral("MainWindow::onLearnCurrentBook no book %1.").arg(bookId));
        return;
    }
    // A learn page too small for a card and its answers gets room first.
    makeRoom(LearnWidth, LearnHeight);
    learnSheet();
    StudyOptionSheet::instance()->setup(book._id, book.kbiid, -100, 0, false);
}

void MainWindow::onLearnFinished(int learned, const QString& bookId, int kbiid)
{
    VokLog::info(QStringLiteral("MainWindow::onLearnFinished %1 items of book %2, kbase %3.")
                     .arg(learned)
                     .arg(bookId)
                     .arg(kbiid));
    updateLearnEntry();
}

void MainWindow::onExitNofity(bool exit)
{
    // The learn page asked the user while the window was closing.
    if (exit)
        onExit();
}

void MainWindow::onReadBook(const QString& bookId)
{
    if (!m_bookTextSheet) {
        m_bookTextSheet = new BookTextSheet(centralWidget());
        m_bookTextSheet->hide();
        connect(m_bookTextSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    }
    // Over a learning session the page leads only back to it.
    m_bookTextSheet->showBook(bookId, sender() && sender() == m_learnSheet);
    showSheet(m_bookTextSheet);
}

void MainWindow::onLearnSetting()
{
    VokLog::info(QStringLiteral("MainWindow::onLearnSetting (the settings page comes later)."));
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
    if (!m_quitting && !canCloseAllSheets()) {
        event->ignore();
        return;
    }
    Vok::stopAllSound();
    TovMainWindow::closeEvent(event);
}

void MainWindow::quitWithoutAsking()
{
    m_quitting = true;
    QCloseEvent event;
    closeEvent(&event);
    // The base close only hides a window whose layout was never restored.
    QCoreApplication::quit();
}
