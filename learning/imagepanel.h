#pragma once

#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>

class QMovie;

// Draws one picture scaled into its area (never enlarged, aspect kept,
// centred), shows a loading animation while a picture is fetched and tells
// whether the mouse is over the picture.
class ImagePanel : public QLabel
{
    Q_OBJECT
public:
    explicit ImagePanel(QWidget* parent = nullptr);

    void showLoading();
    void setImage(const QPixmap& picture);
    // The size hint becomes the width and the height the picture needs at
    // that width, at most the given height. A fitted panel keeps that hint
    // in layouts (its height no longer follows its width), and a picture
    // set later is fitted into the same area.
    void fitTo(const QSize& size);
    void layoutImage();

    QPixmap pixmap() const { return m_pixmap; }
    QRect imageRect() const { return m_imageRect; }
    QSize fixedHint() const { return m_fixedHint; }
    bool widthHint() const { return m_widthHint; }
    void setWidthHint(bool on) { m_widthHint = on; }
    QMovie* loadingMovie() const { return m_loadingMovie; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The picture rectangle inside an area: 4 pixels less than the area,
    // aspect kept, never enlarged, centred; empty for an empty picture.
    static QRect fitRect(const QSize& area, const QSize& picture);
    // Loads a picture file by its name's format, else by every format the
    // program reads; a null pixmap when none loads.
    static QPixmap loadPicture(const QString& path);

signals:
    void imgDoubleclicked();
    void mouseInImageArea();
    void mouseOutImageArea();
    void clickInImageArea();
    void imgclicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void reportMouseArea(const QPoint& position);

    QPixmap m_pixmap;
    QSize m_fixedHint;
    // The area the panel was last fitted into; invalid until fitTo.
    QSize m_fitArea;
    bool m_widthHint = false;
    QRect m_imageRect;
    QMovie* m_loadingMovie = nullptr;
};
