#include "mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "booktextsheet.h"
#include "currentbookwidget.h"
#include "dictsheet.h"
#include "vokpackdetailsheet.h"
#include "voksharedlg.h"
#include "dictview.h"
#include "examoptionsheet.h"
#include "examsheet.h"
#include "historysheet.h"
#include "krecordcommentdialog.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "registersheet.h"
#include "studyoptionsheet.h"
#include "tovdialog.h"
#include "tovmessagebox.h"
#include "vokbook.h"
#include "vokbooklistsheet.h"
#include "vokbooks.h"
#include "vokdict.h"
#include "vokexams.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "voklinkdatarelay.h"
#include "voklog.h"
#include "voklogsheet.h"
#include "vokremindercontroller.h"
#include "vokmediahelpers.h"
#include "vokpref.h"
#include "voksessioncontroller.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "vokstatwidget.h"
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
    buildCurrentBookPanel();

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
    // No count of the reminder thread outlives the window that asked for it.
    if (VokReminderController::hasInstance())
        VokReminderController::instance()->cancelAndWait();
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
    // A book's children and a shortcut's books are made anew each time.
    if (qobject_cast<VokBookListSheet*>(sheet) && sheet != m_bookListSheet)
        sheet->deleteLater();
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

void MainWindow::buildCurrentBookPanel()
{
    auto* layout = new QVBoxLayout(centralWidget());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addStretch(1);
    m_currentBook = new CurrentBookWidget(centralWidget());
    layout->addWidget(m_currentBook);
    m_examButton = new QPushButton(tr("Take an exam"), centralWidget());
    m_examButton->setObjectName(QStringLiteral("examEntry"));
    m_examButton->setFocusPolicy(Qt::NoFocus);
    layout->addSpacing(12);
    layout->addWidget(m_examButton, 0, Qt::AlignHCenter);
    buildStudyEntries(layout);
    // Until the tool bar comes, the dictionary is opened from here too.
    m_dictButton = new QPushButton(tr("Dictionary"), centralWidget());
    m_dictButton->setObjectName(QStringLiteral("dictEntry"));
    m_dictButton->setFocusPolicy(Qt::NoFocus);
    layout->addSpacing(12);
    layout->addWidget(m_dictButton, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    connectNavigation();
    connect(m_examButton, &QPushButton::clicked, this, &MainWindow::onExam);
    connect(m_dictButton, &QPushButton::clicked, this, &MainWindow::onOpenDict);
    AppPref* pref = AppPref::instance();
    connect(pref, &AppPref::currentBookChanged, this, &MainWindow::refreshCurrentBook);
    connect(pref, &AppPref::currentUserChanged, this, &MainWindow::refreshCurrentBook);
    connect(VokSessionController::instance(), &VokSessionController::loginSucceed, this,
            &MainWindow::refreshCurrentBook);
    // The panel's counts come from the reminder thread.
    VokReminderController::instance()->start();
    // What is left of the day's tasks goes into a shared progress note.
    connect(VokReminderController::instance(), &VokReminderController::taskInfoChanged, this,
            [this](const QVariant& tasks) {
                m_itemsToLearn = 0;
                for (const VokMem::Task& task : tasks.value<VokTaskMap>())
                    m_itemsToLearn += task.newLeft + task.due;
            });
    refreshCurrentBook();
}

void MainWindow::onShare()
{
    VokShareDlg::instance()->start(m_itemsToLearn);
}

void MainWindow::refreshCurrentBook()
{
    m_currentBook->onCurrentBookChanged();
    // The kbases are known once a user's data is open.
    m_dictButton->setVisible(VokKbases::instance()->hasDictBook());
    QVector<VokKbase> evaluable;
    m_evaluateButton->setVisible(VokKbases::instance()->evaluableKbases(evaluable) > 0);
}

DictSheet* MainWindow::dictSheet()
{
    if (m_dictSheet)
        return m_dictSheet;
    m_dictSheet = new DictSheet(centralWidget());
    m_dictSheet->hide();
    connect(m_dictSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    // A rank changed on a card changes the learning figures.
    connect(m_dictSheet, &DictSheet::dictFinished, this, &MainWindow::refreshCurrentBook);
    connect(m_dictSheet->view(), &DictView::commentsRequested, this, &KrecordCommentDialog::openFor);
    return m_dictSheet;
}

VokPackDetailSheet* MainWindow::packDetailSheet()
{
    if (!m_packDetailSheet) {
        m_packDetailSheet = new VokPackDetailSheet(centralWidget());
        adoptSheet(m_packDetailSheet);
    }
    return m_packDetailSheet;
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

void MainWindow::onLearnSetting()
{
    VokLog::info(QStringLiteral("MainWindow::onLearnSetting (the settings page comes later)."));
}

void MainWindow::ensureExamPages()
{
    if (m_examSheet)
        return;
    m_examOptionSheet = new ExamOptionSheet(centralWidget());
    m_examOptionSheet->hide();
    m_examOptionSheet->setGeometry(centralWidget()->rect());
    connect(m_examOptionSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    connect(m_examOptionSheet, &ExamOptionSheet::showBookSheet, this, &MainWindow::onChangeBook,
            Qt::QueuedConnection);
    connect(m_examOptionSheet, &ExamOptionSheet::startExam, this, &MainWindow::onStartExam);
    connect(m_examOptionSheet, &ExamOptionSheet::showHistory, this, &MainWindow::onShowExamHistory);

    m_examSheet = new ExamSheet(centralWidget());
    m_examSheet->hide();
    m_examSheet->setGeometry(centralWidget()->rect());
    connect(m_examSheet, &ExamSheet::getKrecordsSucceed, this, &MainWindow::onShowExam);
    connect(m_examSheet, &ExamSheet::showHistory, this, &MainWindow::onShowExamHistory);
    connect(m_examSheet, &ExamSheet::commentsRequested, this, &KrecordCommentDialog::openFor);
    connect(m_examSheet, &VokSheet::exitNotify, this, &MainWindow::onExitNofity);
    connect(m_examSheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
}

ExamOptionSheet* MainWindow::examOptionSheet()
{
    ensureExamPages();
    return m_examOptionSheet;
}

ExamSheet* MainWindow::examSheet()
{
    ensureExamPages();
    return m_examSheet;
}

void MainWindow::onExam()
{
    ensureExamPages();
    m_examOptionSheet->showSheet(statKbaseId());
    showSheet(m_examOptionSheet);
}

void MainWindow::onStartExam(const QString& bookId, int kbiid, int range, int count, int questionType)
{
    const VokBook book = VokBooks::instance()->bookById(bookId);
    const int pack = book.usablePackId();
    if (pack == 0 || pack == -2) {
        TovMessageBox::information(tr("The book %1 need download from server").arg(book.displayName()), QString(),
                                   true);
        return;
    }
    if (book.itemCount(true) == 0) {
        TovMessageBox::information(tr("No item in this book."), QString(), true);
        return;
    }
    examSheet()->start(bookId, kbiid, range, count, questionType);
}

void MainWindow::onShowExam(bool found)
{
    if (found) {
        makeRoom(LearnWidth, LearnHeight);
        m_examOptionSheet->closeSheet();
        showSheet(m_examSheet);
        return;
    }
    if (m_examOptionSheet->property("showInfo").toBool())
        return;
    m_examOptionSheet->setProperty("showInfo", true);
    QString text;
    switch (m_examOptionSheet->range()) {
    case 0:
        text = tr("You have not completed entries in this books.");
        break;
    case 1:
        text = tr("You do not have to learn the course entry.");
        break;
    default:
        text = tr("No item in this book.");
        break;
    }
    TovMessageBox* box = TovMessageBox::information(text, QString(), true);
    box->setObjectName(QStringLiteral("finishStudy"));
    connect(box, &TovMessageBox::clicked, m_examOptionSheet, &ExamOptionSheet::onMsgClicked);
}

void MainWindow::onShowExamHistory(const QString& bookId)
{
    const QString name = VokBooks::instance()->bookById(bookId).displayName();
    HistorySheet* sheet = historySheet();
    sheet->setTitle(tr("%1 exams history").arg(name));
    sheet->showHistory(VokExams::instance()->histories(bookId, 10));
    showSheet(sheet);
}

HistorySheet* MainWindow::historySheet()
{
    if (!m_historySheet) {
        m_historySheet = new HistorySheet(centralWidget());
        m_historySheet->hide();
        m_historySheet->setGeometry(centralWidget()->rect());
        connect(m_historySheet, &VokSheet::goBack, this, &MainWindow::onSheetClosed);
    }
    return m_historySheet;
}

