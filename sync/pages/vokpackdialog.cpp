/*
 * Downloads one pack through VokDataSyncController, shows the progress and then indexes the pack's
 * database on a worker thread. start() requests the pack, and the controller's signals drive the
 * rest; they carry a pack id, and those for other packs are ignored. A failure leaves the dialog
 * open with Retry enabled, while success, or a pack file that cannot be found, ends in
 * indexDone(), which closes it. m_packIid has to be set before start().
 */
#include "vokpackdialog.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVBoxLayout>

#include "apppref.h"
#include "tovwidgethelper.h"
#include "vokdatasynccontroller.h"
#include "vokunits.h"
#include "vokworkerregistry.h"

VokPackDialog::VokPackDialog(QWidget* parent)
    : TovDialog(parent)
{
    setObjectName(QStringLiteral("VokPackDialog"));
    helper()->setWindowTitle(AppPref::instance()->appName());
    // No close while the pack downloads; a failure gives it back (below).
    setButtonsEnabled(false);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("remindDialogsFrame"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_tip = new QLabel(tr("Downloading pack..."), frame);
    m_tip->setObjectName(QStringLiteral("pack_download_tip"));
    m_tip->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(m_tip);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Retry, frame);
    m_buttons->setCenterButtons(true);
    frameLayout->addWidget(m_buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    adjustSizeLater();

    connect(m_buttons, &QDialogButtonBox::clicked, this, &VokPackDialog::onBtnClicked);
    VokDataSyncController* controller = VokDataSyncController::instance();
    connect(controller, &VokDataSyncController::packDownloadSyncFinished, this, &VokPackDialog::onSyncPackFinished);
    connect(controller, &VokDataSyncController::packDownloadSyncFailed, this, &VokPackDialog::onSyncPackFailed);
    connect(controller, &VokDataSyncController::packDonwloadProgress, this, &VokPackDialog::onSyncPackProgress);
    connect(controller, &VokDataSyncController::packDownloadReceived, this, &VokPackDialog::onSyncPackReceived);
}

void VokPackDialog::start()
{
    requestPack();
}

// Serves the first attempt and each retry, so it puts the buttons and the tip back to the
// downloading state. A request the controller turns down is handled like a failed download, which
// enables Retry again.
void VokPackDialog::requestPack()
{
    m_buttons->setEnabled(false);
    setButtonsEnabled(false);
    m_tip->setText(tr("Downloading pack..."));
    if (!VokDataSyncController::instance()->downloadPack(m_packIid, false))
        onSyncPackFailed(m_packIid);
}

void VokPackDialog::onBtnClicked(QAbstractButton* button)
{
    if (m_buttons->standardButton(button) == QDialogButtonBox::Retry)
        requestPack();
}

void VokPackDialog::onSyncPackProgress(int id, int percent)
{
    if (id != m_packIid)
        return;
    m_tip->setText(tr("Downloading pack(%1%)").arg(percent));
}

void VokPackDialog::onSyncPackReceived(int id, qint64 bytes)
{
    if (id != m_packIid)
        return;
    m_tip->setText(tr("Downloading pack(%1)").arg(VokUnits::fileSize(bytes)));
}

void VokPackDialog::onSyncPackFailed(int id)
{
    if (id != m_packIid)
        return;
    m_buttons->setEnabled(true);
    // Without the server the user may leave the dialog, not only retry.
    setButtonsEnabled(true);
    m_tip->setText(tr("Downloading error"));
}

// Runs on the worker thread and touches no widgets. The connection is opened and used here because
// a Qt SQL connection belongs to the thread that created it. If the index already exists the
// statement fails, which gives a warning and false.
bool VokPackDialog::createQuestionIndex(const QString& path)
{
    const QString name = QStringLiteral("create_index");
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            made = query.exec(QStringLiteral("CREATE INDEX krecords_question ON krecords (question ASC)"));
            if (!made)
                qWarning() << "VokPackDialog::onSyncPackFinished" << query.lastError().text();
            db.close();
        }
    }
    // The block above has destroyed the database handle and the query by now; removing a
    // connection that is still in use makes Qt warn and can leak resources.
    QSqlDatabase::removeDatabase(name);
    return made;
}

// m_indexing stops a repeated signal from starting a second index build on the same file. Pack 12
// is looked up as "/packs/pack_12.rdb" in the pack folders.
void VokPackDialog::onSyncPackFinished(int id)
{
    if (id != m_packIid || m_indexing)
        return;
    const QString path =
        AppPref::findExistingFile(AppPref::instance()->packDirs(), QStringLiteral("/packs/pack_%1.rdb").arg(id));
    if (path.isEmpty()) {
        indexDone();
        return;
    }
    // Indexing a dictionary takes a while: a thread of its own, the dialog
    // stays responsive and closes when it is done.
    m_indexing = true;
    m_tip->setText(tr("Downloading pack(%1%)").arg(100));
    QThread* worker = QThread::create([path] { createQuestionIndex(path); });
    // The dialog lives in another thread than the one emitting, so indexDone() is queued and runs
    // in the dialog's own thread, where closing is allowed.
    connect(worker, &QThread::finished, this, &VokPackDialog::indexDone);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // Nothing can cut an index build short, but the program waits for it
    // at exit instead of tearing the database driver down beneath it.
    VokWorkerRegistry::instance()->addThread(worker, [] {});
}

// Reached with or without an index: a failed build does not keep the dialog open.
void VokPackDialog::indexDone()
{
    m_indexing = false;
    emit finished();
    close();
}
