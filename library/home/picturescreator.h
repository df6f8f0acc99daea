#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include <QImage>
#include <QMutex>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include "voksingleton.h"

// One picture of the wall: the item's id (the cache key) and the file of its
// first picture. With dirs, path is relative to the first of dirs that holds
// the file, looked up on the creator's thread when the picture is not kept:
// a wall's existence checks are no work of the GUI thread's.
struct WallPicture
{
    QString id;
    QString path;
    QStringList dirs;
};

// Paints the picture wall's mosaic on a thread of its own, so the GUI thread
// only blits it. The view hands over the layout, the pictures and its size
// under the lock and wakes the thread; a new request interrupts a
// composition between two pictures. A picture is read from disk once and
// kept at the size the wall can use (no cell is larger than the view), for
// the latest CacheSize items only: the wall never holds full-size pictures.
class PicturesCreator : public QThread, public VokSingleton<PicturesCreator>
{
    Q_OBJECT
    friend class VokSingleton<PicturesCreator>;
public:
    // A new composition for a view of that size; starts the thread once.
    void request(const QSize& viewSize);
    void setLayout(const QSize& gridSize, const std::vector<QRect>& cells);
    void setPictures(const std::vector<WallPicture>& pictures);
    // Double-resolution: the image holds twice the view's pixels.
    void setRetina(bool retina);
    // The painted rectangle of each picture (view pixels) of the last image.
    std::vector<QRect> hitRects() const;
    // How many pictures are kept at most.
    static constexpr int CacheSize = 64;

    // Pictures read from disk so far.
    int diskReads() const;
    // The pictures kept, and the size kept of one (empty when not kept).
    int cachedPictureCount() const;
    QSize cachedPictureSize(const QString& id) const;
    // Ends the loop; the caller waits for the thread.
    void requestQuit();

    // Paints the mosaic; empty hit rectangles unless every cell has a
    // picture. interrupted is asked between two pictures.
    QImage compose(const QSize& gridSize, QSize viewSize, const std::vector<QRect>& cells,
                   const std::vector<WallPicture>& pictures, bool retina, std::vector<QRect>& hits,
                   const std::function<bool()>& interrupted);

signals:
    void done(const QImage& image);

protected:
    void run() override;

private:
    PicturesCreator() = default;
    ~PicturesCreator() override;
    // The picture at a size that covers the view (no larger), from the
    // cache or read now.
    QImage pictureOf(const WallPicture& picture, const QSize& viewSize);
    void keep(const QString& id, const QImage& image, const QSize& fullSize);

    struct Kept
    {
        QImage image;
        // The picture's own size: a larger view may need it read again.
        QSize fullSize;
    };

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QSize m_gridSize;
    QSize m_viewSize;
    std::vector<QRect> m_cells;
    std::vector<QRect> m_hitRects;
    std::vector<WallPicture> m_pictures;
    // Written by the worker thread, under the lock.
    std::map<QString, Kept> m_imageCache;
    // The kept ids, oldest first.
    std::deque<QString> m_cacheOrder;
    int m_diskReads = 0;
    QImage m_image;
    bool m_pending = false;
    bool m_retina = false;
    bool m_quit = false;
    bool m_registered = false;
};
