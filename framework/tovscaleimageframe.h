#pragma once

#include <QFrame>
#include <QRect>
#include <QVector>

// A frame that tiles an image in cells of (image size / scale).
class TovScaleImageFrame : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int scale READ scale WRITE setScale)
    Q_PROPERTY(QString image READ image WRITE setImage)
public:
    explicit TovScaleImageFrame(QWidget* parent = nullptr);

    int scale() const { return m_scale; }
    void setScale(int scale) { m_scale = scale; }
    QString image() const { return m_image; }
    void setImage(const QString& path) { m_image = path; }

    // The cells a paint covers for a widget and image of these sizes.
    static QVector<QRect> cellRects(const QSize& widgetSize, const QSize& imageSize, int scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_scale = 1;
    QString m_image;
};
