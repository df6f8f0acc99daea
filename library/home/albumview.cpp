/*
 * Shows one randomly drawn item of the current book with its sound player and title. refresh picks
 * the item and stores it in m_item, which a click on the album picture later reads to tell
 * listeners which item to open.
 */
#include "albumview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "apppref.h"
#include "audioplayer.h"
#include "tovlabel.h"
#include "vokbook.h"
#include "vokbooks.h"
#include "vokkrecords.h"

namespace {
// Tried in this order by refresh; a later value counts only when those before it give no item.
const int Selections[] = {0, -101, -103, -1};
} // namespace

AlbumView::AlbumView(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_album = new Tovlabel(this);
    m_album->setObjectName(QStringLiteral("albumLbl"));
    m_album->setCursor(Qt::PointingHandCursor);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("musicTitle"));
    // Made without a parent; adding it to the column layout below makes the frame its owner.
    m_player = new AudioPlayer(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_album, 0, Qt::AlignVCenter);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("albumPlayerFrame"));
    frame->setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(m_title);
    column->addWidget(m_player);
    column->addStretch();
    layout->addWidget(frame, 0, Qt::AlignVCenter);
    connect(m_album, &Tovlabel::labelClicked, this, &AlbumView::onClicked);
}

void AlbumView::refresh()
{
    const QString bookId = AppPref::instance()->currentBookId();
    const int kbiid = VokBooks::instance()->bookById(bookId).kbiid;
    VokKrecords* krecords = VokKrecords::instance();
    QVector<VokKrecord> items;
    for (int selection : Selections) {
        // One item drawn at random; a long book is never read whole.
        if (krecords->randomItems(bookId, kbiid, selection, 1, items) > 0)
            break;
    }
    // With nothing drawn, the item, player and title of the last refresh stay together as they
    // were.
    if (items.isEmpty())
        return;
    m_item = items.first();
    m_player->setKrecord(m_item);
    m_title->setText(m_item.answer);
}

void AlbumView::pause()
{
    m_player->pause();
}

void AlbumView::onClicked()
{
    // A linked item is reported by its linker: linkerId 12 with id 7 sends 12, linkerId 0 with id
    // 7 sends 7.
    emit clicked(AppPref::instance()->currentBookId(), m_item.linkerId != 0 ? m_item.linkerId : m_item.id);
}
