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
    connect(m_currentBook, &CurrentBookWidget::learnClicked, this, &MainWindow::onLearnCurrentBook);
    connect(m_currentBook, &CurrentBookWidget::showBookSheet, this, &MainWindow::onChangeBook);
    connect(m_currentBook, &CurrentBookWidget::showStatBar, this, &MainWindow::onShowStatBar);
    connect(m_currentBook, &CurrentBookWidget::showBook, this, &MainWindow::onShowStatBar);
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

void MainWindow::onChangeBook()
{
    // Until the book list comes: the books of the current kbase in a menu.
    int kbiid = m_currentBook->book().kbiid;
    if (kbiid <= 0)
        kbiid = VokKalvo::instance()->kbiid();
    QVector<VokBook> books;
    VokBooks::instance()->bookList(books, kbiid, 1);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("chooseBookMenu"));
    const QString current = AppPref::instance()->currentBookId();
    for (const VokBook& book : qAsConst(books)) {
        QAction* action = menu.addAction(book.displayName());
        action->setData(book._id);
        action->setCheckable(true);
        action->setChecked(book._id == current && !AppPref::instance()->isCurrentBookUnset());
    }
    if (books.isEmpty())
        menu.addAction(tr("No book is installed"))->setEnabled(false);
    // The exam options ask too, while the panel is hidden under their page.
    const QPoint at = m_currentBook->isVisible() ? m_currentBook->mapToGlobal(m_currentBook->rect().bottomLeft())
                                                 : QCursor::pos();
    QAction* chosen = menu.exec(at);
    if (chosen && chosen->data().isValid())
        AppPref::instance()->setCurrentBookId(chosen->data().toString());
}

void MainWindow::onShowStatBar(const QString& bookId)
{
    // Until the item list comes: the book's ranks in a small window.
    const VokBook book = VokBooks::instance()->bookById(bookId);
    if (book._id.isEmpty())
        return;
    auto* dialog = new TovDialog(this);
    dialog->setObjectName(QStringLiteral("bookRanksDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 8, 16, 16);
    auto* title = new QLabel(book.displayName(), dialog);
    title->setObjectName(QStringLiteral("bookRanksTitle"));
    layout->addWidget(title);
    auto* chart = new VokStatWidget(dialog, false, false);
    chart->setObjectName(QStringLiteral("bookRanks"));
    // The rows open nothing here.
    chart->setAttribute(Qt::WA_TransparentForMouseEvents);
    chart->setKbaseMode(false);
    chart->onBookStatChanged(book._id);
    layout->addWidget(chart);
    dialog->setMinimumWidth(300);
    dialog->releaseAndAdjust();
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
    // Cards waiting for content fetched from the server show it once it came.
    connect(VokLinkDataRelay::instance(), &VokLinkDataRelay::syncLinkDataFinished, m_learnSheet,
            &LearnSheet::onSyncLinkDataFinished);
    connect(m_learnSheet, &LearnSheet::setting, this, &MainWindow::onLearnSetting);
    // A card's comments button opens the krecord's comments.
    connect(m_learnSheet, &LearnSheet::commentsRequested, this, &KrecordCommentDialog::openFor);
    connect(m_learnSheet, &LearnSheet::play, this, &MainWindow::onStudyPlay);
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

void MainWindow::onEnterPack(int packId)
{
    VokPackDetailSheet* page = packDetailSheet();
    page->setPack(packId);
    showSheet(page);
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

void MainWindow::onRemindLearn(int mode, int count, const QString& bookId, int kbiid)
{
    if (bookId.isEmpty()) {
        TovMessageBox::information(tr("No default book for this kbase"), QString(), true);
        return;
    }
    makeRoom(LearnWidth, LearnHeight);
    learnSheet();
    StudyOptionSheet::instance()->emitChoice(mode, count, bookId, kbiid);
}

void MainWindow::onLearnFinished(int learned, const QString& bookId, int kbiid)
{
    VokLog::info(QStringLiteral("MainWindow::onLearnFinished %1 items of book %2, kbase %3.")
                     .arg(learned)
                     .arg(bookId)
                     .arg(kbiid));
    // A shared note tells how many were learned just now.
    if (!VokSessionController::isVisitor())
        VokShareDlg::instance()->setLearnedCount(learned);
    // The figures of what was learned are counted again.
    VokReminderController* reminder = VokReminderController::instance();
    int bits = 0;
    if (kbiid != 0) {
        reminder->queueKbaseId(kbiid);
        bits |= VokReminderController::KbaseRankCountsBit;
    }
    if (!bookId.isEmpty()) {
        reminder->queueBookId(bookId);
        bits |= VokReminderController::BookRankCountsBit;
    }
    if (bits)
        reminder->addTask(bits);
    refreshCurrentBook();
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
    // The kbase of the current book stands for the one the learning
    // figures of the home page show.
    const QString bookId = AppPref::instance()->currentBookId();
    const int kbiid = bookId.isEmpty() ? 0 : VokBooks::instance()->bookById(bookId).kbiid;
    ensureExamPages();
    m_examOptionSheet->showSheet(kbiid);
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
