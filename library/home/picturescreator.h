#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QImage>
#include <QMutex>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include "voksingleton.h"

// One picture of the wall: the item's id (the cache key) and the file of its
// first picture.
struct WallPicture
{
    QString id;
    QString path;
};

// Paints the picture wall's mosaic on a thread of its own, so the GUI thread
// only blits it. The view hands over the layout, the pictures and its size
// under the lock and wakes the thread; a new request interrupts a
// composition between two pictures. Pictures are read from disk once per
// item and kept for the process.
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
    // Pictures read from disk so far.
    int diskReads() const;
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
    QImage pictureOf(const WallPicture& picture);

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QSize m_gridSize;
    QSize m_viewSize;
    std::vector<QRect> m_cells;
    std::vector<QRect> m_hitRects;
    std::vector<WallPicture> m_pictures;
    // Worker thread only.
    std::map<QString, QImage> m_imageCache;
    int m_diskReads = 0;
    QImage m_image;
    bool m_pending = false;
    bool m_retina = false;
    bool m_quit = false;
    bool m_registered = false;
};
