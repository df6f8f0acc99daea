/*
 * Paints the question and answer rows of the dictionary list, draws rank icons for other lists,
 * and keeps one rank menu per kbase. All icons come from three pixmap maps that are filled from
 * the current skin, at construction or on a skin change, and are then read by painting, menu
 * set-up and hover feedback alike. createMenu() builds the actions; updateMenu() or
 * setCurrentRank() then gives the rank actions their icons and stores the rank that the hover code
 * compares with. The file-level settings are shared by every view that uses the delegate.
 */
#include "dictdelegate.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>

#include "cardskin.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokkbases.h"
#include "voktextutils.h"
#include "vokutils.h"

namespace {

// Set by the dictionary page and the list delegates; read while painting on
// the GUI thread.
QString g_highlightText;
QColor g_lineColor(0xe5, 0xe8, 0xed);
bool g_historyMode = false;
bool g_basePaint = true;

constexpr int IconSize = 16;
// Codes of the hover map that stand for a rank action.
constexpr int CurrentRankHover = -200;
// Both hover keys lie outside the ranks and the action codes -3 to -6, so one map can hold all of
// them without a clash.
constexpr int OtherRankHover = -201;

// Dictionary row geometry.
constexpr int TextLeft = 10;
constexpr int TextTop = 6;
constexpr int AnswerGap = 2;
constexpr int AnswerFontDecrease = 2;
constexpr int RowWidth = 200;
const QColor AnswerColor(118, 118, 118);

struct RankEntry
{
    // Serves as the action's data, as the key for the level name and as the key into the icon
    // maps.
    int rank;
    const char* objectName;
};

// The rank actions of a menu, in menu order.
const RankEntry RankTable[] = {
    {5, "rank_known"}, {4, "rank_finished"}, {3, "rank_almost"}, {2, ""}, {1, "rank_learning"}, {-1, "rank_ignore"},
};

// Holds action codes as well as ranks, because rankPixmap() looks up everything below -1 here,
// even when a coloured icon is asked for.
const QMap<int, QString>& plainFiles()
{
    static const QMap<int, QString> files = {
        {-1, "rank_ignore.png"},     {0, "rank_remember.png"},    {1, "rank_learning.png"},
        {3, "rank_almost.png"},      {4, "rank_finished.png"},    {5, "rank_known.png"},
        {-101, "rank_unlearn.png"},  {-3, "menu_add_note.png"},   {-4, "menu_del_note.png"},
        {-5, "menu_comments.png"},   {-6, "menu_unselect_all.png"},
    };
    return files;
}

// The keys also decide which ranks paintRank() can draw: a rank taken out of this map appears as
// UnlearnedRank in the lists.
const QMap<int, QString>& colouredFiles()
{
    static const QMap<int, QString> files = {
        {-1, "rank_ignore_c.png"}, {0, "rank_remember.png"},   {1, "rank_learning_c.png"}, {3, "rank_almost_c.png"},
        {4, "rank_finished_c.png"}, {5, "rank_known_c.png"},   {-101, "rank_unlearn.png"},
    };
    return files;
}

// Ranks share two hover pictures, one for the current rank and one for the others; only the action
// codes have a picture each.
const QMap<int, QString>& hoverFiles()
{
    static const QMap<int, QString> files = {
        {CurrentRankHover, "rank_h_c.png"}, {OtherRankHover, "rank_h.png"},
        {-3, "menu_add_note_h.png"},        {-4, "menu_del_note_h.png"},
        {-5, "menu_comments_h.png"},        {-6, "menu_unselect_all_h.png"},
    };
    return files;
}

QPixmap loadSkinPixmap(const QString& name)
{
    // Through QIcon a picture's "@2x" twin serves screens of double density.
    const QIcon icon = CardSkin::icon(name);
    return icon.isNull() ? QPixmap() : icon.pixmap(QSize(IconSize, IconSize));
}

QMap<int, QPixmap> loadAll(const QMap<int, QString>& files)
{
    // A picture the skin lacks still gets its key, with a null pixmap. The keys thus don't depend
    // on the skin, and a map that is not empty means that loading has taken place.
    QMap<int, QPixmap> pixmaps;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        pixmaps.insert(it.key(), loadSkinPixmap(it.value()));
    return pixmaps;
}

// The font of the answer line: the row's font two pixels smaller.
QFont smallerFont(const QFont& font)
{
    QFont smaller = font;
    // A font set in points reports -1 as its pixel size; QFontInfo then gives the size really
    // used. A 14 pixel font becomes 12, and the lower bound of 1 keeps the size valid for
    // setPixelSize().
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    smaller.setPixelSize(qMax(1, pixels - AnswerFontDecrease));
    return smaller;
}

// Leaves its font and pen set on the painter, so callers need their own save() and restore(). The
// text is cut with the same font it is drawn in, otherwise the measured width would not fit.
void drawLine(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color)
{
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(rect, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop,
                      vokutils::elidedText(text, font, rect.width()));
}

} // namespace

DictDelegate::DictDelegate()
{
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged, this, &DictDelegate::onSkinChanged);
    // Loads nothing while no skin is current; the connection above then brings the icons in with
    // the first skin.
    refreshRankPixmaps();
}

DictDelegate::~DictDelegate()
{
    // The menus are created without a parent, so nothing else deletes them. Their actions go with
    // them.
    qDeleteAll(m_menus);
}

// ---- Settings of the dictionary page ----

void DictDelegate::setHighlightText(const QString& text)
{
    // Only stores the text. Since it decides which row shows its answer, row heights can change
    // with it, and a view has to be laid out again by the caller; the same holds for the history
    // mode.
    g_highlightText = text;
}

QString DictDelegate::highlightText()
{
    return g_highlightText;
}

void DictDelegate::setLineColor(const QColor& color)
{
    g_lineColor = color;
}

QColor DictDelegate::lineColor()
{
    return g_lineColor;
}

void DictDelegate::setHistoryMode(bool on)
{
    g_historyMode = on;
}

bool DictDelegate::historyMode()
{
    return g_historyMode;
}

void DictDelegate::setBasePaint(bool on)
{
    g_basePaint = on;
}

bool DictDelegate::basePaint()
{
    return g_basePaint;
}

// ---- Icons ----

void DictDelegate::loadPixmaps()
{
    m_plain = loadAll(plainFiles());
    m_coloured = loadAll(colouredFiles());
    m_hover = loadAll(hoverFiles());
}

void DictDelegate::refreshRankPixmaps()
{
    // Without the skin check, an early call would fill the maps with null pixmaps, and the
    // emptiness test would then stop later calls from loading the real ones.
    if (m_coloured.isEmpty() && TovSkinItemModel::instance()->currentSkin())
        loadPixmaps();
}

void DictDelegate::onSkinChanged(TovSkin* skin)
{
    // A null skin keeps the icons loaded before. Actions hold their own copies, so an existing
    // menu shows new pictures once it is prepared again.
    if (skin)
        loadPixmaps();
}

QPixmap DictDelegate::rankPixmap(int rank, bool coloured) const
{
    // For example, -4 gives menu_del_note.png whether coloured or not, while -1 with coloured
    // gives rank_ignore_c.png. An unknown key yields a null pixmap.
    if (!coloured || rank < -1)
        return m_plain.value(rank);
    return m_coloured.value(rank);
}

QPixmap DictDelegate::rankHoverPixmap(int code, bool current) const
{
    // Rank 3 as the current rank becomes -200 and shows rank_h_c.png; code -5 stays as it is and
    // shows menu_comments_h.png.
    if (code >= -1)
        code = current ? CurrentRankHover : OtherRankHover;
    return m_hover.value(code);
}

// ---- Dictionary rows ----

bool DictDelegate::showsAnswer(const QModelIndex& index) const
{
    // Asked by both paint() and sizeHint(), so that the row height and the lines drawn agree. The
    // whole question must match: "Abandon" matches the input "abandon" but not "aban".
    return g_historyMode
           || index.data(QuestionRole).toString().compare(g_highlightText, Qt::CaseInsensitive) == 0;
}

void DictDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // Only the background panel uses this filled copy. The text lines below take font and palette
    // from the untouched option.
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.state &= ~QStyle::State_HasFocus;
    // Selection and hover come from the view's style.
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    painter->save();
    const QRect row = option.rect;
    const int lineHeight = QFontMetrics(option.font).height();
    const QRect questionRect(row.left() + TextLeft, row.top() + TextTop, row.width() - TextLeft, lineHeight);
    // The skins select rows with a soft colour behind the row's own text.
    drawLine(painter, questionRect, index.data(QuestionRole).toString(), option.font,
             option.palette.color(QPalette::Active, QPalette::Text));
    if (showsAnswer(index)) {
        // bottom() is the last pixel inside a rectangle, hence the 1. In a row at 0 with a line
        // height of 17, the question covers 6 to 22 and the answer starts at 25.
        const QRect answerRect(QPoint(questionRect.left(), questionRect.bottom() + 1 + AnswerGap),
                               row.bottomRight());
        drawLine(painter, answerRect, index.data(AnswerRole).toString(), smallerFont(option.font), AnswerColor);
    }
    painter->setPen(g_lineColor);
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
}

QSize DictDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const
{
    // The height doesn't follow the font: 50 with an answer, 34 without. paint() takes its real
    // width from the view's rectangle.
    return QSize(RowWidth, showsAnswer(index) ? AnswerRowHeight : PlainRowHeight);
}

// ---- Rank icons of krecord rows ----

void DictDelegate::paintRank(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                             int xOffset) const
{
    QStyleOptionViewItem opt = option;
    opt.state &= ~QStyle::State_HasFocus;
    if (g_basePaint)
        QStyledItemDelegate::paint(painter, opt, index);
    // Checked after the base painting, so an invalid index still gets its standard row but no
    // icon.
    if (!index.isValid())
        return;
    const QVariant value = index.data(RankRole);
    int rank = value.type() == QVariant::Int ? value.toInt() : UnlearnedRank;
    // Rank 2 has no coloured picture and becomes -101, as does a value that is not an int. Before
    // any skin is loaded every rank ends here, and the null pixmap draws nothing.
    if (!m_coloured.contains(rank))
        rank = UnlearnedRank;
    QRect icon(0, 0, IconSize, IconSize);
    // An xOffset of 17 puts the icon 13 pixels right of the centre, 0 puts it 4 pixels left.
    // KrecordSheetDelegate::rankIconRect() repeats this sum and must change with it.
    icon.moveCenter(opt.rect.center() + QPoint(xOffset - 4, 0));
    painter->drawPixmap(icon, rankPixmap(rank, true));
}

// ---- Rank menus ----

QMenu* DictDelegate::menu(int kbiid) const
{
    return m_menus.value(kbiid);
}

QMenu* DictDelegate::createMenu(int kbiid)
{
    QMenu* existing = m_menus.value(kbiid);
    if (existing) {
        if (m_hovered && m_hovered->parent() == existing)
            m_hovered = nullptr;
        // The menu object stays, so pointers to it remain valid and its signal and event filter
        // are not connected twice. Pointers to its old actions don't survive, because clear()
        // deletes them.
        existing->clear();
        fillMenu(existing, kbiid);
        return existing;
    }
    auto* created = new QMenu;
    created->setObjectName(QStringLiteral("studyLevelMenu"));
    connect(created, &QMenu::hovered, this, &DictDelegate::onMenuHovered);
    created->installEventFilter(this);
    fillMenu(created, kbiid);
    m_menus.insert(kbiid, created);
    return created;
}

void DictDelegate::fillMenu(QMenu* menu, int kbiid)
{
    // A rank without a name in this kbase gets no action at all.
    const QMap<int, QString> names = VokKbases::instance()->levelNames(kbiid);
    for (const RankEntry& entry : RankTable) {
        const QString name = names.value(entry.rank);
        if (name.isEmpty())
            continue;
        QAction* action = menu->addAction(name);
        // Later methods recognise an action by this number alone. No icon is set yet;
        // setCurrentRank() or updateMenu() does that.
        action->setData(entry.rank);
        action->setObjectName(QLatin1String(entry.objectName));
    }
    menu->addSeparator();
    const auto add = [this, menu](const QString& text, int code, const char* objectName) {
        QAction* action = menu->addAction(text);
        action->setData(code);
        action->setObjectName(QLatin1String(objectName));
        action->setIcon(rankPixmap(code, false));
    };
    add(tr("Add to notebook"), -3, "menu_add_note");
    add(tr("Delete from notebook"), -4, "menu_del_note");
    add(QCoreApplication::translate("LearnSheet", "comments"), -5, "menu_comments");
    add(tr("Unselect All"), -6, "menu_unselect_all");
}

void DictDelegate::updateMenu(QMenu* menu)
{
    if (!menu)
        return;
    menu->setProperty("current_rank", SeveralKrecords);
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const int data = action->data().toInt();
        if (data == -5 || data == -6) {
            // Neither this nor the rank branch touches the notebook actions -3 and -4; their
            // visibility is left to addDeleteActions().
            action->setVisible(data == -6);
            action->setEnabled(data == -6);
        } else if (data >= -1) {
            action->setVisible(true);
            action->setIcon(rankPixmap(data, true));
        }
    }
}

void DictDelegate::setCurrentRank(QMenu* menu, int rank)
{
    if (!menu)
        return;
    menu->setProperty("current_rank", rank);
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const int data = action->data().toInt();
        // With rank 4 only that action is coloured. With -101 no action matches, so all are plain.
        action->setIcon(rankPixmap(data, data == rank));
    }
}

void DictDelegate::addDeleteActions(QMenu* menu, bool deleteItem, bool notebook)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const int data = action->data().toInt();
        if (data == -4) {
            // One action serves both deletions, so its text is set on every call; deleteItem wins
            // when both flags are true. The condition for -3 is the exact opposite, which leaves
            // one of the two visible.
            const bool on = deleteItem || notebook;
            action->setVisible(on);
            action->setEnabled(on);
            action->setIcon(rankPixmap(-4, false));
            action->setText(deleteItem ? tr("Delete Item") : tr("Delete from notebook"));
        } else if (data == -3) {
            const bool on = !deleteItem && !notebook;
            action->setVisible(on);
            action->setEnabled(on);
            action->setIcon(rankPixmap(-3, false));
        } else if (data == -5) {
            action->setVisible(true);
            // Reverses what updateMenu() did to comments and "Unselect All", which
            // setCurrentRank() leaves alone. If both are called on a menu, the later call decides
            // about these two.
            action->setEnabled(true);
        } else if (data == -6) {
            action->setVisible(false);
            action->setEnabled(false);
        }
    }
}

// ---- Hover feedback in the menus ----

bool DictDelegate::isCurrent(const QAction* action)
{
    const QWidget* owner = qobject_cast<const QWidget*>(action->parent());
    // A menu not prepared yet has no such property. It reads as 0, which no action carries, so
    // none counts as current.
    const int current = owner ? owner->property("current_rank").toInt() : SeveralKrecords;
    return current == SeveralKrecords || current == action->data().toInt();
}

void DictDelegate::restoreHovered()
{
    // The icon is worked out again from data and property rather than remembered. The guarded
    // pointer is null if the action was deleted meanwhile.
    if (m_hovered)
        m_hovered->setIcon(rankPixmap(m_hovered->data().toInt(), isCurrent(m_hovered)));
    m_hovered = nullptr;
}

void DictDelegate::onMenuHovered(QAction* action)
{
    if (action == m_hovered)
        return;
    // Comes before the separator test, so that moving onto a separator also takes the hover icon
    // off the previous action.
    restoreHovered();
    if (!action || action->isSeparator())
        return;
    m_hovered = action;
    action->setIcon(rankHoverPixmap(action->data().toInt(), isCurrent(action)));
}

bool DictDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The menus are no item editors: their events never reach the editor
    // handling of the base class.
    if (qobject_cast<QMenu*>(watched)) {
        // The filter watches every menu, so the parent test keeps one menu's events from resetting
        // an action of another. Returning false lets the menu handle the event itself.
        if ((event->type() == QEvent::Leave || event->type() == QEvent::Hide) && m_hovered
            && m_hovered->parent() == watched)
            restoreHovered();
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
