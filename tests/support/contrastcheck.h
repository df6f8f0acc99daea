#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWidget>

// ---- Text contrast in a picture, as a reader sees it ----
// Header only, beside shotfixture.h: every picture test checks that the text
// of its labels stands out from what lies behind it (4.5:1, the WCAG AA
// figure for text) in the skin the picture was taken with.
namespace VokTest {

// The relative luminance of a colour (sRGB).
inline double luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

// The contrast ratio of two colours, 1 to 21.
inline double contrastRatio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace contrast {

inline int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Whether a colour lies on the way from the background to a core colour of
// the text: the smoothed edge of a glyph, not a colour of its own.
inline bool isBlend(QRgb colour, QRgb background, QRgb core)
{
    const int channels[3][3] = {{qRed(colour), qRed(background), qRed(core)},
                                {qGreen(colour), qGreen(background), qGreen(core)},
                                {qBlue(colour), qBlue(background), qBlue(core)}};
    // The share of the way, taken on the channel that moves most.
    int widest = 0;
    for (int c = 1; c < 3; ++c) {
        if (std::abs(channels[c][2] - channels[c][1]) > std::abs(channels[widest][2] - channels[widest][1]))
            widest = c;
    }
    const int span = channels[widest][2] - channels[widest][1];
    if (span == 0)
        return false;
    const double t = double(channels[widest][0] - channels[widest][1]) / span;
    if (t < -0.05 || t > 1.05)
        return false;
    for (const auto& channel : channels) {
        const double expected = channel[1] + t * (channel[2] - channel[1]);
        if (std::abs(channel[0] - expected) > 14)
            return false;
    }
    return true;
}

// The colours text is drawn in within a part of a picture: the background
// is the most frequent colour, the text colours are the others that are no
// smoothed edge between the background and a stronger colour.
// The most frequent colour of a part of a picture: what lies behind text.
inline QRgb backgroundOf(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    if (counts.empty())
        return 0;
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The pixel counts of a part of a picture by colour, without the pixels of
// lines across it (a border, a divider): a colour that fills most of a row
// or a column there draws a line, not a glyph.
inline std::map<QRgb, int> glyphCounts(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    std::vector<std::map<QRgb, int>> rows(area.height());
    std::vector<std::map<QRgb, int>> columns(area.width());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb colour = image.pixel(x, y) | 0xff000000u;
            ++rows[y - area.top()][colour];
            ++columns[x - area.left()][colour];
        }
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb colour = image.pixel(x, y) | 0xff000000u;
            const bool row = rows[y - area.top()][colour] * 5 >= area.width() * 4;
            const bool column = columns[x - area.left()][colour] * 5 >= area.height() * 4;
            if (!row && !column)
                ++counts[colour];
        }
    }
    return counts;
}

// How many pixels of each colour lie inside a patch of that colour (all four
// neighbours alike): glyph strokes are thin and have few, a box behind a
// piece of text (a highlighted title) is solid and has many.
inline std::map<QRgb, int> interiorCounts(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        for (int x = area.left() + 1; x < area.right(); ++x) {
            const QRgb colour = image.pixel(x, y);
            if (image.pixel(x - 1, y) == colour && image.pixel(x + 1, y) == colour && image.pixel(x, y - 1) == colour
                && image.pixel(x, y + 1) == colour)
                ++counts[colour | 0xff000000u];
        }
    }
    return counts;
}

inline std::vector<QRgb> textColours(const QImage& image, const QRect& area, QRgb* background)
{
    *background = backgroundOf(image, area);
    std::map<QRgb, int> counts = glyphCounts(image, area);
    const std::map<QRgb, int> interior = interiorCounts(image, area);
    for (auto it = counts.begin(); it != counts.end();) {
        const auto solid = interior.find(it->first);
        // A solid patch is something text lies on, not text.
        if (it->first != *background && solid != interior.end() && solid->second * 20 > it->second * 9)
            it = counts.erase(it);
        else
            ++it;
    }
    if (counts.empty())
        return {};
    // A colour needs pixels of its own to be a glyph's core: a few, and a
    // share of the drawn ones, so the faint edge of a thin stroke (a
    // bracket) that never reaches its colour is not taken for a colour.
    int drawn = 0;
    for (const auto& count : counts) {
        if (count.first != *background)
            drawn += count.second;
    }
    const int least = std::max({3, int(area.width() * area.height() / 2000), drawn / 20});
    std::vector<QRgb> candidates;
    for (const auto& count : counts) {
        if (count.first != *background && count.second >= least)
            candidates.push_back(count.first);
    }
    const QRgb behind = *background;
    std::sort(candidates.begin(), candidates.end(),
              [behind](QRgb a, QRgb b) { return distance(a, behind) > distance(b, behind); });
    std::vector<QRgb> cores;
    for (QRgb candidate : candidates) {
        if (distance(candidate, behind) < 24)
            continue;
        bool blend = false;
        for (QRgb core : cores)
            blend = blend || isBlend(candidate, behind, core);
        if (!blend)
            cores.push_back(candidate);
    }
    return cores;
}

inline QString colourName(QRgb colour)
{
    return QColor(colour).name();
}

// The colour a widget means to draw plain text in (its palette, as its
// style sheet set it; a state of the style sheet may draw another); invalid
// for rich text, whose colours are its own.
inline QColor plainTextColour(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        return rich ? QColor() : label->palette().color(QPalette::Active, label->foregroundRole());
    }
    if (qobject_cast<QPushButton*>(widget))
        return widget->palette().color(QPalette::Active, QPalette::ButtonText);
    return widget->palette().color(QPalette::Active, QPalette::WindowText);
}

// Where a widget draws its text, in its own coordinates; empty for a widget
// without text of its own. A button's frame is no text: only the box of its
// text counts.
inline QRect textRect(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().trimmed().isEmpty() ? QRect() : label->contentsRect();
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        if (check->text().trimmed().isEmpty())
            return QRect();
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        if (radio->text().trimmed().isEmpty())
            return QRect();
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        if (button->text().trimmed().isEmpty() || !button->icon().isNull())
            return QRect();
        const QFontMetrics metrics(button->font());
        QRect text(0, 0, std::min(button->width() - 4, metrics.horizontalAdvance(button->text()) + 2),
                   std::min(button->height() - 4, metrics.height()));
        text.moveCenter(button->rect().center());
        return text;
    }
    return QRect();
}

} // namespace contrast

// The first text of the area whose colour stands out from its background by
// less than the ratio, as "<object name> <text colour> on <background>
// (<ratio>)"; empty when every text reads well. image is the area's grab.
// Labels without text, disabled ones (exempt from the rule) and those
// named in skip are passed over.
inline QString lowContrastText(QWidget* area, const QImage& image, double minimum = 4.5,
                               const QStringList& skip = QStringList())
{
    const qreal scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    QList<QWidget*> widgets = area->findChildren<QWidget*>();
    widgets.prepend(area);
    for (QWidget* widget : qAsConst(widgets)) {
        if (!widget->isVisible() || !widget->isEnabled() || (widget != area && widget->isWindow())
            || skip.contains(widget->objectName()))
            continue;
        const QRect text = contrast::textRect(widget);
        if (text.isEmpty())
            continue;
        // A text under another page or widget is not seen: only what shows
        // at the middle of its text counts.
        QWidget* seen = area->childAt(widget->mapTo(area, text.center()));
        if (widget != area && seen != widget && !widget->isAncestorOf(seen))
            continue;
        const QRect inArea = QRect(widget->mapTo(area, text.topLeft()), text.size()) & area->rect();
        const QRect pixels =
            QRect(QPoint(qRound(inArea.left() * scale), qRound(inArea.top() * scale)),
                  QPoint(qRound((inArea.right() + 1) * scale) - 1, qRound((inArea.bottom() + 1) * scale) - 1))
            & image.rect();
        if (pixels.width() < 4 || pixels.height() < 4)
            continue;
        QRgb background = 0;
        std::vector<QRgb> colours = contrast::textColours(image, pixels, &background);
        // The strokes of a small font may never reach their colour: a colour
        // on the way to the widget's own text colour stands for that colour.
        const QColor own = contrast::plainTextColour(widget);
        for (QRgb& colour : colours) {
            if (own.isValid() && contrast::isBlend(colour, background, own.rgb()))
                colour = own.rgb();
        }
        for (QRgb colour : colours) {
            const double ratio = contrastRatio(colour, background);
            if (ratio < minimum) {
                const QString name = widget->objectName().isEmpty()
                                         ? QString::fromLatin1(widget->metaObject()->className())
                                         : widget->objectName();
                return QStringLiteral("%1 \"%2\": %3 on %4 (%5:1)")
                    .arg(name, widget->property("text").toString().left(40), contrast::colourName(colour),
                         contrast::colourName(background))
                    .arg(ratio, 0, 'f', 2);
            }
        }
    }
    return QString();
}

} // namespace VokTest
