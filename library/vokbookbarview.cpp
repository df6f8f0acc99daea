/*
 * Fills and drives the header above one book. setBook is the entry point: it looks up the book,
 * its favourite mark and its pack, then sets texts and visibility, stopping early for a notebook.
 * Clicks on the download buttons go to the agent, whose signals come back to the onSyncPack slots;
 * these change the buttons first and then settle the frame and labels around them. In those slots
 * a negative id stands for the voice pack. The second of the last favourite change is shared by
 * the bars.
 */
#include "vokbookbarview.h"

#include <climits>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "tovtipwidget.h"
#include "vokbookpackservice.h"
#include "vokbooks.h"
#include "vokclock.h"
#include "vokcontent.h"
#include "vokfavbook.h"
#include "vokpackdownloadagent.h"
#include "vokpacks.h"
#include "vokunits.h"
#include "vokusers.h"
#include "vokwidgetutils.h"

namespace {
// The second of the last favourite change of any bar: a second click in
// the same second is a double click, not a change of mind.
qint64 g_lastFavoriteSecond = -1;

// Whole seconds, the rest cut off by the division: 5200 ms and 5900 ms are both second 5, 6100 ms
// is second 6.
qint64 currentSecond()
{
    return VokClock::instance()->msecsSinceEpoch() / 1000;
}
} // namespace

VokBookBarView::VokBookBarView(QWidget* parent, VokPackDownloadAgent* agent)
    : QFrame(parent)
{
    if (agent)
        adoptAgent(agent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(10);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("bkName"));
    // Ignored lets the label be narrower than its text, so a long name does not widen the page;
    // elideTitle then fits the text to the width.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_fav = new QToolButton(this);
    m_fav->setObjectName(QStringLiteral("fav"));
    m_fav->setCheckable(true);
    m_fav->setFocusPolicy(Qt::NoFocus);
    titleLine->addWidget(m_title, 1);
    titleLine->addWidget(m_fav);
    layout->addLayout(titleLine);

    m_facts = new QLabel(this);
    m_facts->setObjectName(QStringLiteral("author"));
    layout->addWidget(m_facts);

    m_buttonFrame = new QFrame(this);
    m_buttonFrame->setObjectName(QStringLiteral("bookBarButtonsFrame"));
    m_buttonFrame->setFrameShape(QFrame::NoFrame);
    auto* buttons = new QHBoxLayout(m_buttonFrame);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    m_learn = addButton(m_buttonFrame, "learn", tr("Learn"), false);
    m_play = addButton(m_buttonFrame, "play", QCoreApplication::translate("VokKrecordView", "Play"), false);
    m_read = addButton(m_buttonFrame, "read", tr("Read Book"), false);
    m_download = addButton(m_buttonFrame, "download", downloadTitle(false), true);
    m_downloadVoice = addButton(m_buttonFrame, "downloadVoice", downloadTitle(true), true);
    buttons->addStretch();
    layout->addWidget(m_buttonFrame);

    auto* packFrame = new QFrame(this);
    auto* packLayout = new QVBoxLayout(packFrame);
    packLayout->setContentsMargins(0, 0, 0, 0);
    packLayout->setSpacing(0);
    m_pack = new QLabel(packFrame);
    m_pack->setObjectName(QStringLiteral("pack"));
    m_pack->setWordWrap(true);
    m_packSize = new QLabel(packFrame);
    m_packSize->setObjectName(QStringLiteral("packSize"));
    packLayout->addWidget(m_pack);
    packLayout->addWidget(m_packSize);
    layout->addWidget(packFrame);

    m_introTitle = new QLabel(tr("intro"), this);
    m_introTitle->setObjectName(QStringLiteral("introTitle"));
    m_intro = new QLabel(this);
    m_intro->setObjectName(QStringLiteral("bookIntro"));
    m_intro->setWordWrap(true);
    layout->addWidget(m_introTitle);
    layout->addWidget(m_intro);

    connect(m_fav, &QToolButton::clicked, this, &VokBookBarView::onFavorite);
    // The skin picks the star by the property "favourite": a style sheet sets
    // an icon only as it polishes the button, and never by a state such as
    // :checked.
    connect(m_fav, &QToolButton::toggled, m_fav, [this](bool favourite) {
        // Tied to toggled rather than clicked, because setBook and the reverts in onFavorite use
        // setChecked, which does not emit clicked.
        m_fav->setProperty("favourite", favourite);
        Vok::repolish(m_fav);
    });
    connect(m_learn, &QPushButton::clicked, this, &VokBookBarView::onLearn);
    connect(m_play, &QPushButton::clicked, this, &VokBookBarView::play);
    connect(m_read, &QPushButton::clicked, this, &VokBookBarView::read);
    connect(m_download, &QPushButton::clicked, this, &VokBookBarView::onDownload);
    connect(m_downloadVoice, &QPushButton::clicked, this, &VokBookBarView::onDownloadVoice);
}

// The parent must already have its layout, since the button is appended to it; the order of the
// calls is the order in the row.
QPushButton* VokBookBarView::addButton(QWidget* parent, const char* name, const QString& text, bool checkable)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    parent->layout()->addWidget(button);
    return button;
}

QString VokBookBarView::downloadTitle(bool voice)
{
    return voice ? tr("Download Voice Pack") : tr("Download Pack");
}

void VokBookBarView::setFavoriteTip(bool favorite)
{
    m_fav->setToolTip(favorite ? tr("Delete from Favorite") : tr("Add to Favorite"));
}

void VokBookBarView::setBook(const QString& bookId)
{
    m_bookId = bookId;
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // Without the test for an empty id, no book and a user without a notebook would compare equal
    // and count as a notebook.
    const bool notebook = !bookId.isEmpty() && bookId == VokUsers::instance()->currentNotebookId();

    const bool favorite =
        !bookId.isEmpty() && VokFavBook::instance()->isFav(AppPref::instance()->currentUserId(), bookId);
    m_fav->setVisible(!bookId.isEmpty() && !notebook);
    m_fav->setChecked(favorite);
    setFavoriteTip(favorite);

    const bool learnable = book.type != 1 && book.type != 2;
    m_learn->setVisible(learnable);
    m_play->setVisible(learnable);

    // The full name is kept in a property, as the label's own text may be cut; elideTitle starts
    // from it at each new width.
    setProperty("bookName", book.name);
    elideTitle();
    updateInfoLine();

    // Returns before an agent would be made. The button frame must still be settled, as Learn and
    // Play may be shown.
    if (notebook) {
        for (QWidget* widget :
             {static_cast<QWidget*>(m_read), static_cast<QWidget*>(m_download), static_cast<QWidget*>(m_downloadVoice),
              static_cast<QWidget*>(m_pack), static_cast<QWidget*>(m_packSize), static_cast<QWidget*>(m_introTitle),
              static_cast<QWidget*>(m_intro)})
            widget->hide();
        updateButtonFrame();
        return;
    }

    if (!m_agent)
        adoptAgent(new VokPackDownloadAgent(this));
    // 0 means that none of the listed packs is available; the book's own pkiid is used then.
    m_packId = VokBookPackService::instance()->firstAvailablePack(book.pkiids);
    if (m_packId == 0)
        m_packId = book.pkiid;
    // The queries below name no pack, so the agent must be given it before them.
    m_agent->setPack(m_packId);

    const int state = m_agent->downloadState(false);
    const int voiceState = m_agent->downloadState(true);
    setDownloadState(m_download, state, false);
    setDownloadState(m_downloadVoice, voiceState, true);
    // A download under way (started on another page too) shows its percent,
    // or its bytes so far.
    for (const bool voice : {false, true}) {
        if ((voice ? voiceState : state) != VokPackDownloadAgent::Requested)
            continue;
        // The slots tell the two downloads apart by sign: for pack 12 the book pack is 12 and the
        // voice pack -12.
        const int id = voice ? -m_packId : m_packId;
        const int percent = m_agent->downloadPercent(voice);
        // A percent wins over bytes: at 40 percent bytes becomes -1 and the title ends in " -
        // 40%". With neither above 0 the plain title from setDownloadState stays.
        const qint64 bytes = percent > 0 ? -1 : m_agent->downloadBytes(voice);
        if (percent > 0)
            onSyncPackProgress(id, percent);
        else if (bytes > 0)
            onSyncPackReceived(id, bytes);
    }
    if (state == VokPackDownloadAgent::NothingToDownload && voiceState == VokPackDownloadAgent::NothingToDownload) {
        m_pack->hide();
        m_packSize->hide();
    } else {
        fillPackLabels();
    }

    const QString intro = VokBooks::instance()->textByBookId(bookId, QStringLiteral("intro"), 0);
    m_intro->setText(intro);
    m_introTitle->setVisible(!intro.isEmpty());
    m_intro->setVisible(!intro.isEmpty());
    m_read->setVisible(!VokBooks::instance()->textByBookId(bookId, QStringLiteral("text"), 0).isEmpty());
    // Comes last, because it reads the visibility that the steps above gave the buttons.
    updateButtonFrame();
}

// The bar becomes the agent's parent and so deletes it. This runs at most once per bar, from the
// constructor or from the first setBook that needs an agent, so no signal is connected twice.
void VokBookBarView::adoptAgent(VokPackDownloadAgent* agent)
{
    m_agent = agent;
    m_agent->setParent(this);
    connect(m_agent, &VokPackDownloadAgent::packDownloadSyncStarted, this, &VokBookBarView::onSyncPackStarted);
    connect(m_agent, &VokPackDownloadAgent::packDownloadSyncFinished, this, &VokBookBarView::onSyncPackFinished);
    connect(m_agent, &VokPackDownloadAgent::packDownloadSyncCanceled, this, &VokBookBarView::onSyncPackCanceled);
    connect(m_agent, &VokPackDownloadAgent::packDonwloadProgress, this, &VokBookBarView::onSyncPackProgress);
    connect(m_agent, &VokPackDownloadAgent::packDownloadReceived, this, &VokBookBarView::onSyncPackReceived);
}

// Setting the title drops a percent or size left from an earlier book. A button with nothing to
// fetch keeps its old text, but is hidden.
void VokBookBarView::setDownloadState(QPushButton* button, int state, bool voice)
{
    if (state != VokPackDownloadAgent::NothingToDownload)
        button->setText(downloadTitle(voice));
    button->setVisible(state != VokPackDownloadAgent::NothingToDownload);
    button->setChecked(state == VokPackDownloadAgent::Requested);
}

void VokBookBarView::fillPackLabels()
{
    const VokPack pack = VokPacks::instance()->pack(m_packId);
    if (pack.iid == 0) {
        // Nothing to say about a pack the catalogue does not know.
        m_pack->hide();
        m_packSize->hide();
        return;
    }
    m_pack->setText(tr("This book is included in \"%1\", this package consists of %2 books,%3 sub-books.")
                        .arg(pack.name)
                        .arg(pack.books0_count)
                        .arg(pack.books_count));
    // The book pack's size is always listed, the voice size only when the pack has a voice pack.
    QStringList sizes{tr("Books Pack: %1").arg(VokUnits::fileSize(pack.dbsize))};
    if (pack.has_voice_pack)
        sizes << tr("Voices Pack: %1").arg(VokUnits::fileSize(pack.voicesize));
    m_packSize->setText(VokUnits::list(sizes));
    m_pack->show();
    m_packSize->show();
}

void VokBookBarView::updateInfoLine()
{
    m_facts->setText(VokBooks::instance()->bookToolTip(VokBooks::instance()->bookById(m_bookId)));
}

void VokBookBarView::elideTitle()
{
    const QString name = property("bookName").toString();
    // A label 200 pixels wide leaves 194 for the text. The tooltip carries the full name only when
    // it was cut and is emptied otherwise, so that an earlier one does not stay.
    const QString elided = m_title->fontMetrics().elidedText(name, Qt::ElideRight, m_title->width() - TitleSlack);
    m_title->setText(elided);
    m_title->setToolTip(elided == name ? QString() : name);
}

void VokBookBarView::updateButtonFrame()
{
    bool any = false;
    // isHidden asks about the button itself. isVisible is also false while a parent is hidden, so
    // a frame hidden once could never come back.
    for (QPushButton* button : {m_learn, m_play, m_read, m_download, m_downloadVoice})
        any = any || !button->isHidden();
    m_buttonFrame->setVisible(any);
}

// Before the first show the label may not have its final width and font, so the title is cut again
// here.
void VokBookBarView::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    updateButtonFrame();
    elideTitle();
}

void VokBookBarView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elideTitle();
}

void VokBookBarView::onLearn()
{
    if (m_bookId.isEmpty())
        return;
    // Set before the signal, so that receivers already find this book as the current one.
    AppPref::instance()->setCurrentBookId(m_bookId);
    emit learn();
}

// The click has already flipped the star, so isChecked is the state now wanted. A refused change
// is undone with setChecked, which does not emit clicked and so does not lead back here.
void VokBookBarView::onFavorite()
{
    const bool checked = m_fav->isChecked();
    const qint64 second = currentSecond();
    if (second == g_lastFavoriteSecond) {
        m_fav->setChecked(!checked);
        return;
    }
    if (m_bookId.isEmpty())
        return;
    // Noted before the change is stored, so an attempt that fails counts for the double click test
    // too.
    g_lastFavoriteSecond = second;
    const QString uid = AppPref::instance()->currentUserId();
    const bool done =
        checked ? VokFavBook::instance()->add(uid, m_bookId) : VokFavBook::instance()->remove(uid, m_bookId);
    if (!done) {
        m_fav->setChecked(!checked);
        return;
    }
    setFavoriteTip(checked);
    emit favoriteChanged();
    if (checked)
        TovTipWidget::instance()->showTip(tr("Add to Favorite successfully"), QStringLiteral("fav"));
    else
        TovTipWidget::instance()->showTip(tr("Delete from Favorite successfully"), QStringLiteral("fav_none"));
}

void VokBookBarView::onDownload()
{
    toggleDownload(m_download, false);
}

void VokBookBarView::onDownloadVoice()
{
    toggleDownload(m_downloadVoice, true);
}

// The click has already flipped the button: unchecked now means that it was checked, so the
// download is to be stopped. When the agent refuses, or there is none, the state before the click
// is put back.
void VokBookBarView::toggleDownload(QPushButton* button, bool voice)
{
    if (!button->isChecked()) {
        // The user stops a queued or running download.
        if (!m_agent || !m_agent->cancelDownload(voice)) {
            button->setChecked(true);
            return;
        }
        button->setText(downloadTitle(voice));
        button->show();
        button->setChecked(false);
        return;
    }
    if (m_agent && m_agent->startDownload(voice)) {
        button->show();
        button->setChecked(true);
    } else {
        button->setChecked(false);
    }
}

void VokBookBarView::onSyncPackStarted(int packId)
{
    // A positive id other than this book's pack gives no button and is ignored.
    QPushButton* button = packId == m_packId ? m_download : packId < 0 ? m_downloadVoice : nullptr;
    if (!button)
        return;
    button->show();
    button->setChecked(true);
    updateButtonFrame();
}

void VokBookBarView::onSyncPackProgress(int packId, int percent)
{
    // The text is built anew from the plain title, so percents do not pile up: 40 and then 41
    // leave " - 41%".
    if (packId == m_packId)
        m_download->setText(downloadTitle(false) + QStringLiteral(" - %1%").arg(percent));
    else if (packId < 0)
        m_downloadVoice->setText(downloadTitle(true) + QStringLiteral(" - %1%").arg(percent));
}

void VokBookBarView::onSyncPackReceived(int packId, qint64 bytes)
{
    const QString size = QStringLiteral(" - ") + VokUnits::fileSize(bytes);
    if (packId == m_packId)
        m_download->setText(downloadTitle(false) + size);
    else if (packId < 0)
        m_downloadVoice->setText(downloadTitle(true) + size);
}

void VokBookBarView::onSyncPackCanceled(int packId)
{
    QPushButton* button = packId == m_packId ? m_download : packId < 0 ? m_downloadVoice : nullptr;
    if (!button)
        return;
    // Drops the percent or size. The button stays, unlike after a finished download, so that the
    // user can start again.
    button->setText(downloadTitle(button == m_downloadVoice));
    button->show();
    button->setChecked(false);
    updateButtonFrame();
}

void VokBookBarView::onSyncPackFinished(int packId)
{
    if (packId == m_packId) {
        m_download->hide();
        m_download->setChecked(false);
        // Only the book pack is reported to the outside. Receivers connected directly run before
        // the labels and the frame are settled below.
        emit syncPackFinished();
    } else if (packId < 0) {
        m_downloadVoice->hide();
        m_downloadVoice->setChecked(false);
    } else {
        return;
    }
    hidePackLabelsWhenDone();
    updateButtonFrame();
}

void VokBookBarView::hidePackLabelsWhenDone()
{
    // The labels stay while one of the downloads is still offered: with the book pack done and the
    // voice pack waiting, both remain.
    if (m_download->isHidden() && m_downloadVoice->isHidden()) {
        m_pack->hide();
        m_packSize->hide();
    }
}
