/*
 * Fills a wall with randomly drawn items of the current book and shows the mosaic that the shared
 * PicturesCreator paints of them. refresh() hands over the layout, the pictures and the view's
 * size; the finished image comes back through onImageDone(), and paintEvent() just draws it.
 * Items, pictures and hit rectangles are matched by index, which is how a click finds its item.
 */
#include "pictureswallview.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "apppref.h"
#include "picturescreator.h"
#include "vokbook.h"
#include "vokbooks.h"
#include "vokkrecords.h"
#include "vokpicturepaths.h"
#include "vokusers.h"

namespace {
// Never studied first, then the other kinds until the wall is full.
const int Selections[] = {0, -101, -103, -1};
} // namespace

PicturesWallView::PicturesWallView(QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    PicturesCreator* creator = PicturesCreator::instance();
    creator->setRetina(m_retina);
    // With the default connection type, a done() emitted on the creator's thread is queued, so
    // onImageDone() runs on the view's own thread.
    connect(creator, &PicturesCreator::done, this, &PicturesWallView::onImageDone);
}

void PicturesWallView::setRetina(bool retina)
{
    // Kept here as well as in the creator, because paintEvent() has to halve what the creator
    // doubled.
    m_retina = retina;
    PicturesCreator::instance()->setRetina(retina);
}

void PicturesWallView::refresh()
{
    m_items.clear();
    const QString bookId = AppPref::instance()->currentBookId();
    const int kbiid = VokBooks::instance()->bookById(bookId).kbiid;
    QVector<VokKrecord> records;
    VokKrecords* krecords = VokKrecords::instance();
    for (int selection : Selections) {
        // Each further selection is asked just for what is still missing: after 15 records the
        // next request is for 6.
        if (records.size() >= PictureCount)
            break;
        // Drawn, not listed: a long book is never read whole for a wall.
        krecords->randomItems(bookId, kbiid, selection, PictureCount - records.size(), records);
    }
    // The wall's order, as one read of the drawn ids gives it: by id, in
    // the notebook its newest note first.
    if (bookId == VokUsers::instance()->currentNotebookId())
        std::stable_sort(records.begin(), records.end(), [](const VokKrecord& a, const VokKrecord& b) {
            // Newest first; the stable sort leaves notes of the same time in the order they were
            // drawn.
            return a.noteTime() > b.noteTime();
        });
    else
        std::sort(records.begin(), records.end(), [](const VokKrecord& a, const VokKrecord& b) { return a.id < b.id; });
    std::vector<WallPicture> pictures;
    const QStringList dirs = AppPref::instance()->bookDirs();
    for (const VokKrecord& record : qAsConst(records)) {
        // Items and pictures are appended together, so index i means the same record in both.
        m_items.push_back(record);
        // The item's first picture, found in the book folders by the creator.
        pictures.push_back({record._id, VokPicturePaths(record.bkid, record._id).relative(1, false), dirs});
    }
    m_layout.generate(PictureCount);
    PicturesCreator* creator = PicturesCreator::instance();
    creator->setLayout(m_layout.gridSize(), m_layout.cells());
    creator->setPictures(pictures);
    creator->request(size());
}

void PicturesWallView::onImageDone(const QImage& image)
{
    m_image = image;
    m_hitRects = PicturesCreator::instance()->hitRects();
    update();
}

void PicturesWallView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Only the size changes here; the layout and pictures handed over by the last refresh() are
    // used again.
    PicturesCreator::instance()->request(size());
}

void PicturesWallView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    QRect target = m_image.rect();
    // A 1600 by 400 image is drawn into 800 by 200 view pixels, which keeps its full detail on a
    // double-resolution screen.
    if (m_retina)
        target.setSize(target.size() / 2);
    painter.drawImage(target, m_image);
}

void PicturesWallView::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    for (size_t i = 0; i < m_hitRects.size(); ++i) {
        if (!m_hitRects[i].contains(event->pos()))
            continue;
        // Guards the index; a hit without an item ends the search and emits nothing.
        if (i < m_items.size()) {
            const VokKrecord& item = m_items[i];
            emit clicked(AppPref::instance()->currentBookId(), item.linkerId != 0 ? item.linkerId : item.id);
        }
        return;
    }
}
