// The main window's way into the vocabulary estimate and auto-play.
#include "mainwindow.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "evaluateoptionsheet.h"
#include "evaluatesheet.h"
#include "historysheet.h"
#include "playsheet.h"
#include "studyoptionsheet.h"
#include "vokdatasynccontroller.h"
#include "vokestvocabs.h"
#include "vokkbases.h"
#include "voklearncontroller.h"
#include "vokplaycontroller.h"

namespace {
// The level selector of a whole book.
constexpr int AllLevels = -100;
constexpr int HistoryRows = 10;
} // namespace

// ---- The vocabulary estimate ----

void MainWindow::ensureEvaluatePages()
{
    if (m_evaluateSheet)
        return;
    m_evaluateOptionSheet = new EvaluateOptionSheet(centralWidget());
    m_evaluateOptionSheet->setGeometry(centralWidget()->rect());
    adoptSheet(m_evaluateOptionSheet);
    m_evaluateSheet = new EvaluateSheet(centralWidget());
    m_evaluateSheet->setGeometry(centralWidget()->rect());
    adoptSheet(m_evaluateSheet);
    // The estimate page starts on the option page's signal, before it shows.
    m_evaluateSheet->setOptionSheet(m_evaluateOptionSheet);
    connect(m_evaluateOptionSheet, &EvaluateOptionSheet::evaluate, this, &MainWindow::onEvaluateStart);
    connect(m_evaluateOptionSheet, &EvaluateOptionSheet::showHistory, this, &MainWindow::onShowEvaluateHistory);
    connect(m_evaluateSheet, &EvaluateSheet::showHistory, this, &MainWindow::onShowEvaluateHistory);
    connect(m_evaluateSheet, &VokSheet::exitNotify, this, &MainWindow::onExitNofity);
}

EvaluateOptionSheet* MainWindow::evaluateOptionSheet()
{
    ensureEvaluatePages();
    return m_evaluateOptionSheet;
}

EvaluateSheet* MainWindow::evaluateSheet()
{
    ensureEvaluatePages();
    return m_evaluateSheet;
}

void MainWindow::onEvaluate()
{
    // The kbase whose figures the home page shows; the option page turns to
    // the first word kbase when that one cannot be estimated.
    const int kbiid = statKbaseId();
    makeRoom(LearnWidth, LearnHeight);
    ensureEvaluatePages();
    m_evaluateOptionSheet->showForKbase(kbiid);
    showSheet(m_evaluateOptionSheet);
}

void MainWindow::onEvaluateStart()
{
    showSheet(evaluateSheet());
}

void MainWindow::onShowEvaluateHistory(int kbiid)
{
    HistorySheet* sheet = historySheet();
    sheet->setTitle(tr("%1 estvocabs history").arg(VokKbases::instance()->kbase(kbiid).name));
    sheet->showHistory(VokEstvocabs::instance()->histories(kbiid, HistoryRows));
    showSheet(sheet);
}

// ---- Auto-play ----

PlaySheet* MainWindow::playSheet()
{
    if (m_playSheet)
        return m_playSheet;
    // Before the page exists: the dialog's choice shows the page before the
    // page's own connection starts it.
    connectStudyOptions();
    m_playSheet = new PlaySheet(centralWidget());
    m_playSheet->setGeometry(centralWidget()->rect());
    adoptSheet(m_playSheet);
    connect(VokDataSyncController::instance(), &VokDataSyncController::syncLinkDataFinished, m_playSheet,
            &PlaySheet::onDataArrived);
    return m_playSheet;
}

void MainWindow::onPlayOption()
{
    makeRoom(LearnWidth, LearnHeight);
    showSheet(playSheet());
}

void MainWindow::onPlay(const QString& bookId, int kbiid, int level, int count)
{
    // Play speaks: a book without its pack is offered with its voice data.
    if (!bookId.isEmpty() && !checkBookPack(bookId, 1))
        return;
    makeRoom(LearnWidth, LearnHeight);
    PlaySheet* sheet = playSheet();
    const QList<int> modes = StudyOptionSheet::modeList(bookId.isEmpty(), true, level);
    if (modes.size() != 1) {
        StudyOptionSheet::instance()->setup(bookId, kbiid, level, count, true);
        return;
    }
    sheet->start(modes.first(), bookId, kbiid, level, count);
    showSheet(sheet);
}

void MainWindow::onPlay(int index)
{
    PlaySheet* sheet = playSheet();
    showSheet(sheet);
    sheet->start(index);
}

void MainWindow::onStudyPlay(int index)
{
    PlaySheet* sheet = playSheet();
    showSheet(sheet);
    // The session's loaded items, by the keys the play controller reads
    // them under: mem ids for a kbase's review, else krecord ids.
    VokLearnController* session = VokLearnController::instance();
    const QString bookId = session->bookId();
    QVector<int> ids;
    for (int i = 0; i < session->count(); ++i) {
        const VokKrecord item = session->itemAt(i);
        ids << (bookId.isEmpty() ? item.mem.id : item.id);
    }
    sheet->startPlay(session->mode(), bookId, session->kbiid(), VokPlayController::NoLevel, ids.size(), ids, index);
}
