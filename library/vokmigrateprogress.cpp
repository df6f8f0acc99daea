/*
 * Shows a box with a progress bar while VokDataMigrate copies tables on its own thread.
 * startMigrate() makes the box before it starts the thread, the copy's signals then renew text and
 * bar, and a failure gets a second box. Boxes and bar are held by QPointer, so a signal arriving
 * after they are gone finds null and is dropped.
 */
#include "vokmigrateprogress.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QVariant>

#include "tovmessagebox.h"
#include "vokdatamigrate.h"

VokMigrateProgress::VokMigrateProgress(VokDataMigrate* migrate, QObject* parent)
    : QObject(parent), m_migrate(migrate)
{
    // The copy runs on its own thread; its signals arrive here queued.
    connect(m_migrate, &VokDataMigrate::log, this, &VokMigrateProgress::onLog);
    connect(m_migrate, &VokDataMigrate::progress, this, &VokMigrateProgress::onProgress);
    connect(m_migrate, &VokDataMigrate::migrateFinished, this, &VokMigrateProgress::onMigrateFinished);
}

VokMigrateProgress::~VokMigrateProgress()
{
    // A box that is already gone reads as null, and deleting null does nothing.
    delete m_box;
    delete m_failureBox;
}

TovMessageBox* VokMigrateProgress::box() const
{
    return m_box;
}

TovMessageBox* VokMigrateProgress::failureBox() const
{
    return m_failureBox;
}

void VokMigrateProgress::makeBox()
{
    m_box = new TovMessageBox(TovMessageBox::Alert, tr("begin migrate data..."), QString(),
                              QDialogButtonBox::NoButton);
    m_box->setProperty("notified", false);
    // The box goes away with the thread, not at the user's click.
    m_box->setCloseButtonVisible(false);
    m_box->setCloseButtonEnabled(false);
    m_bar = new QProgressBar(m_box);
    m_bar->setObjectName(QStringLiteral("migrateProgress"));
    m_bar->setTextVisible(false);
    // Counts tables, not rows; onProgress() sets the range again with the copy's own number.
    m_bar->setRange(0, VokDataMigrate::tableNames().size());
    m_bar->setValue(0);
    if (QLayout* bottom = m_box->buttonBox()->parentWidget()->layout())
        bottom->addWidget(m_bar);
    // Tied to the thread's end and not to the result, so the box closes after a failure as well.
    connect(m_migrate, &QThread::finished, m_box.data(), &QWidget::close);
    m_box->showDialog();
}

void VokMigrateProgress::startMigrate()
{
    // A box that still exists is used again.
    if (!m_box)
        makeBox();
    m_migrate->startMigrate();
}

void VokMigrateProgress::onLog(const QString& text)
{
    if (!m_box)
        return;
    QLabel* label = m_box->textLabel();
    const QFontMetrics metrics(label ? label->font() : QFont());
    m_box->setInformativeText(metrics.elidedText(text, Qt::ElideRight, TextWidth));
}

void VokMigrateProgress::onProgress(int tablesDone, int tableCount)
{
    if (!m_bar)
        return;
    m_bar->setRange(0, tableCount);
    m_bar->setValue(tablesDone);
}

void VokMigrateProgress::onMigrateFinished(int result, const QString& message)
{
    if (result != VokDataMigrate::Failed)
        return;
    // Replaces the report of an earlier failure, so that at most one is open.
    delete m_failureBox;
    m_failureBox = TovMessageBox::information(
        tr("The data of the previous version could not be migrated; it is kept and will be tried again at the "
           "next login.\n%1")
            .arg(message));
}
