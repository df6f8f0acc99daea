/*
 * Draws simple shapes as JPEG pictures and supplies a word and a definition for each. jpeg() has
 * picture() paint the outline from shapePath(), which is laid out in a 100 by 100 box and then
 * scaled and shifted onto the canvas. The index into Shapes ties everything together: shape(),
 * shapePath() and fill() all take it, so moving or inserting an entry means renumbering the cases
 * of shapePath() too. Pictures of one shape are numbered from 1, and the number changes colours,
 * size and position.
 */
#include "shapepictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace {

// shape() decodes both strings as Latin-1, so the table has to keep to that character set.
struct Entry
{
    const char* word;
    const char* notes;
};

// Enough shapes for the home page's picture wall, which fills its 21 cells
// only from a book of at least as many pictured items.
const Entry Shapes[] = {
    {"circle", "a round flat shape whose edge is everywhere the same distance from its centre"},
    {"square", "a shape with four equal sides and four right angles"},
    {"triangle", "a shape with three straight sides"},
    {"star", "a shape with five points around its centre"},
    {"heart", "two round tops meeting in a point below: the sign of love"},
    {"diamond", "a shape of four equal sides standing on one corner"},
    {"hexagon", "a shape with six straight sides"},
    {"pentagon", "a shape with five straight sides"},
    {"oval", "a round shape longer than it is wide, like an egg"},
    {"crescent", "the curved shape of the moon when less than half of it shows"},
    {"cross", "two bars crossing in the middle"},
    {"arrow", "a shape that points one way"},
    {"ring", "a round band with a hole in the middle"},
    {"rectangle", "a shape with four right angles, two sides longer than the other two"},
    {"semicircle", "half of a circle"},
    {"octagon", "a shape with eight straight sides"},
    {"trapezoid", "four sides, two of them parallel and of different lengths"},
    {"parallelogram", "four sides, each parallel to the side across from it"},
    {"sun", "a round shape with rays all around it"},
    {"cloud", "a soft round shape of water drops floating in the sky"},
    {"house", "walls under a pointed roof: a building people live in"},
    {"tree", "a tall plant with a trunk and a crown of leaves"},
    {"kite", "four sides: two short ones at the top, two long ones below"},
    {"lightning", "a zigzag flash of light in a storm"},
};

const QColor Palette[] = {{214, 48, 49}, {25, 105, 210}, {30, 150, 70}, {235, 135, 10}, {135, 65, 175}, {10, 145, 150}};
constexpr int PaletteSize = int(sizeof(Palette) / sizeof(Palette[0]));

// Corners run clockwise from the top, as y grows downwards and the cosine is subtracted. A turn of
// half a step puts an edge on top instead of a corner: six corners with M_PI / 6 start at 30
// degrees, about (70, 15) for radius 40.
QPolygonF regular(int corners, double radius, double turn)
{
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const double angle = turn + 2 * M_PI * i / corners;
        polygon << QPointF(50 + radius * std::sin(angle), 50 - radius * std::cos(angle));
    }
    return polygon;
}

QPainterPath polygonPath(const QVector<QPointF>& polygon)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(polygon));
    // addPolygon() leaves the outline open; without this the pen would not draw the last edge.
    path.closeSubpath();
    return path;
}

// Alternates outer and inner corners, beginning with a tip at the top. The centre lies at y = 52
// because a five-pointed star reaches less far down than up: with outer = 42 it spans from y = 10
// to about 86.
QPainterPath star(int points, double outer, double inner)
{
    QPolygonF polygon;
    for (int i = 0; i < 2 * points; ++i) {
        const double radius = i % 2 ? inner : outer;
        const double angle = M_PI * i / points;
        polygon << QPointF(50 + radius * std::sin(angle), 52 - radius * std::cos(angle));
    }
    return polygonPath(polygon);
}

// Runs from the lower tip up the left side to the notch at (50, 30) and back down the right. The
// right half mirrors the left about x = 50, so a control point changed on one side needs its
// counterpart changed as well.
QPainterPath heart()
{
    QPainterPath path;
    path.moveTo(50, 88);
    path.cubicTo(10, 60, 4, 36, 18, 22);
    path.cubicTo(30, 10, 46, 16, 50, 30);
    path.cubicTo(54, 16, 70, 10, 82, 22);
    path.cubicTo(96, 36, 90, 60, 50, 88);
    return path;
}

QPainterPath circles(std::initializer_list<QRectF> rects)
{
    QPainterPath path;
    // With the default odd-even rule, places where two ellipses overlap would become holes.
    // simplified() then merges them into one outline, so the pen draws no arcs inside the shape.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& rect : rects)
        path.addEllipse(rect);
    return path.simplified();
}

// The shape in a 100 by 100 box.
QPainterPath shapePath(int index)
{
    QPainterPath path;
    // The case numbers are positions in Shapes: 0 is the circle, 12 the ring, 23 the lightning. An
    // index without a case gives an empty path, which paints nothing.
    switch (index) {
    case 0:
        path.addEllipse(QRectF(12, 12, 76, 76));
        return path;
    case 1:
        path.addRect(QRectF(16, 16, 68, 68));
        return path;
    case 2:
        return polygonPath({QPointF(50, 12), QPointF(90, 84), QPointF(10, 84)});
    case 3:
        return star(5, 42, 17);
    case 4:
        return heart();
    case 5:
        return polygonPath({QPointF(50, 8), QPointF(82, 50), QPointF(50, 92), QPointF(18, 50)});
    case 6:
        return polygonPath(regular(6, 40, M_PI / 6));
    case 7:
        return polygonPath(regular(5, 42, 0));
    case 8:
        path.addEllipse(QRectF(8, 24, 84, 52));
        return path;
    case 9: {
        QPainterPath moon;
        moon.addEllipse(QRectF(12, 12, 76, 76));
        QPainterPath bite;
        bite.addEllipse(QRectF(30, 4, 72, 72));
        // The bite is centred up and to the right of the moon, so the crescent is left at the
        // lower left.
        return moon.subtracted(bite);
    }
    case 10:
        return polygonPath({QPointF(38, 10), QPointF(62, 10), QPointF(62, 38), QPointF(90, 38), QPointF(90, 62),
                            QPointF(62, 62), QPointF(62, 90), QPointF(38, 90), QPointF(38, 62), QPointF(10, 62),
                            QPointF(10, 38), QPointF(38, 38)});
    case 11:
        return polygonPath({QPointF(8, 40), QPointF(56, 40), QPointF(56, 20), QPointF(92, 50), QPointF(56, 80),
                            QPointF(56, 60), QPointF(8, 60)});
    case 12: {
        QPainterPath outer;
        outer.addEllipse(QRectF(12, 12, 76, 76));
        QPainterPath hole;
        hole.addEllipse(QRectF(32, 32, 36, 36));
        return outer.subtracted(hole);
    }
    case 13:
        path.addRect(QRectF(6, 26, 88, 48));
        return path;
    case 14:
        path.moveTo(10, 70);
        // Qt counts angles anticlockwise from three o'clock: the arc starts at 180 degrees,
        // exactly the point moved to, and sweeps clockwise over the top to (90, 70). Closing the
        // path adds the flat base.
        path.arcTo(QRectF(10, 30, 80, 80), 180, -180);
        path.closeSubpath();
        return path;
    case 15:
        return polygonPath(regular(8, 42, M_PI / 8));
    case 16:
        return polygonPath({QPointF(30, 24), QPointF(70, 24), QPointF(92, 76), QPointF(8, 76)});
    case 17:
        return polygonPath({QPointF(28, 26), QPointF(94, 26), QPointF(72, 74), QPointF(6, 74)});
    case 18: {
        QPainterPath sun = star(12, 46, 30);
        QPainterPath disc;
        disc.addEllipse(QRectF(24, 26, 52, 52));
        return sun.united(disc);
    }
    case 19:
        return circles({QRectF(8, 44, 36, 32), QRectF(24, 26, 36, 36), QRectF(46, 22, 40, 40), QRectF(60, 42, 34, 34),
                        QRectF(24, 48, 56, 28)});
    case 20:
        return polygonPath({QPointF(50, 10), QPointF(90, 46), QPointF(80, 46), QPointF(80, 90), QPointF(20, 90),
                            QPointF(20, 46), QPointF(10, 46)});
    case 21:
        return polygonPath({QPointF(50, 6), QPointF(84, 70), QPointF(56, 70), QPointF(56, 94), QPointF(44, 94),
                            QPointF(44, 70), QPointF(16, 70)});
    case 22:
        return polygonPath({QPointF(50, 6), QPointF(76, 32), QPointF(50, 94), QPointF(24, 32)});
    case 23:
        return polygonPath({QPointF(58, 4), QPointF(24, 54), QPointF(46, 54), QPointF(34, 96), QPointF(78, 40),
                            QPointF(54, 40), QPointF(70, 4)});
    default:
        return path;
    }
}

QImage picture(int index, int number)
{
    // 4 by 3, the shape of the picture panel in the learn card.
    QImage image(480, 360, QImage::Format_RGB32);
    // The ground borrows the fill of the next number, which is always a different palette entry.
    // Mixed as one part colour to six parts white, (30, 150, 70) becomes (222, 240, 228).
    const QColor ground = ShapePictures::fill(index, number + 1);
    // A pale tint of another colour of the palette: the shape stands out.
    image.fill(QColor((ground.red() + 6 * 255) / 7, (ground.green() + 6 * 255) / 7, (ground.blue() + 6 * 255) / 7));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each picture of a shape also sits a little differently.
    const double size = 300 - 30 * (number - 1);
    // Translating before scaling keeps the offset in pixels. Number 1 has size 300 and starts at
    // (70, 30); number 3 has size 240 and starts at (140, 60).
    painter.translate((480 - size) / 2 + 20 * (number - 2), (360 - size) / 2);
    painter.scale(size / 100, size / 100);
    const QColor fill = ShapePictures::fill(index, number);
    // The pen width is in box units and grows with the scale: 1.5 becomes 4.5 pixels at size 300.
    painter.setPen(QPen(fill.darker(140), 1.5));
    painter.setBrush(fill);
    painter.drawPath(shapePath(index));
    return image;
}

} // namespace

int ShapePictures::count()
{
    return int(sizeof(Shapes) / sizeof(Shapes[0]));
}

// An index outside the table gives a default-constructed Shape, not an error.
ShapePictures::Shape ShapePictures::shape(int index)
{
    Shape shape;
    if (index < 0 || index >= count())
        return shape;
    shape.word = QString::fromLatin1(Shapes[index].word);
    shape.notes = QString::fromLatin1(Shapes[index].notes);
    // One, two or three pictures in turn: a card with one picture has no
    // thumbnail strip, the others step through theirs.
    shape.pictures = index % 3 + 1;
    return shape;
}

// Steps of two through six colours give the pictures of a shape different fills: index 0 gets
// entries 0, 2 and 4 for numbers 1 to 3, and number 4 wraps round to 0. The number must start at
// 1, since a negative sum would index before the palette.
QColor ShapePictures::fill(int index, int number)
{
    return Palette[(index + 2 * (number - 1)) % PaletteSize];
}

// The buffer writes directly into bytes, so no file is involved. Nothing is cached: each call
// paints and encodes the picture again.
QByteArray ShapePictures::jpeg(int index, int number)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture(index, number).save(&buffer, "JPG", 90);
    return bytes;
}
