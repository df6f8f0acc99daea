#include "vokpackdetailsheet.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

#include "vokbookpackservice.h"
#include "vokcontent.h"
#include "vokdatasynccontroller.h"
#include "vokpackdownloadagent.h"
#include "vokpacks.h"
#include "vokpacksync.h"
#include "vokunits.h"

namespace {

QLabel* namedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton* toggleButton(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QCoreApplication::translate("packdetail", text), parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

const char* const PackText = QT_TRANSLATE_NOOP("packdetail", "Download Pack");
const char* const VoiceText = QT_TRANSLATE_NOOP("packdetail", "Download Voice Pack");
const char* const PackDoneText = QT_TRANSLATE_NOOP("packdetail", "Pack Downloaded");
const char* const VoiceDoneText = QT_TRANSLATE_NOOP("packdetail", "Voice Pack Downloaded");

QSpacerItem* verticalSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

VokPackDetailSheet::VokPackDetailSheet(QWidget* parent)
    : VokSheet(parent)
{
    setObjectName(QStringLiteral("VokPackDetailSheet"));
    buildForm();
    connect(m_download, &QPushButton::clicked, this, &VokPackDetailSheet::onDownload);
    connect(m_downloadVoice, &QPushButton::clicked, this, &VokPackDetailSheet::onDownloadVoice);
    setToolbarVisible(false);
}

void VokPackDetailSheet::buildForm()
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("bookListFrame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* form = new QWidget(frame);
    form->setObjectName(QStringLiteral("packdetail"));
    form->setWindowTitle(QStringLiteral("Form"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(form);

    auto* layout = new QVBoxLayout(form);
    m_name = namedLabel("pack_name", QStringLiteral("pack name"), form);
    m_name->setWordWrap(true);
    layout->addWidget(m_name);

    auto* top = new QFrame(form);
    top->setObjectName(QStringLiteral("packTopFrame"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    // The buttons start at the pack name's edge, right under it.
    topLayout->setContentsMargins(0, 0, 0, 0);
    m_icon = namedLabel("pack_icon", QString(), top);
    topLayout->addWidget(m_icon);
    // No pack brings a cover to this page and the skins draw none: shown,
    // the empty label would leave a hole before the buttons.
    m_icon->hide();
    auto* actions = new QFrame(top);
    actions->setObjectName(QStringLiteral("packActionFrame"));
    auto* grid = new QGridLayout(actions);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    m_download = toggleButton("download", PackText, actions);
    m_packSize = namedLabel("pack_size", QStringLiteral("pack size"), actions);
    m_progress = namedLabel("progress", QStringLiteral("progress"), actions);
    m_downloadVoice = toggleButton("downloadVoice", VoiceText, actions);
    m_voiceSize = namedLabel("voice_pack_size", QStringLiteral("voice size"), actions);
    m_voiceProgress = namedLabel("voice_progress", QStringLiteral("voice progress"), actions);
    // No spacers above and below the buttons: they would keep the height of
    // a cover and take a share of a tall page's room as a gap.
    grid->addWidget(m_download, 2, 0);
    grid->addWidget(m_packSize, 2, 1);
    grid->addWidget(m_progress, 2, 2);
    grid->addWidget(m_downloadVoice, 3, 0);
    grid->addWidget(m_voiceSize, 3, 1);
    grid->addWidget(m_voiceProgress, 3, 2);
    grid->setColumnStretch(1, 1);
    topLayout->addWidget(actions, 1);
    layout->addWidget(top);

    m_descs = new QTextEdit(form);
    m_descs->setObjectName(QStringLiteral("pack_descs"));
    m_descs->setReadOnly(true);
    m_descs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_descs);
    m_booksCount = namedLabel("books_count", QStringLiteral("books count"), form);
    layout->addWidget(m_booksCount);
    m_bookList = new QTextEdit(form);
    m_bookList->setObjectName(QStringLiteral("pack_list"));
    m_bookList->setReadOnly(true);
    layout->addWidget(m_bookList);
    layout->addItem(verticalSpacer());
    addCenterWidget(frame);
}

void VokPackDetailSheet::setPack(int iid)
{
    m_packIid = iid;
    const VokPack pack = VokPacks::instance()->pack(iid);
    m_hasVoicePack = pack.has_voice_pack;
    setTitle(pack.name);
    m_name->setText(pack.name);
    m_booksCount->setText(tr("This book package consists of %1 books,%2 sub-books.")
                              .arg(pack.books0_count)
                              .arg(pack.books_count));
    m_packSize->setText(tr("Books Pack: %1").arg(Vok::formatFileSize(pack.dbsize)));
    m_voiceSize->setText(pack.has_voice_pack ? tr("Voices Pack: %1").arg(Vok::formatFileSize(pack.voicesize)) : QString());
    // Without voices the voice row is gone, not an empty line under the button.
    m_voiceSize->setVisible(m_hasVoicePack);
    m_voiceProgress->setVisible(m_hasVoicePack);
    m_descs->setVisible(!pack.desc.isEmpty());
    m_descs->setPlainText(pack.desc);
    QString books;
    const int shown = qMin(pack.books0_count, pack.books.size());
    for (int i = 0; i < shown; ++i)
        books += pack.books.at(i).name + QLatin1Char('\n');
    m_bookList->setPlainText(books);

    if (!m_agent) {
        m_agent = new VokPackDownloadAgent(this);
        connect(m_agent, &VokPackDownloadAgent::packDownloadSyncStarted, this, &VokPackDetailSheet::onSyncPackStarted);
        connect(m_agent, &VokPackDownloadAgent::packDownloadSyncFinished, this,
                &VokPackDetailSheet::onSyncPackFinished);
        connect(m_agent, &VokPackDownloadAgent::packDownloadSyncCanceled, this,
                &VokPackDetailSheet::onSyncPackCanceled);
        connect(m_agent, &VokPackDownloadAgent::packDownloadSyncFailed, this, &VokPackDetailSheet::onSyncPackFailed);
        connect(m_agent, &VokPackDownloadAgent::packDonwloadProgress, this, &VokPackDetailSheet::onSyncPackProgress);
        connect(m_agent, &VokPackDownloadAgent::packDownloadReceived, this, &VokPackDetailSheet::onSyncPackReceived);
    }
    m_agent->setPack(iid);

    int bookState = VokPackDownloadAgent::Missing;
    if (VokBookPackService::instance()->isInstalled(iid) && !VokPackSync::isOutdated(iid, false))
        bookState = VokPackDownloadAgent::NothingToDownload;
    else if (VokDataSyncController::instance()->packDownloadState(iid) != -1)
        bookState = VokPackDownloadAgent::Requested;
    showState(m_download, bookState);
    showState(m_downloadVoice, m_agent->downloadState(true));
    m_progress->clear();
    m_voiceProgress->clear();
    // A download under way (started on another page too) shows its percent
    // once it has one, or its bytes so far.
    if (m_download->isChecked())
        showProgress(m_download, false);
    if (m_downloadVoice->isChecked())
        showProgress(m_downloadVoice, true);
    setFocus();
}

QString VokPackDetailSheet::buttonText(QPushButton* button)
{
    return QCoreApplication::translate("packdetail", button == m_downloadVoice ? VoiceText : PackText);
}

void VokPackDetailSheet::showState(QPushButton* button, int state)
{
    const bool voice = button == m_downloadVoice;
    // A pack without voices has no voice button; a pack here says so in its
    // button, which keeps its place so the labels beside it stay where they are.
    button->setVisible(!voice || m_hasVoicePack);
    const bool done = state == VokPackDownloadAgent::NothingToDownload;
    // A download under way is shown pressed in, with its percent; a click on
    // it stops it, and the button says so by letting go of it.
    button->setEnabled(!done);
    button->setChecked(state == VokPackDownloadAgent::Requested);
    const QString text = buttonText(button);
    const QString doneText = QCoreApplication::translate("packdetail", voice ? VoiceDoneText : PackDoneText);
    button->setText(done ? doneText : text);
    // As wide as the widest of its texts, so the labels beside it stay put.
    const QFontMetrics metrics = button->fontMetrics();
    const int around = button->sizeHint().width() - metrics.horizontalAdvance(button->text());
    // Bytes so far of a download of unknown length: as wide as hundreds of
    // megabytes.
    constexpr qint64 ManyBytes = 999LL * 1024 * 1024;
    const int widest = qMax(
        qMax(metrics.horizontalAdvance(percentText(text, 100)), metrics.horizontalAdvance(bytesText(text, ManyBytes))),
        metrics.horizontalAdvance(doneText));
    button->setMinimumWidth(around + widest);
}

QString VokPackDetailSheet::percentText(const QString& text, int percent)
{
    return text + QStringLiteral(" - %1%").arg(percent);
}

QString VokPackDetailSheet::bytesText(const QString& text, qint64 bytes)
{
    return text + QStringLiteral(" - ") + VokUnits::fileSize(bytes);
}

void VokPackDetailSheet::showPercent(QPushButton* button, int percent)
{
    if (percent > 0 && button->isChecked())
        button->setText(percentText(buttonText(button), percent));
}

void VokPackDetailSheet::showBytes(QPushButton* button, qint64 bytes)
{
    if (bytes > 0 && button->isChecked())
        button->setText(bytesText(buttonText(button), bytes));
}

void VokPackDetailSheet::showProgress(QPushButton* button, bool voice)
{
    const int percent = m_agent->downloadPercent(voice);
    if (percent > 0)
        showPercent(button, percent);
    else
        showBytes(button, m_agent->downloadBytes(voice));
}

void VokPackDetailSheet::toggle(QPushButton* button, bool voice)
{
    // The button has toggled already: checked asks to start, unchecked to
    // stop the download under way. A download is never asked for twice: a
    // second click on a running one stops it.
    const bool start = button->isChecked();
    bool done = false;
    if (m_agent)
        done = start ? m_agent->startDownload(voice) : m_agent->cancelDownload(voice);
    if (done)
        showState(button, start ? VokPackDownloadAgent::Requested : VokPackDownloadAgent::Missing);
    else
        button->setChecked(!start);
}

void VokPackDetailSheet::onDownload()
{
    toggle(m_download, false);
}

void VokPackDetailSheet::onDownloadVoice()
{
    toggle(m_downloadVoice, true);
}

QPushButton* VokPackDetailSheet::buttonFor(int id) const
{
    if (id < 0)
        return m_downloadVoice;
    return id == m_packIid && id > 0 ? m_download : nullptr;
}

QLabel* VokPackDetailSheet::progressFor(int id) const
{
    if (id < 0)
        return m_voiceProgress;
    return id == m_packIid && id > 0 ? m_progress : nullptr;
}

void VokPackDetailSheet::onSyncPackStarted(int id)
{
    if (QPushButton* button = buttonFor(id))
        showState(button, VokPackDownloadAgent::Requested);
}

void VokPackDetailSheet::onSyncPackFinished(int id)
{
    if (QPushButton* button = buttonFor(id)) {
        showState(button, VokPackDownloadAgent::NothingToDownload);
        progressFor(id)->clear();
    }
}

void VokPackDetailSheet::onSyncPackCanceled(int id)
{
    if (QPushButton* button = buttonFor(id))
        showState(button, VokPackDownloadAgent::Missing);
}

void VokPackDetailSheet::onSyncPackFailed(int id)
{
    if (QPushButton* button = buttonFor(id)) {
        showState(button, VokPackDownloadAgent::Missing);
        progressFor(id)->setText(tr("Download failed, please try again."));
    }
}

void VokPackDetailSheet::onSyncPackProgress(int id, int percent)
{
    QLabel* label = progressFor(id);
    if (!label)
        return;
    label->setText(QStringLiteral("%1%").arg(percent));
    // Progress of a download this page did not see start (queued before it
    // was opened) shows it under way as well.
    QPushButton* button = buttonFor(id);
    if (!button->isChecked())
        showState(button, VokPackDownloadAgent::Requested);
    showPercent(button, percent);
}

void VokPackDetailSheet::onSyncPackReceived(int id, qint64 bytes)
{
    QLabel* label = progressFor(id);
    if (!label)
        return;
    label->setText(VokUnits::fileSize(bytes));
    QPushButton* button = buttonFor(id);
    if (!button->isChecked())
        showState(button, VokPackDownloadAgent::Requested);
    showBytes(button, bytes);
}
