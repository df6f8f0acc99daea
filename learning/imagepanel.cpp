/*
 * Shows either a loading animation or a scaled picture on a label. showLoading drops the picture
 * and runs the movie; setImage stops the movie, stores the picture and works out its rectangle. A
 * resize works it out again, and painting and the mouse signals both read that stored rectangle.
 * Size hints come from the picture, bounded by the area given to fitTo once there is one.
 */
#include "imagepanel.h"

#include <QCursor>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

#include "cardskin.h"
#include "vokpainting.h"

ImagePanel::ImagePanel(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Without tracking, move events come only while a button is held, and hovering over the
    // picture would go unreported.
    setMouseTracking(true);
}

void ImagePanel::showLoading()
{
    m_pixmap = QPixmap();
    if (!m_loadingMovie)
        m_loadingMovie = new QMovie(this);
    m_loadingMovie->stop();
    m_loadingMovie->setFileName(CardSkin::filePath(QStringLiteral("imageloading.mng")));
    setMovie(m_loadingMovie);
    m_loadingMovie->start();
    update();
}

void ImagePanel::setImage(const QPixmap& picture)
{
    if (m_loadingMovie) {
        m_loadingMovie->stop();
        setMovie(nullptr);
        clear();
    }
    m_pixmap = picture;
    // A panel fitted before its picture came (a download) or to another
    // picture takes the room this one needs within the same area.
    if (m_fitArea.isValid())
        m_fixedHint = QSize(m_fitArea.width(), qMin(m_fitArea.height(), heightForWidth(m_fitArea.width())));
    updateGeometry();
    layoutImage();
    update();
    // The picture may appear under a pointer that does not move, and no mouse event would tell the
    // receivers.
    reportMouseArea(mapFromGlobal(QCursor::pos()));
}

void ImagePanel::fitTo(const QSize& size)
{
    m_fitArea = size;
    // With no picture yet heightForWidth gives -1, which makes the hint invalid; setImage computes
    // it again when the picture comes.
    m_fixedHint = QSize(size.width(), qMin(size.height(), heightForWidth(size.width())));
    updateGeometry();
}

QRect ImagePanel::fitRect(const QSize& area, const QSize& picture)
{
    // A picture without pixels has no place: nothing to divide by.
    if (picture.width() <= 0 || picture.height() <= 0)
        return QRect();
    const int availableWidth = area.width() - 4;
    const int availableHeight = area.height() - 4;
    const double ratio = double(picture.width()) / double(picture.height());
    // The width is fitted first, the height only if the result is too tall. In an area of 204 x
    // 104 a 400 x 100 picture becomes 200 x 50 at (2, 27), a 100 x 400 one 25 x 100 at (90, 2).
    int w = qMin(picture.width(), availableWidth);
    int h = int(w / ratio);
    if (h > availableHeight) {
        h = availableHeight;
        w = int(ratio * h);
    }
    // An area of 4 pixels or less, or a very thin picture rounded down to 0, leaves nothing to
    // draw.
    if (w <= 0 || h <= 0)
        return QRect();
    return QRect(area.width() / 2 - w / 2, area.height() / 2 - h / 2, w, h);
}

QPixmap ImagePanel::loadPicture(const QString& path)
{
    QImage image;
    if (!image.load(path)) {
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        for (const QByteArray& format : formats) {
            if (image.load(path, format.constData()))
                break;
        }
    }
    return QPixmap::fromImage(image);
}

void ImagePanel::layoutImage()
{
    m_imageRect = fitRect(size(), m_pixmap.size());
}

bool ImagePanel::hasHeightForWidth() const
{
    // A panel fitted into its card keeps the fitted size: a height that
    // followed the width would push the strip and the name under the
    // picture out of the card's view.
    return !m_pixmap.isNull() && !m_fitArea.isValid();
}

int ImagePanel::heightForWidth(int width) const
{
    if (m_pixmap.width() == 0 || m_pixmap.height() == 0)
        return -1;
    // A 400 x 300 picture gives 150 at width 200; at width 800 the computed 600 is cut to 300.
    return qMin(m_pixmap.height() * width / m_pixmap.width(), m_pixmap.height());
}

QSize ImagePanel::sizeHint() const
{
    if (!m_pixmap.isNull()) {
        if (m_fixedHint.isValid())
            return m_fixedHint;
        if (m_widthHint)
            return QSize(width(), heightForWidth(width() - 6));
    }
    return QLabel::sizeHint();
}

void ImagePanel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (m_pixmap.isNull() || m_imageRect.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Vok::drawScaledPixmap(&painter, m_imageRect, m_pixmap);
}

void ImagePanel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    layoutImage();
}

void ImagePanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit imgDoubleclicked();
}

void ImagePanel::mousePressEvent(QMouseEvent* event)
{
    if (m_imageRect.contains(event->pos()))
        emit clickInImageArea();
    emit imgclicked();
    QLabel::mousePressEvent(event);
}

// Emits with every call, not only when the pointer crosses the edge, so receivers get repeats.
void ImagePanel::reportMouseArea(const QPoint& position)
{
    if (m_imageRect.contains(position))
        emit mouseInImageArea();
    else
        emit mouseOutImageArea();
}

void ImagePanel::mouseMoveEvent(QMouseEvent* event)
{
    reportMouseArea(event->pos());
    QLabel::mouseMoveEvent(event);
}

void ImagePanel::leaveEvent(QEvent* event)
{
    reportMouseArea(mapFromGlobal(QCursor::pos()));
    QLabel::leaveEvent(event);
}
