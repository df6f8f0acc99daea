#pragma once

#include <vector>

#include <QFrame>
#include <QImage>
#include <QRect>

#include "pictureslayout.h"
#include "vokkrecord.h"

// A strip of the home page with up to 21 pictures of the current book's
// items as a mosaic, composed anew on each refresh; a click on a picture
// opens its item. The mosaic is painted by PicturesCreator off the GUI
// thread.
class PicturesWallView : public QFrame
{
    Q_OBJECT
public:
    // The pictures of one wall.
    static constexpr int PictureCount = 21;

    explicit PicturesWallView(QWidget* parent = nullptr);

    // Chooses the items and the layout, then asks for a new mosaic.
    void refresh();
    void setRetina(bool retina);

    const std::vector<VokKrecord>& items() const { return m_items; }
    const PicturesLayout& layout() const { return m_layout; }
    const QImage& image() const { return m_image; }

signals:
    void clicked(const QString& bookId, int id);

public slots:
    void onImageDone(const QImage& image);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PicturesLayout m_layout;
    std::vector<VokKrecord> m_items;
    std::vector<QRect> m_hitRects;
    QImage m_image;
    bool m_retina = false;
};
