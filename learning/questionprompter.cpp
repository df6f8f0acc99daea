/*
 * Lays a text out as equal cells and paints each as a character, an empty box or both.
 * setPromptText strips the markup, turns the characters into PromptCell entries and sizes the grid
 * by the largest of them. Painting, hit tests and heightForWidth all wrap through layoutCells, so
 * they agree on the rows for a given width. A press or drag on a suitable cell emits cellHitted,
 * which leads to the virtual onCellClicked, where a subclass decides what to reveal.
 */
#include "questionprompter.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include "tovskinitemmodel.h"

namespace {

// Each pair is a first and last code point of a range that is always drawn.
constexpr ushort ShownRanges[][2] = {
    {0x0000, 0x00FF}, {0x2000, 0x206F}, {0x2E00, 0x2E7F}, {0x3000, 0x303F}, {0xFF00, 0xFFEF},
};

constexpr ushort Bullet = 0x2022;

} // namespace

QuestionPrompter::QuestionPrompter(bool revealAllOnBuild, QWidget* parent)
    : QLabel(parent)
    , m_revealAllOnBuild(revealAllOnBuild)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The slot is virtual, so this connection runs a subclass's override although the base
    // constructor makes it.
    connect(this, &QuestionPrompter::cellHitted, this, &QuestionPrompter::onCellClicked);
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::fontSizeChanged, this,
            &QuestionPrompter::onFontSizeChanged);
}

QuestionPrompter::~QuestionPrompter() = default;

// Both ends of a range count: U+FF0C lies in 0xFF00 to 0xFFEF and is shown, while U+6625 is in no
// range and can be hidden.
bool QuestionPrompter::isShownCharacter(QChar c)
{
    const ushort u = c.unicode();
    for (const auto& range : ShownRanges) {
        if (u >= range[0] && u <= range[1])
            return true;
    }
    return false;
}

QString QuestionPrompter::cleanText(const QString& text)
{
    static const QRegularExpression closingBlock(QStringLiteral("<\\ {0,}\\/(p|div)>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineBreak(QStringLiteral("<br\\ {0,}\\/?>"));
    static const QRegularExpression tag(QStringLiteral("<([^>]*)>"));
    QString clean = text;
    clean.replace(closingBlock, QStringLiteral("\n"));
    // Collapsed before the br tags are converted: a closing p followed by a closing div gives one
    // line feed, while two br tags in a row keep two and so leave an empty row.
    while (clean.contains(QLatin1String("\n\n")))
        clean.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    clean.replace(lineBreak, QStringLiteral("\n"));
    clean.remove(tag);
    return clean;
}

void QuestionPrompter::setPromptText(const QString& text)
{
    // The same text again (a font change) keeps what the user has been
    // hinted; a new one starts over.
    if (text != m_text) {
        m_text = text;
        m_hiddenLeft = true;
        m_cleanText = cleanText(text);
    }
    m_state = Open;
    m_cells.clear();
    // expandedTo only ever grows the size, so it starts from zero to let a smaller font or text
    // shrink the grid.
    m_cellSize = QSize(0, 0);
    // A style sheet font is applied by polishing; without this, font() could still be the old one
    // and the cells would be measured wrongly.
    ensurePolished();
    const QFontMetrics metrics(font());
    for (const QChar c : qAsConst(m_cleanText)) {
        PromptCell cell;
        cell.ch = c;
        // With m_revealAllOnBuild both flags are set, and paintEvent then draws the character as
        // well as its box.
        cell.input = m_revealAllOnBuild;
        cell.shown = m_revealAllOnBuild || isShownCharacter(c);
        if (c == QLatin1Char('\n')) {
            cell.lineBreak = true;
        } else if (!c.isPrint()) {
            // An unprintable character gets no cell, so a cell's index can be lower than the
            // character's place in m_cleanText.
            continue;
        } else {
            const QRect ink = metrics.boundingRect(c);
            // At least the ink plus the margins; never less than a line of
            // the font, so that accents and descenders stay inside.
            const int width = qMax(ink.width(), metrics.horizontalAdvance(c)) + 4;
            const int height = qMax(ink.height(), metrics.height()) + 6;
            m_cellSize = m_cellSize.expandedTo(QSize(width, height));
        }
        m_cells.append(cell);
    }
    updateGeometry();
    update();
}

void QuestionPrompter::setRevealAll(bool show)
{
    for (PromptCell& cell : m_cells) {
        // Cells with shown set are drawn whatever revealed says, so they are left alone. Passing
        // false also sets m_hiddenLeft again.
        if (!cell.lineBreak && !cell.shown)
            cell.revealed = show;
    }
    update();
    m_hiddenLeft = !show;
}

void QuestionPrompter::onCellClicked(int)
{
}

void QuestionPrompter::onFontSizeChanged()
{
    setPromptText(m_text);
}

int QuestionPrompter::layoutCells(int width, QVector<QRect>* rects) const
{
    const int cellWidth = m_cellSize.width();
    const int cellHeight = m_cellSize.height();
    // Only whole cells count: at width 100 with cells 24 wide, usable is 96, four cells fit and
    // the fifth wraps. The test avoids dividing by zero when the text gave no measured cell.
    const int usable = cellWidth > 0 ? (width / cellWidth) * cellWidth : width;
    // Sizes the list to match the cells. A line break keeps its null rectangle, which contains no
    // point, so cellAt cannot return it.
    if (rects)
        rects->fill(QRect(), m_cells.size());
    int x = 0;
    int y = 0;
    int rows = 1;
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i).lineBreak) {
            y += cellHeight;
            x = 0;
            ++rows;
            continue;
        }
        // A cell wider than the whole label still takes the row it starts.
        if (x > 0 && x + cellWidth > usable) {
            y += cellHeight;
            x = 0;
            ++rows;
        }
        if (rects)
            (*rects)[i] = QRect(x, y, cellWidth, cellHeight);
        x += cellWidth;
    }
    return rows;
}

void QuestionPrompter::updateCellRects()
{
    QVector<QRect> rects;
    layoutCells(width(), &rects);
    for (int i = 0; i < m_cells.size(); ++i)
        m_cells[i].rect = rects.at(i);
}

int QuestionPrompter::cellAt(const QPoint& point)
{
    updateCellRects();
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i).rect.contains(point))
            return i;
    }
    return -1;
}

QColor QuestionPrompter::stateColour() const
{
    if (m_state == Right)
        return QColor(0, 204, 0);
    if (m_state == Wrong)
        return QColor(Qt::red);
    return QColor(Qt::darkGray);
}

void QuestionPrompter::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    updateCellRects();
    QPainter painter(this);
    const QColor text = palette().color(foregroundRole());
    const QPen box(stateColour());
    for (const PromptCell& cell : qAsConst(m_cells)) {
        if (cell.lineBreak)
            continue;
        const QRect& r = cell.rect;
        // Three outcomes: a hidden cell is just a box, a shown or revealed one just its character,
        // and one with input set gets both. A space is drawn as a bullet so that it can be seen.
        if ((cell.revealed || cell.shown) && !cell.ch.isNull()) {
            painter.setPen(text);
            painter.drawText(r, Qt::AlignCenter, cell.ch == QLatin1Char(' ') ? QString(QChar(Bullet)) : QString(cell.ch));
            if (!cell.input)
                continue;
        }
        painter.setPen(box);
        painter.drawRect(QRect(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2));
    }
}

// Measures the lines unwrapped: with cells of 20 by 30, "abc" above "de" gives 60 wide and 2 * 30
// + 10 + 2 = 72 high.
QSize QuestionPrompter::sizeHint() const
{
    if (m_cells.isEmpty())
        return QSize(0, 0);
    int widest = 0;
    int row = 0;
    int breaks = 0;
    for (const PromptCell& cell : m_cells) {
        if (cell.lineBreak) {
            ++breaks;
            row = 0;
            continue;
        }
        row += m_cellSize.width();
        widest = qMax(widest, row);
    }
    return QSize(widest, m_cellSize.height() * (breaks + 1) + m_bottomMargin + 2);
}

QSize QuestionPrompter::minimumSizeHint() const
{
    if (m_cells.isEmpty())
        return QSize(0, 0);
    return QSize(m_cellSize.width(), m_cellSize.height() + m_bottomMargin + 2);
}

bool QuestionPrompter::hasHeightForWidth() const
{
    return true;
}

int QuestionPrompter::heightForWidth(int width) const
{
    if (m_cells.isEmpty())
        return 0;
    // At width 50 the same example wraps into "ab", "c" and "de", so three rows make 102.
    return m_cellSize.height() * layoutCells(width, nullptr) + m_bottomMargin + 2;
}

void QuestionPrompter::mousePressEvent(QMouseEvent* event)
{
    if (!m_clickable) {
        QLabel::mousePressEvent(event);
        return;
    }
    const int index = cellAt(event->pos());
    // Revealing a cell does not set shown, so an already revealed character still reports clicks.
    if (index >= 0 && (!m_cells.at(index).shown || m_cells.at(index).input))
        emit cellHitted(index);
}

void QuestionPrompter::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_clickable) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Dragging over a hidden line reveals it as far as the mouse went.
    const int index = cellAt(event->pos());
    if (index >= 0 && !m_cells.at(index).shown)
        emit cellHitted(index);
}
