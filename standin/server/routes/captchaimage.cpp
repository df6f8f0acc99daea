#include "captchaimage.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace {

// Digits 0-9 as 5 x 7 dot patterns, one row per byte (bit 4 is the left
// column). No font is needed, so the picture draws the same on any machine.
constexpr unsigned char Glyphs[10][7] = {
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}, {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}, {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}, {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}, {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}, {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c},
};
constexpr int Dot = 4;
constexpr int Width = 100;
constexpr int Height = 40;

void drawDigit(QPainter& painter, int digit, int left, int top)
{
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
            if (Glyphs[digit][row] & (0x10 >> column))
                painter.fillRect(left + column * Dot, top + row * Dot, Dot, Dot, QColor(40, 60, 120));
        }
    }
}

} // namespace

std::string captchaPng(const std::string& code)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(QColor(236, 240, 246));
    QPainter painter(&image);
    QRandomGenerator* random = QRandomGenerator::global();
    // The digits centred: each is 5 dots wide with one dot between them.
    const int advance = 6 * Dot;
    int left = (Width - (static_cast<int>(code.size()) * advance - Dot)) / 2;
    for (char c : code) {
        if (c >= '0' && c <= '9')
            drawDigit(painter, c - '0', left, 4 + random->bounded(6));
        left += advance;
    }
    painter.setPen(QPen(QColor(150, 160, 190), 1));
    for (int i = 0; i < 4; ++i)
        painter.drawLine(0, random->bounded(Height), Width, random->bounded(Height));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}
