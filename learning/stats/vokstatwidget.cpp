/*
 * Paints one row per rank with its name, bar and count, and turns clicks on rows into signals.
 * onBookStatChanged() or onKbaseStatChanged() queues a request with the reminder controller; the
 * answer returns through onBookRankCounts() or onKbaseRankCounts(), which drop answers for another
 * subject, and takeCounts() replaces m_counts. keyOrder() derives the rows from those counts and
 * layoutRows() stores their rectangles in m_rowRects. Painting and hit testing both read these
 * rectangles, so they must be laid out again after the counts, the mode or the size change.
 */
#include "vokstatwidget.h"

#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "vokbooks.h"
#include "vokcloudwidget.h"
#include "vokcolourtext.h"
#include "vokdatasynccontroller.h"
#include "vokkbases.h"
#include "vokremindercontroller.h"
#include "vokskinfilecache.h"

namespace {

// What rowAt() returns when no row is hit. It must stay outside the rank keys, whose lowest is
// -102. m_hoveredRank starts with the same value, so no row is highlighted at first.
constexpr int NoRank = -200;
// Room for the arrow of list style at the right end of a row.
constexpr int ArrowRoom = 20;
constexpr int BarHeight = 9;
// Fills the bar of a rank that has no entry in m_rankColors.
const QColor OtherRankColor(192, 192, 0, 204);

// A '|'-separated list of exactly count colours into out; false (and out
// untouched) otherwise.
bool readColours(const QString& text, int count, QColor* out)
{
    if (text.isEmpty())
        return false;
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() != count)
        return false;
    // An unreadable entry is stored as an invalid colour; among the border colours it makes
    // paintSeparator() leave out that line.
    for (int i = 0; i < count; ++i)
        out[i] = VokStatWidget::parseColor(parts.at(i).trimmed());
    return true;
}

} // namespace

const QVector<int>& VokStatWidget::defaultKeyOrder()
{
    // The same sequence keyOrder() builds when the counts hold no positive key.
    static const QVector<int> order{-100, -102, 5, 4, 3, 1, -101, 0, -2, -1, -3};
    return order;
}

QMap<int, QColor>& VokStatWidget::rankColorTable()
{
    // One table for the charts and the word cloud of the learn page.
    return VokCloudWidget::rankColors();
}

QMap<int, QColor> VokStatWidget::defaultRankColors()
{
    return {{-100, QColor(192, 192, 0, 204)}, {-102, QColor(192, 192, 0, 204)}, {5, QColor(0, 192, 0, 255)},
            {4, QColor(174, 192, 26, 255)},   {3, QColor(239, 186, 44, 255)},   {1, QColor(0, 0, 255, 255)},
            {-101, QColor(128, 128, 128, 255)}, {0, QColor(128, 128, 128, 255)}, {-2, QColor(255, 0, 0, 255)},
            {-1, QColor(192, 192, 0, 204)},   {-3, QColor(192, 192, 0, 204)}};
}

QColor VokStatWidget::parseColor(const QString& text)
{
    if (!text.startsWith(QLatin1String("rgb("), Qt::CaseInsensitive))
        return QColor(text);
    const int close = text.lastIndexOf(QLatin1Char(')'));
    // Index 4 is the first character after "rgb(". A missing bracket gives -1 and "rgb()" gives 4,
    // and both are refused.
    if (close <= 4)
        return QColor();
    // For "rgb(10, 20, 30)" the bracket is at 14, so ten characters are cut out and split into
    // three parts; with no fourth part alpha becomes 255.
    const QStringList parts = text.mid(4, close - 4).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return QColor();
    const int alpha = parts.size() > 3 ? parts.at(3).trimmed().toInt() : 255;
    return QColor(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt(), parts.at(2).trimmed().toInt(), alpha);
}

VokStatWidget::VokStatWidget(QWidget* parent, bool selectMode, bool listStyle)
    : QFrame(parent)
    , m_selectMode(selectMode)
    , m_listStyle(listStyle)
{
    setRankColors(defaultRankColors());
    QFont font;
    font.setFamily(QStringLiteral("Tahoma"));
    setFont(font);
    connect(VokDataSyncController::instance(), &VokDataSyncController::syncEnded, this, &VokStatWidget::onSyncEnded);
    VokReminderController* reminder = VokReminderController::instance();
    connect(reminder, &VokReminderController::bookRankCounts, this, &VokStatWidget::onBookRankCounts);
    connect(reminder, &VokReminderController::kbaseRankCounts, this, &VokStatWidget::onKbaseRankCounts);
    // Without tracking, move events come only while a button is held, and neither cursor nor hover
    // highlight would follow the mouse.
    setMouseTracking(true);
}

// ---- Mode, subject and counts ----

void VokStatWidget::setKbaseMode(bool on)
{
    if (on == m_kbaseMode)
        return;
    m_kbaseMode = on;
    // The old counts belong to the other mode's subject, so the rows restart with zeros under the
    // kbase's level names.
    resetCounts();
    layoutRows();
    updateGeometry();
    update();
}

// Moves the highlight without emitting selectionChanged(), which is kept for clicks.
void VokStatWidget::setSelectedRank(int rank)
{
    m_selectedRank = rank;
    update();
}

int VokStatWidget::count(int rank) const
{
    // A rank without an entry reads as 0, and value() adds no entry to the map.
    return m_counts.value(rank).first;
}

void VokStatWidget::resetCounts()
{
    m_counts.clear();
    const int kbiid = m_book._id.isEmpty() ? m_kbiid : m_book.kbiid;
    const QMap<int, QString> names = VokKbases::instance()->levelNames(kbiid);
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        m_counts.insert(it.key(), {0, it.value()});
}

void VokStatWidget::onBookStatChanged(const QString& bookId)
{
    if (m_kbaseMode)
        return;
    // An unknown id leaves m_book empty: no request goes out, and onBookRankCounts() then refuses
    // every answer.
    m_book = VokBooks::instance()->bookById(bookId);
    if (!m_book._id.isEmpty()) {
        VokReminderController* reminder = VokReminderController::instance();
        // The id is queued before the task is added, as the pass that uses it runs on the reminder
        // thread.
        reminder->queueBookId(bookId);
        reminder->addTask(VokReminderController::BookRankCountsBit);
    }
    // The old counts stay on screen until the new ones arrive.
    if (bookId != m_bookId) {
        m_bookId = bookId;
        m_kbiid = m_book.kbiid;
    }
}

void VokStatWidget::onKbaseStatChanged(int kbiid)
{
    if (!m_kbaseMode)
        return;
    // With the book id cleared, later click signals carry only the kbase id.
    m_bookId.clear();
    VokReminderController* reminder = VokReminderController::instance();
    reminder->queueKbaseId(kbiid);
    reminder->addTask(VokReminderController::KbaseRankCountsBit);
    m_kbiid = kbiid;
}

// A sync can change the learning data, so the shown subject is requested again. A chart that has
// no subject yet, with kbase id 0 and an empty book id, asks for nothing.
void VokStatWidget::onSyncEnded()
{
    if (m_kbaseMode && m_kbiid > 0)
        onKbaseStatChanged(m_kbiid);
    else if (!m_bookId.isEmpty())
        onBookStatChanged(m_bookId);
}

void VokStatWidget::onBookRankCounts(const QString& bookId, const QVariant& counts)
{
    // A late answer for a book shown before is not this chart's any more.
    if (m_kbaseMode || m_book._id.isEmpty() || bookId != m_book._id)
        return;
    takeCounts(counts);
}

void VokStatWidget::onKbaseRankCounts(int kbiid, const QVariant& counts)
{
    // The mode is checked as well as the id, because an answer may arrive after a switch to book
    // mode.
    if (!m_kbaseMode || kbiid != m_kbiid)
        return;
    takeCounts(counts);
}

void VokStatWidget::takeCounts(const QVariant& value)
{
    // Has to be read before m_counts is replaced. The -3 row is drawn only when its count is not
    // 0, so crossing 0 in either direction also calls updateGeometry().
    const int unknownBefore = count(-3);
    // A value of another type becomes an empty map: no row is painted then, and the learned count
    // is reported as 0.
    m_counts = value.userType() == qMetaTypeId<VokRankCountMap>() ? value.value<VokRankCountMap>()
                                                                   : VokRankCountMap();
    // The kbase's own groups may name other rows.
    layoutRows();
    if (isVisible()) {
        if ((unknownBefore == 0) != (count(-3) == 0))
            updateGeometry();
        update();
    }
    // Sums the keys from 0 up; the negative keys stay out. Counts of 10 for rank 5, 4 for rank 3,
    // 2 for rank 0 and 7 for rank -1 give 16. The signal goes out even while the chart is hidden.
    int learned = 0;
    for (auto it = m_counts.constBegin(); it != m_counts.constEnd(); ++it) {
        if (it.key() >= 0)
            learned += it.value().first;
    }
    emit learnedCountChanged(learned);
}

// Needs a count other than 0 in both modes, unlike rankClicked(), which kbase mode also emits for
// an empty row.
void VokStatWidget::onLearn()
{
    const int n = count(m_selectedRank);
    if (m_counts.contains(m_selectedRank) && n != 0)
        emit learn(m_bookId, m_kbiid, m_selectedRank, n);
}

// ---- Properties ----

QString VokStatWidget::contentMargin() const
{
    // The order is top, right, bottom, left and must match setContentMargin(); the default margins
    // read "6,14,0,14".
    return QStringLiteral("%1,%2,%3,%4").arg(m_marginTop).arg(m_marginRight).arg(m_marginBottom).arg(m_marginLeft);
}

void VokStatWidget::setContentMargin(const QString& text)
{
    if (text.isEmpty() || text == contentMargin())
        return;
    const QStringList parts = text.split(QLatin1Char(','));
    // Any other number of parts leaves the margins alone, while a part that is no number becomes
    // 0.
    if (parts.size() != 4)
        return;
    m_marginTop = parts.at(0).trimmed().toInt();
    m_marginRight = parts.at(1).trimmed().toInt();
    m_marginBottom = parts.at(2).trimmed().toInt();
    m_marginLeft = parts.at(3).trimmed().toInt();
    layoutRows();
}

QString VokStatWidget::frameColor() const
{
    return VokColourText::toText(m_frameColor);
}

void VokStatWidget::setFrameColor(const QString& text)
{
    if (VokColourText::take(text, m_frameColor))
        update();
}

QString VokStatWidget::textColor() const
{
    return VokColourText::toText(m_textColor);
}

void VokStatWidget::setTextColor(const QString& text)
{
    if (VokColourText::take(text, m_textColor))
        update();
}

QString VokStatWidget::baseColor() const
{
    return VokColourText::toText(m_baseColor);
}

void VokStatWidget::setBaseColor(const QString& text)
{
    if (VokColourText::take(text, m_baseColor))
        update();
}

// Painting reads this chart's own copy. The shared table holds the colours of whichever chart was
// set last, and the constructor's defaults count as such a setting.
void VokStatWidget::setRankColors(const QMap<int, QColor>& colors)
{
    m_rankColors = colors;
    rankColorTable() = colors;
}

void VokStatWidget::setRankColor(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Anything but a JSON object restores the defaults. An object replaces the whole map, so ranks
    // it does not name are painted in OtherRankColor.
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        setRankColors(defaultRankColors());
        update();
        return;
    }
    QMap<int, QColor> colors;
    const QJsonObject object = json.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QColor colour = VokColourText::fromText(it.value().toString());
        // A rank with an unreadable colour is left out and falls back to OtherRankColor too.
        if (colour.isValid())
            colors.insert(it.key().toInt(), colour);
    }
    setRankColors(colors);
    update();
}

// The three colours are the top and bottom of the selected row's gradient and its text.
void VokStatWidget::setSelectionColor(const QString& text)
{
    if (readColours(text, 3, m_selectionColors))
        update();
}

// The upper and the lower line of a separator.
void VokStatWidget::setBorderColor(const QString& text)
{
    if (readColours(text, 2, m_borderColors))
        update();
}

// The first two colours are the gradient of a row both selected and hovered, the third is the flat
// fill of a row only hovered.
void VokStatWidget::setHoverColor(const QString& text)
{
    if (readColours(text, 3, m_hoverColors))
        update();
}

// ---- Layout ----

int VokStatWidget::rowHeight() const
{
    // The minimum of 11 just holds the bar in a plain row: paintBar() starts it at (11 - 7) / 2 =
    // 2, and its 9 pixels end with the row.
    return isCompact() ? 48 : qMax(fontMetrics().height(), 11);
}

QVector<int> VokStatWidget::keyOrder() const
{
    QVector<int> groups;
    // Highest rank first; a kbase's own groups replace the default ones.
    for (auto it = m_counts.constBegin(); it != m_counts.constEnd(); ++it) {
        // QMap runs through its keys in ascending order, so prepending turns 1, 3, 6 into 6, 3, 1.
        if (it.key() > 0)
            groups.prepend(it.key());
    }
    if (groups.isEmpty())
        groups = {5, 4, 3, 1};
    // groups is never empty here, so index 2 is the highest group; paintGroupBoxes() and
    // paintSelection() rely on that position.
    return QVector<int>{-100, -102} + groups + QVector<int>{-101, 0, -2, -1, -3};
}

int VokStatWidget::lastPositiveKey() const
{
    // The groups descend, so the last positive key met is the lowest group: 1 with the default
    // groups.
    int last = 1;
    for (int key : keyOrder()) {
        if (key > 0)
            last = key;
    }
    return last;
}

// Book mode leaves out just -102. In kbase mode the tall styles drop -100 and -101, and the plain
// style keeps only the groups and -2, so the default groups give the five rows 5, 4, 3, 1 and -2.
bool VokStatWidget::rowExists(int key) const
{
    if (isCompact())
        return m_kbaseMode ? key != -101 && key != -100 : key != -102;
    return m_kbaseMode ? key >= 1 || key == -2 : key != -102;
}

bool VokStatWidget::rowPainted(int key) const
{
    // A row that is laid out but not drawn keeps its space. As -3 comes last, hiding it opens no
    // hole between other rows.
    return m_rowRects.contains(key) && m_counts.contains(key) && !(key == -3 && count(-3) == 0);
}

// Const so that sizeHint() can call it; the rectangles and the height it writes are mutable.
void VokStatWidget::layoutRows() const
{
    m_rowRects.clear();
    const QRect area = rect();
    // Tall rows span the whole width, so selection fills and clicks reach the edges; paintRow()
    // applies the side margins to their text.
    const int left = isCompact() ? 0 : m_marginLeft;
    const int right = isCompact() ? 0 : m_marginRight;
    const int h = rowHeight();
    const int gap = m_selectMode ? 2 : m_listStyle ? 0 : m_vspacing;
    const int lastGroup = lastPositiveKey();
    int y = m_marginTop;
    for (int key : keyOrder()) {
        if (!rowExists(key))
            continue;
        m_rowRects.insert(key, QRect(left, y, area.width() - left - right, h));
        y += h + gap;
        // Room between the groups of the tall styles.
        if (isCompact() && (key == -100 || key == -102 || key == lastGroup))
            y += 12;
    }
    // The gap after the last row stays in the height. A plain kbase chart with the default groups
    // and margins, a row height of 14 and a gap of 8 gives 6 + 5 * 22 = 116.
    m_heightHint = m_selectMode ? y + 10 : y + m_marginBottom;
}

QSize VokStatWidget::sizeHint() const
{
    // m_heightHint is a result of the layout, so the layout has to run first.
    layoutRows();
    return QSize(0, m_heightHint);
}

QSize VokStatWidget::minimumSizeHint() const
{
    return QSize(0, 139);
}

void VokStatWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The rectangles carry the widget's width, so drawing and hit testing need new ones.
    layoutRows();
}

// ---- Mouse ----

int VokStatWidget::rowAt(const QPoint& pos) const
{
    // A row that is not drawn (no entry, or no unknown items) is no target.
    for (auto it = m_rowRects.constBegin(); it != m_rowRects.constEnd(); ++it) {
        if (rowPainted(it.key()) && it.value().contains(pos))
            return it.key();
    }
    return NoRank;
}

bool VokStatWidget::isClickable(int key) const
{
    // The same rule as in mousePressEvent(): kbase mode accepts a click on an empty row, book mode
    // does not.
    return m_kbaseMode || count(key) != 0;
}

void VokStatWidget::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    const int key = rowAt(event->pos());
    // NoRank must be ruled out first, since isClickable() is true for any key in kbase mode.
    const bool clickable = key != NoRank && isClickable(key);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!m_selectMode) {
        if (clickable) {
            setToolTip(tr("click to open krecord list"));
        } else {
            setToolTip(QString());
            // Clearing the text does not remove a tip already on screen.
            QToolTip::hideText();
        }
    }
    // Repaints only when the mouse enters another row, not on every move.
    if (m_selectMode && !m_listStyle && key != m_hoveredRank) {
        m_hoveredRank = key;
        update();
    }
}

void VokStatWidget::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    const int key = rowAt(event->pos());
    if (key == NoRank)
        return;
    const int n = count(key);
    if (m_selectMode) {
        // A click on the selected row is no change and emits nothing; in book mode an empty rank
        // cannot be selected.
        if (key == m_selectedRank || (n == 0 && !m_kbaseMode))
            return;
        m_selectedRank = key;
        update();
        emit selectionChanged(key, n);
        return;
    }
    if (n != 0 || m_kbaseMode)
        emit rankClicked(m_bookId, m_kbiid, key, n);
}

// ---- Painting ----

VokStatWidget::Totals VokStatWidget::totals() const
{
    Totals t;
    const QFontMetrics metrics(font());
    int emphasis = 0;
    for (auto it = m_counts.constBegin(); it != m_counts.constEnd(); ++it) {
        t.nameWidth = qMax(t.nameWidth, metrics.horizontalAdvance(it.value().second));
        const int n = it.value().first;
        // In book mode the -100 entry alone gives the total. In kbase mode the other keys are
        // added up, except -102 and -2: counts of 30 for -102, 10 for 5, 20 for 3, 70 for -1 and 8
        // for -2 give learned 30 and total 100.
        if (it.key() == -100)
            t.total += n;
        else if (it.key() == -102)
            t.learned = n;
        else if (it.key() == -2)
            emphasis = n;
        else if (m_kbaseMode)
            t.total += n;
    }
    // Keeps the total from falling below the -2 count, for example when there is no -100 entry.
    t.total = qMax(t.total, emphasis);
    // List style reserves six digits, so its bars do not change length as the counts grow; the
    // other styles fit the total.
    t.numberWidth = qMax(0, metrics.horizontalAdvance(m_listStyle ? QStringLiteral("999999") : QString::number(t.total)));
    return t;
}

int VokStatWidget::fillWidth(int rank, int innerWidth) const
{
    return fillWidth(rank, innerWidth, totals());
}

int VokStatWidget::fillWidth(int rank, int innerWidth, const Totals& t) const
{
    // Studied ranks of a kbase against the studied items, the others against
    // all of them.
    const int denominator = m_kbaseMode && rank >= 0 ? t.learned : t.total;
    const int n = count(rank);
    if (denominator == 0 || n == 0 || innerWidth <= 0)
        return 0;
    // With 200 pixels, 30 of 120 fill 50, while 1 of 1000 gives 0 and is raised to 8 below. The
    // 64-bit product matters for large counts: 300 * 10000000 does not fit an int.
    const int width = int(qint64(innerWidth) * n / denominator);
    // A small share still shows, but a fill never leaves its bar.
    return qMin(qMax(width, 8), innerWidth);
}

void VokStatWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const Totals t = totals();
    // The boxes are filled, so they must be painted before the rows or they would cover them.
    if (m_listStyle)
        paintGroupBoxes(painter);
    for (int key : keyOrder()) {
        if (rowPainted(key))
            paintRow(painter, key, t);
    }
}

void VokStatWidget::paintGroupBoxes(QPainter& painter) const
{
    const QVector<int> order = keyOrder();
    // Book mode has a -100 row and kbase mode a -102 row, and whichever exists forms the first
    // box.
    const int top = m_rowRects.contains(-100) ? -100 : -102;
    if (!m_rowRects.contains(top))
        return;
    // One pixel less on each side leaves room for the 2-pixel frame.
    const QRect head = m_rowRects.value(top).adjusted(1, 0, -1, 0);
    const int firstGroup = order.at(2);
    const int lastGroup = lastPositiveKey();
    // Kbase mode has no -101 row, so the lowest box starts at 0 there. It ends at -3 only when
    // that row is drawn.
    const int lowStart = m_rowRects.contains(-101) ? -101 : 0;
    const int lowEnd = count(-3) != 0 ? -3 : -1;
    QVector<QRect> boxes{head};
    boxes << QRect(QPoint(head.left(), m_rowRects.value(firstGroup).top()),
                   QPoint(head.right(), m_rowRects.value(lastGroup).bottom()));
    boxes << QRect(QPoint(head.left(), m_rowRects.value(lowStart).top()),
                   QPoint(head.right(), m_rowRects.value(lowEnd).bottom()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(m_frameColor, 2));
    painter.setBrush(m_baseColor);
    for (const QRect& box : qAsConst(boxes))
        painter.drawRoundedRect(box, 5, 5);
    painter.restore();
}

void VokStatWidget::paintRow(QPainter& painter, int key, const Totals& t) const
{
    const QRect row = m_rowRects.value(key);
    const QRect area = rect();
    // The fill goes first, under the text and the bar.
    if (m_selectMode)
        paintSelection(painter, key, row);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool selected = m_selectMode && key == m_selectedRank;
    painter.setPen(selected ? QPen(m_selectionColors[2]) : QPen(m_textColor));
    const auto& entry = m_counts.value(key);
    painter.drawText(QRect(m_marginLeft, row.top(), t.nameWidth, row.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, entry.second);
    const int arrow = m_listStyle ? ArrowRoom : 0;
    // Counted back from the right edge: a list chart 400 wide, with a number width of 42 and the
    // default margin, gives 399 - 20 - 42 - 14 = 323. The arrow's room is kept even in rows
    // without an arrow, so the numbers line up.
    const int countLeft = area.right() - arrow - t.numberWidth - m_marginRight;
    painter.drawText(QRect(countLeft, row.top(), t.numberWidth, row.height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(entry.first));
    if (m_listStyle && entry.first != 0) {
        const int x = area.right() - ArrowRoom - m_marginRight;
        const QRect place(x, row.top(), row.right() - x + 1, row.height());
        VokSkinFileCache::instance()->drawSkinPixmap(&painter, place.center(), QStringLiteral("booklist_arrow.png"));
    }
    paintBar(painter, key, row, t);
    paintSeparatorsAfter(painter, key, row);
}

void VokStatWidget::paintBar(QPainter& painter, int key, const QRect& row, const Totals& t) const
{
    const int g = m_listStyle ? 10 : 6;
    const int arrow = m_listStyle ? ArrowRoom : 0;
    const int left = m_marginLeft + t.nameWidth + g;
    // In a plain chart 300 wide with names of 60 and numbers of 30, the bar runs from 14 + 60 + 6
    // = 80 to 299 - 30 - 6 - 14 = 249, which is 170 pixels.
    const int right = rect().right() - arrow - t.numberWidth - g - m_marginRight;
    const int top = row.top() + (isCompact() ? (rowHeight() - 9) / 2 : (rowHeight() - 7) / 2);
    // A QRect built from two points includes both corners, hence the -1.
    const QRect bar(QPoint(left, top), QPoint(right, top + BarHeight - 1));
    // Long names in a narrow chart can push left past right; no bar is drawn then.
    if (bar.width() < 3)
        return;
    painter.setPen(QPen(m_frameColor, 2));
    painter.setBrush(m_baseColor);
    painter.drawRoundedRect(bar, 5, 5);
    const QRect inner = bar.adjusted(1, 1, -1, -1);
    const int width = fillWidth(key, inner.width(), t);
    if (width <= 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_rankColors.value(key, OtherRankColor));
    painter.drawRoundedRect(QRect(inner.left(), inner.top(), width, inner.height()), 4, 4);
}

void VokStatWidget::paintSelection(QPainter& painter, int key, const QRect& row) const
{
    // The first group opens the middle block; the low block opens with -101 in book mode and with
    // 0 in kbase mode, where -101 has no row.
    const bool opensGroup = key == keyOrder().at(2) || (!m_kbaseMode && key == -101) || (m_kbaseMode && key == 0);
    if (opensGroup)
        paintSeparator(painter, QPoint(row.left(), row.top() - 2), QPoint(row.right(), row.top() - 2));
    // Reaches one pixel up into the 2-pixel gap that select mode leaves between rows.
    const QRect fill = row.adjusted(0, -1, 0, 0);
    if (key == m_selectedRank) {
        const QColor* colours = key == m_hoveredRank ? m_hoverColors : m_selectionColors;
        QLinearGradient gradient(0, 0, 0, 1);
        // Coordinates from 0 to 1 then span the filled rectangle, so the gradient fits any row
        // height.
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, colours[0]);
        gradient.setColorAt(1, colours[1]);
        painter.fillRect(fill, gradient);
    } else if (key == m_hoveredRank) {
        painter.fillRect(fill, m_hoverColors[2]);
    }
}

void VokStatWidget::paintSeparatorsAfter(QPainter& painter, int key, const QRect& row) const
{
    if (m_selectMode) {
        // bottom() is the row's own last pixel line, so the two separator lines fall into the
        // 2-pixel gap below it.
        paintSeparator(painter, QPoint(row.left(), row.bottom() + 1), QPoint(row.right(), row.bottom() + 1));
        return;
    }
    if (!m_listStyle)
        return;
    // No separator closes a group box.
    const bool below = (key > 0 && key != lastPositiveKey()) || key == -101 || key == 0 || key == -2
                       || (key == -1 && count(-3) != 0);
    if (below)
        paintSeparator(painter, QPoint(row.left() + 1, row.bottom()), QPoint(row.right() - 1, row.bottom()));
}

void VokStatWidget::paintSeparator(QPainter& painter, const QPoint& from, const QPoint& to) const
{
    painter.save();
    // Without antialiasing the 1-pixel lines stay sharp; restore() gives the caller its setting
    // back.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A skin that sets no border colours draws no separators.
    if (m_borderColors[0].isValid()) {
        painter.setPen(QPen(m_borderColors[0], 1));
        painter.drawLine(from, to);
    }
    if (m_borderColors[1].isValid()) {
        painter.setPen(QPen(m_borderColors[1], 1));
        painter.drawLine(from + QPoint(0, 1), to + QPoint(0, 1));
    }
    painter.restore();
}
