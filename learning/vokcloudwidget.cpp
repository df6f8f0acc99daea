/*
 * Lays numbered words out in lines, paints them and turns mouse presses into a selection. relayout
 * fills m_rects and m_shown in step with m_words, and painting and hit testing go by those
 * positions, while the current word and the selection are kept as itemIndex values. Edits to words
 * or sizes pass through changed(), which also tells the parent layout when the height differs. A
 * press goes to one of four handlers, chosen by modifier key and mode, which update the selection
 * and emit selectionChanged.
 */
#include "vokcloudwidget.h"

#include <algorithm>

#include <QFontMetrics>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace {

// Indexed by level: level 0 gets 30 pixels, level 8 gets 20, level 15 and above get 12.
const char* const DefaultFontInfo = "30 28 27 26 25 24 23 22 20 19 18 17 16 15 14 12";
const QColor FrameColor(240, 189, 54);
const QString Ellipsis = QStringLiteral("\u2026");
// Room on the left for the frame of a word that starts a line.
constexpr int LeftMargin = 3;

// Qt refuses a pixel size of 0 or less, and a font info string may contain one, so the size is
// raised to at least 1.
QFont pixelFont(const QFont& base, int pixelSize)
{
    QFont font(base);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

} // namespace

VokCloudWidget::VokCloudWidget(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("cloudWidget"));
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow the mouse.
    setMouseTracking(true);
    setFontInfo(QString::fromLatin1(DefaultFontInfo));
    // With this context Ctrl+A works only while the cloud or a child of it has the focus.
    auto* all = new QShortcut(QKeySequence::SelectAll, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    all->setAutoRepeat(false);
    connect(all, &QShortcut::activated, this, &VokCloudWidget::selectAll);
}

// Filling the map repaints nothing; a cloud picks up new colours at its next paint.
QMap<int, QColor>& VokCloudWidget::rankColors()
{
    static QMap<int, QColor> colors;
    return colors;
}

void VokCloudWidget::setFontInfo(const QString& info)
{
    m_fontInfo = info;
    // A skin's sizes replace the ones before, so the skin decides them.
    m_fontSizes.clear();
    const QStringList parts = info.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int size = part.toInt(&ok);
        // Parts that are not numbers are skipped: "30 x 20" gives the sizes 30 and 20. If none is
        // left, fontSizeFor falls back to 12.
        if (ok)
            m_fontSizes.push_back(size);
    }
    changed();
}

int VokCloudWidget::fontSizeFor(int level) const
{
    if (m_fontSizes.empty())
        return 12;
    const int last = int(m_fontSizes.size()) - 1;
    return m_fontSizes.at(size_t(std::clamp(level, 0, last)));
}

void VokCloudWidget::addWord(int number, const QString& text, int itemIndex, int rank, int level)
{
    CloudWord word;
    word.number = number;
    word.text = text;
    word.itemIndex = itemIndex;
    word.rank = short(rank);
    word.level = short(level);
    m_words.push_back(word);
    changed();
}

void VokCloudWidget::removeWord(int itemIndex)
{
    auto it = std::find_if(m_words.begin(), m_words.end(),
                           [itemIndex](const CloudWord& word) { return word.itemIndex == itemIndex; });
    if (it == m_words.end())
        return;
    // Later words move up one position but keep their itemIndex, so the two can differ from here
    // on; dataAt translates a position into an itemIndex.
    m_words.erase(it);
    if (m_current == itemIndex)
        m_current = -1;
    changed();
}

int VokCloudWidget::dataAt(int i) const
{
    if (i < 0 || i >= int(m_words.size()))
        return -1;
    return m_words.at(size_t(i)).itemIndex;
}

void VokCloudWidget::setText(int i, const QString& text)
{
    if (i < 0 || i >= int(m_words.size()))
        return;
    m_words[size_t(i)].text = text;
    changed();
}

void VokCloudWidget::setMultiSelect(bool on)
{
    m_multiSelect = on;
}

// Selection does not affect the layout, so a repaint is enough. No signal is sent.
void VokCloudWidget::clearSelection()
{
    m_selection.clear();
    update();
}

void VokCloudWidget::setCurrentItemData(int itemIndex)
{
    // In multi-select mode a call is ignored once there is a current word, so the caller cannot
    // replace what the user has picked. Accepted calls emit no selectionChanged.
    if (itemIndex == m_current || (m_multiSelect && m_current != -1))
        return;
    m_current = itemIndex;
    // -1: no word is current (and none framed).
    m_selection.clear();
    if (itemIndex >= 0)
        m_selection.assign(1, itemIndex);
    changed();
}

void VokCloudWidget::clear()
{
    m_words.clear();
    m_current = -1;
    m_selection.clear();
    changed();
}

void VokCloudWidget::selectAll()
{
    m_selection.clear();
    for (const CloudWord& word : m_words)
        m_selection.push_back(word.itemIndex);
    update();
    emitSelection();
}

std::vector<QRect> VokCloudWidget::wordRects()
{
    relayout();
    return m_rects;
}

void VokCloudWidget::changed()
{
    const int before = m_contentHeight;
    relayout();
    // sizeHint returns this height, so the parent layout has to ask again, but only when it really
    // changed.
    if (m_contentHeight != before)
        updateGeometry();
    update();
}

void VokCloudWidget::relayout()
{
    m_rects.clear();
    m_shown.clear();
    const QRect area = contentsRect();
    const int left = area.left() + LeftMargin;
    const int right = area.right() + 1;
    const QFontMetrics numberMetrics(pixelFont(font(), NumberPixelSize));
    int x = left;
    int y = area.top();
    for (const CloudWord& word : m_words) {
        const int numberWidth = numberMetrics.horizontalAdvance(QString::number(word.number)) + 2;
        const QFontMetrics metrics(pixelFont(font(), fontSizeFor(word.level)));
        QString shown = word.text;
        // Two rounds suffice: the first tries the rest of the current line, the second a fresh
        // line, where the check for the left edge ends the search.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int room = right - x - numberWidth;
            if (metrics.horizontalAdvance(shown) <= room)
                break;
            // A long text is cut to what still fits; a short one, or one
            // that does not fit even cut, starts the next line.
            QString cut;
            if (word.text.size() > MinimumCut) {
                // Goes from long to short, so the longest fitting cut wins. At least 10 characters
                // stay before the ellipsis; texts of 10 or fewer are not cut.
                for (int n = word.text.size() - 1; n >= MinimumCut; --n) {
                    const QString candidate = word.text.left(n) + Ellipsis;
                    if (metrics.horizontalAdvance(candidate) <= room) {
                        cut = candidate;
                        break;
                    }
                }
            }
            if (!cut.isEmpty()) {
                shown = cut;
                break;
            }
            // A word already at the start of a line gains nothing from another line; it keeps its
            // full text and may run past the right edge.
            if (x == left)
                break;
            x = left;
            y += LineAdvance;
        }
        const QRect rect(x, y, numberWidth + metrics.horizontalAdvance(shown), WordBoxHeight);
        m_rects.push_back(rect);
        m_shown.push_back(shown);
        // QRect::right() is the last pixel inside, hence the + 1. A box at x 3, 69 wide, ends at
        // 71, and the next word starts at 92.
        x = rect.right() + 1 + WordGap;
    }
    // With the area's top at 0, a second line starts at 39 and its box of 34 ends at pixel 72,
    // giving a height of 73.
    m_contentHeight = m_rects.empty() ? 0 : m_rects.back().bottom() + 1;
}

QSize VokCloudWidget::sizeHint() const
{
    return QSize(0, m_contentHeight);
}

// The same as the hint, so that a layout does not squeeze the last lines away.
QSize VokCloudWidget::minimumSizeHint() const
{
    return sizeHint();
}

QColor VokCloudWidget::colorFor(int rank) const
{
    const QMap<int, QColor>& colors = rankColors();
    const auto it = colors.constFind(rank);
    // Without a colour of its own a word takes the skin's text colour.
    return it != colors.constEnd() && it->isValid() ? *it : palette().color(QPalette::WindowText);
}

void VokCloudWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // A font change does not pass through changed(), so the layout is renewed here; it also keeps
    // m_rects and m_shown as long as m_words for the loop.
    relayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont numberFont = pixelFont(font(), NumberPixelSize);
    const QFontMetrics numberMetrics(numberFont);
    const QColor numberColor = palette().color(QPalette::Disabled, QPalette::WindowText);
    for (size_t i = 0; i < m_words.size(); ++i) {
        const CloudWord& word = m_words.at(i);
        const QRect& rect = m_rects.at(i);
        const QString number = QString::number(word.number);
        const int numberWidth = numberMetrics.horizontalAdvance(number) + 2;
        painter.setFont(numberFont);
        painter.setPen(numberColor);
        painter.drawText(QRect(rect.left(), rect.top(), numberWidth, NumberBoxHeight), Qt::AlignLeft | Qt::AlignBottom,
                         number);
        painter.setFont(pixelFont(font(), fontSizeFor(word.level)));
        painter.setPen(colorFor(word.rank));
        painter.drawText(QRect(rect.left() + numberWidth, rect.top(), rect.width() - numberWidth, WordBoxHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, m_shown.at(i));
        if (word.itemIndex == m_current || isSelected(word.itemIndex)) {
            painter.setPen(QPen(FrameColor, 1));
            painter.setBrush(Qt::NoBrush);
            // The half pixels centre the 1-pixel pen on whole pixels. For a word at the line
            // start, 3 - 2.5 puts the frame's left edge at 0.5, just inside the area.
            painter.drawRect(QRectF(rect.left() - 2.5, rect.top() + 0.5, rect.width() + 5, WordBoxHeight - 1));
        }
    }
}

void VokCloudWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int before = m_contentHeight;
    relayout();
    // A new width can change the number of lines, and with it the height the parent should grant.
    if (m_contentHeight != before)
        updateGeometry();
}

// Returns a position in m_words, not an itemIndex, and -1 for the gaps between words. It reads the
// last layout, so a press lays out again first.
int VokCloudWidget::wordIndexAt(const QPoint& pos) const
{
    for (size_t i = 0; i < m_rects.size(); ++i) {
        if (m_rects.at(i).contains(pos))
            return int(i);
    }
    return -1;
}

bool VokCloudWidget::isSelected(int itemIndex) const
{
    return std::find(m_selection.begin(), m_selection.end(), itemIndex) != m_selection.end();
}

void VokCloudWidget::mousePressEvent(QMouseEvent* event)
{
    relayout();
    const int word = wordIndexAt(event->pos());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl is tested first and wins when Shift is held too; either key overrides multi-select
    // mode.
    if (modifiers & Qt::ControlModifier)
        pressCtrl(word);
    else if (modifiers & Qt::ShiftModifier)
        pressShift(word);
    else if (m_multiSelect)
        pressMulti(word);
    else
        pressPlain(word);
    update();
    QFrame::mousePressEvent(event);
}

void VokCloudWidget::pressPlain(int word)
{
    if (word < 0)
        return;
    m_current = m_words.at(size_t(word)).itemIndex;
    m_selection.assign(1, m_current);
    emit selectionChanged(m_current);
}

// Toggles the pressed word, but the last selected one stays. From {4}, pressing 6 gives {4, 6} and
// emits 6; pressing 6 again gives {4} and emits -1; pressing 4 then changes and emits nothing.
void VokCloudWidget::pressMulti(int word)
{
    if (word >= 0) {
        const int item = m_words.at(size_t(word)).itemIndex;
        if (!isSelected(item)) {
            m_selection.push_back(item);
            emit selectionChanged(item);
        } else if (m_selection.size() > 1) {
            m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), item), m_selection.end());
            emit selectionChanged(-1);
        }
        m_current = item;
    }
    if (m_selection.empty())
        emit selectionChanged(-1);
}

void VokCloudWidget::pressCtrl(int word)
{
    if (word < 0)
        return;
    // After clearSelection the current word is still framed though not selected, so it joins
    // first: current 2 and Ctrl on 5 give {2, 5}. Ctrl only adds and leaves m_current alone.
    if (m_current != -1 && m_selection.empty())
        m_selection.push_back(m_current);
    const int item = m_words.at(size_t(word)).itemIndex;
    if (!isSelected(item))
        m_selection.push_back(item);
    emitSelection();
}

void VokCloudWidget::pressShift(int word)
{
    if (word < 0)
        return;
    // The range runs from the current word, or covers just the pressed one if there is none.
    // m_current does not move, so a further Shift press starts from the same end. Current at
    // position 5 and a press at 2 select positions 2 to 5.
    int from = word;
    for (size_t i = 0; i < m_words.size(); ++i) {
        if (m_words.at(i).itemIndex == m_current)
            from = int(i);
    }
    const int first = std::min(from, word);
    const int last = std::max(from, word);
    m_selection.clear();
    for (int i = first; i <= last; ++i)
        m_selection.push_back(m_words.at(size_t(i)).itemIndex);
    emitSelection();
}

void VokCloudWidget::emitSelection()
{
    // -1 stands for both no word and several, so a receiver has to read selection() to tell them
    // apart.
    emit selectionChanged(m_selection.size() == 1 ? m_selection.front() : -1);
}

void VokCloudWidget::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(wordIndexAt(event->pos()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QFrame::mouseMoveEvent(event);
}
