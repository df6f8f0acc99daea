/*
 * Composes a wall of pictures into one image on a low-priority thread. The setters and request
 * store the inputs under m_mutex and mark them pending; run copies them, composes without holding
 * the lock and publishes the image with its hit rectangles only if nothing newer has arrived.
 * Loaded pictures stay in a bounded cache, so a new layout or size need not read them all from
 * disk again.
 */
#include "picturescreator.h"

#include <QMutexLocker>
#include <QPainter>

#include "apppref.h"
#include "pictureslayout.h"
#include "vokpainting.h"
#include "vokworkerregistry.h"

// The quit flag is set before the wait, since run leaves its loop only on seeing it. The wait
// keeps the members alive until the thread has ended.
PicturesCreator::~PicturesCreator()
{
    requestQuit();
    wait();
}

void PicturesCreator::request(const QSize& viewSize)
{
    QMutexLocker lock(&m_mutex);
    m_pending = true;
    m_viewSize = viewSize;
    // The thread starts with the first request and is not started again once quitting. If it is
    // not yet waiting when the wake below comes, nothing is lost: run tests m_pending before it
    // sleeps.
    if (!isRunning() && !m_quit) {
        if (!m_registered) {
            m_registered = true;
            VokWorkerRegistry::instance()->addThread(this, [this] { requestQuit(); });
        }
        start(QThread::LowestPriority);
    }
    m_wake.wakeOne();
}

// Does not wake a sleeping thread; the new cells are used at the next request. A picture being
// composed is dropped and begun again with them. setPictures works the same way.
void PicturesCreator::setLayout(const QSize& gridSize, const std::vector<QRect>& cells)
{
    QMutexLocker lock(&m_mutex);
    m_pending = true;
    m_gridSize = gridSize;
    m_cells = cells;
}

void PicturesCreator::setPictures(const std::vector<WallPicture>& pictures)
{
    QMutexLocker lock(&m_mutex);
    m_pending = true;
    m_pictures = pictures;
}

// Leaves m_pending alone, so a change by itself neither interrupts nor starts a picture; the next
// one composed uses it.
void PicturesCreator::setRetina(bool retina)
{
    QMutexLocker lock(&m_mutex);
    m_retina = retina;
}

std::vector<QRect> PicturesCreator::hitRects() const
{
    QMutexLocker lock(&m_mutex);
    return m_hitRects;
}

int PicturesCreator::diskReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_diskReads;
}

void PicturesCreator::requestQuit()
{
    QMutexLocker lock(&m_mutex);
    m_quit = true;
    m_wake.wakeAll();
}

int PicturesCreator::cachedPictureCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_imageCache.size());
}

QSize PicturesCreator::cachedPictureSize(const QString& id) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_imageCache.find(id);
    // An unknown id gives an invalid size, a picture kept as a null image 0 x 0.
    return it == m_imageCache.end() ? QSize() : it->second.image.size();
}

QImage PicturesCreator::pictureOf(const WallPicture& picture, const QSize& viewSize)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_imageCache.find(picture.id);
        // Kept small enough for this view, or as large as the picture is.
        if (it != m_imageCache.end()) {
            const QImage& image = it->second.image;
            // A kept copy is reused while it covers the view. A 4000 x 3000 picture kept at 1000 x
            // 750 for a 1000 x 600 view still serves 1000 x 700, but 1200 x 700 makes it load
            // again.
            if (image.isNull() || image.size() == it->second.fullSize
                || (image.width() >= viewSize.width() && image.height() >= viewSize.height()))
                return image;
        }
    }
    // A picture that does not load is kept as a null image: not read again.
    // An item without a picture has no path to read at all.
    const QString file = picture.dirs.isEmpty() || picture.path.isEmpty()
                             ? picture.path
                             : AppPref::findExistingFile(picture.dirs, picture.path);
    // Loading and scaling run without the lock, so the other methods do not wait for the disk.
    const QImage full = file.isEmpty() ? QImage() : QImage(file);
    QImage kept = full;
    // Scaled only when larger than the view both ways; the expanding mode keeps the result at
    // least as large as the view in each direction.
    if (!full.isNull() && (full.width() > viewSize.width() && full.height() > viewSize.height()))
        kept = full.scaled(viewSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    keep(picture.id, kept, full.size());
    return kept;
}

void PicturesCreator::keep(const QString& id, const QImage& image, const QSize& fullSize)
{
    QMutexLocker lock(&m_mutex);
    ++m_diskReads;
    // An id enters the order once, even when a larger copy replaces its image. A second entry
    // would later evict the picture too early.
    if (m_imageCache.find(id) == m_imageCache.end())
        m_cacheOrder.push_back(id);
    m_imageCache[id] = Kept{image, fullSize};
    // The picture added first goes first, however recently it was used.
    while (int(m_cacheOrder.size()) > CacheSize) {
        m_imageCache.erase(m_cacheOrder.front());
        m_cacheOrder.pop_front();
    }
}

QImage PicturesCreator::compose(const QSize& gridSize, QSize viewSize, const std::vector<QRect>& cells,
                                const std::vector<WallPicture>& pictures, bool retina, std::vector<QRect>& hits,
                                const std::function<bool()>& interrupted)
{
    hits.clear();
    const int scale = retina ? 2 : 1;
    // From here on sizes are in image pixels: a retina view of 800 x 600 is composed at 1600 x
    // 1200.
    viewSize *= scale;
    // An empty view still gets a 1 x 1 image, since a painter cannot draw on a null one.
    QImage image(viewSize.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Every cell needs a picture; a book with fewer shows a white wall.
    if (cells.empty() || pictures.size() < cells.size())
        return image;
    QPainter painter(&image);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Tested before each cell so that new input need not wait for the whole wall. The partial
        // image returned is discarded by run, whose own check sees the same flags.
        if (interrupted())
            break;
        const QRect target = PicturesLayout::cellToPixels(cells[i], gridSize, viewSize, scale);
        const QImage picture = pictureOf(pictures[i], viewSize);
        if (!picture.isNull()) {
            const QRect crop = PicturesLayout::cropRect(target.size(), picture.size());
            Vok::drawScaledImage(&painter, target, picture.copy(crop));
        }
        // Hit rectangles go back to view units: a retina target at 300, 200 of 400 x 400 is stored
        // as 150, 100 of 200 x 200. A cell whose picture is null stays white but still gets its
        // rectangle, so the index matches the cell.
        hits.push_back(retina ? QRect(target.x() / 2, target.y() / 2, target.width() / 2, target.height() / 2)
                              : target);
    }
    return image;
}

void PicturesCreator::run()
{
    forever {
        QSize gridSize;
        QSize viewSize;
        std::vector<QRect> cells;
        std::vector<WallPicture> pictures;
        bool retina = false;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_pending && !m_quit)
                m_wake.wait(&m_mutex);
            if (m_quit)
                return;
            gridSize = m_gridSize;
            viewSize = m_viewSize;
            cells = m_cells;
            pictures = m_pictures;
            retina = m_retina;
            m_pending = false;
        }
        std::vector<QRect> hits;
        const QImage image = compose(gridSize, viewSize, cells, pictures, retina, hits, [this] {
            // Takes the lock itself, so compose must be called with the mutex free.
            QMutexLocker lock(&m_mutex);
            return m_pending || m_quit;
        });
        QMutexLocker lock(&m_mutex);
        if (m_pending || m_quit)
            continue;
        m_image = image;
        m_hitRects = hits;
        emit done(image);
    }
}
