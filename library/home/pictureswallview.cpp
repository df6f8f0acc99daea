#include "pictureswallview.h"

#include <QMouseEvent>
#include <QPainter>

#include "apppref.h"
#include "imageframe.h"
#include "picturescreator.h"
#include "vokbook.h"
#include "vokbooks.h"
#include "vokkrecords.h"

namespace {
// Random order of the ids of a book.
constexpr int RandomOrder = 4;
// Never studied first, then the other kinds until the wall is full.
const int Selections[] = {0, -101, -103, -1};
} // namespace

PicturesWallView::PicturesWallView(QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    PicturesCreator* creator = PicturesCreator::instance();
    creator->setRetina(m_retina);
    connect(creator, &PicturesCreator::done, this, &PicturesWallView::onImageDone);
}

void PicturesWallView::setRetina(bool retina)
{
    m_retina = retina;
    PicturesCreator::instance()->setRetina(retina);
}

void PicturesWallView::refresh()
{
    m_items.clear();
    const QString bookId = AppPref::instance()->currentBookId();
    const int kbiid = VokBooks::instance()->bookById(bookId).kbiid;
    QVector<int> ids;
    VokKrecords* krecords = VokKrecords::instance();
    for (int selection : Selections) {
        if (ids.size() >= PictureCount)
            break;
        // Drawn, not listed: a long book is never read whole for a wall.
        krecords->randomIds(bookId, kbiid, selection, PictureCount - ids.size(), ids);
    }
    std::vector<WallPicture> pictures;
    if (!ids.isEmpty()) {
        QVector<VokKrecord> records;
        krecords->idInClause(bookId, ids, kbiid, records, 0, PictureCount, RandomOrder);
        for (const VokKrecord& record : qAsConst(records)) {
            m_items.push_back(record);
            pictures.push_back({record._id, ImageFrame::imagePath(record.bkid, record._id, 1, 1)});
        }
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
    PicturesCreator::instance()->request(size());
}

void PicturesWallView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    QRect target = m_image.rect();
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
        if (i < m_items.size()) {
            const VokKrecord& item = m_items[i];
            emit clicked(AppPref::instance()->currentBookId(), item.linkerId != 0 ? item.linkerId : item.id);
        }
        return;
    }
}
