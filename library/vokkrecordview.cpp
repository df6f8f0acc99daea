/*
 * Builds and drives the item list: a table, a rank chart beside it, a kbase bar and the learn,
 * play and batch buttons, which share one book id, one kbase id and the chart's selected rank.
 * start() sets these and empties the model, and a timer then calls onStart(), which fills the
 * chart and the model. There is no model before the first start(), so many slots test for it. A
 * new rank or kbase sets the model's source again and then renews the button texts derived from
 * it. One shared menu serves a single row and the checked batch, and m_menuUse tells which of them
 * a choice is for.
 */
#include "vokkrecordview.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "apppref.h"
#include "dictdelegate.h"
#include "krecordsheetdelegate.h"
#include "speaker.h"
#include "tovmessagebox.h"
#include "tovskinitemmodel.h"
#include "tovtipwidget.h"
#include "vokbooks.h"
#include "vokchangekbasemenu.h"
#include "vokdatasynccontroller.h"
#include "vokkbases.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokremindercontroller.h"
#include "vokstatwidget.h"
#include "voktableview.h"
#include "vokusers.h"
#include "vokwidgetutils.h"

namespace {

// Rank menu codes besides the ranks (-1 and above).
constexpr int AddNote = -3;
constexpr int DeleteNote = -4;
// Acted on for a single row; the batch handler has no branch for it.
constexpr int Comments = -5;
// Acted on for the batch; the row handler has no branch for it and ignores it.
constexpr int UnselectAll = -6;

// Rank selectors of the chart.
constexpr int AllItems = -100;
constexpr int NeverLearned = -101;
// The rank the list turns to when the user picks another kbase.
constexpr int AnyLearned = -102;
constexpr int ToBeRemembered = 0;

constexpr int MenuGap = 10;
constexpr int BatchMenuGap = 8;
// Given to the chart and to the scroll area around it alike: with the horizontal scroll bar off, a
// chart wider than its viewport could not be scrolled sideways.
constexpr int ChartMinimumWidth = 200;

// The list's rank chart never gets shorter than its last drawn row: in the scroll
// area around it, a page lower than the rows scrolls them instead of cutting
// the lower ranks off, while the blank margin below the rows may give way.
class ListChart : public VokStatWidget
{
public:
    explicit ListChart(QWidget* parent)
        : VokStatWidget(parent, true)
    {
    }

    // Takes the larger of the base class's minimum height and the end of the lowest painted row.
    // With rows painted at 0 to 29 and 30 to 59 and a base minimum of 40, bottom becomes 60 and so
    // does the height.
    QSize minimumSizeHint() const override
    {
        // The size hint lays the rows out for the chart's width.
        sizeHint();
        // Stays 0 while no row is painted, and the base class's minimum then decides alone.
        int bottom = 0;
        const QMap<int, QRect> rows = rowRects();
        for (auto row = rows.constBegin(); row != rows.constEnd(); ++row) {
            // QRect::bottom() is the last pixel inside the rectangle, one less than top plus
            // height, so 1 is added to turn it into a height.
            if (rowPainted(row.key()))
                bottom = qMax(bottom, row.value().bottom() + 1);
        }
        const QSize least = VokStatWidget::minimumSizeHint();
        return QSize(least.width(), qMax(least.height(), bottom));
    }
};

// The name becomes the object name, by which a style sheet can address the button. Without a focus
// policy a click leaves the keyboard focus where it was, for instance in the table that start()
// focused.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The order matters: buildChart() puts m_stat into its scroll area, so the chart is made before
// it, and the layouts look up two frames by the object names that the build methods gave them. The
// model is left to the first start().
VokKrecordView::VokKrecordView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("krecordListView"));
    m_table = new VokTableView(this);
    m_stat = new ListChart(this);
    m_stat->setMinimumWidth(ChartMinimumWidth);
    connect(m_stat, &VokStatWidget::selectionChanged, this, &VokKrecordView::onCurrentRankChanged);
    connect(m_stat, &VokStatWidget::learnedCountChanged, this, &VokKrecordView::onLearnedCount);
    buildBars();
    buildChart();

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_table, 1);
    // buildChart() keeps no pointer to this frame. The name here must match the one given there,
    // or findChild() returns null.
    body->addWidget(findChild<QFrame*>(QStringLiteral("frameStat")));
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addWidget(m_kbaseFrame, 1);
    head->addWidget(findChild<QFrame*>(QStringLiteral("markFrame")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(head);
    layout->addLayout(body, 1);

    connect(m_table, &QAbstractItemView::clicked, this, &VokKrecordView::onItemClicked);
    // Row heights depend on the font, so a new font size needs the rows measured again.
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::fontSizeChanged, m_table,
            &QTableView::resizeRowsToContents);
    VokDataSyncController* sync = VokDataSyncController::instance();
    connect(sync, &VokDataSyncController::syncLinkDataFinished, this, &VokKrecordView::onSyncLinkDataFinished);
    // A failed fetch takes the same way as a finished one: the visible rows read their content
    // again in both cases.
    connect(sync, &VokDataSyncController::syncLinkDataFailed, this, &VokKrecordView::onSyncLinkDataFinished);
    // Linked content is loaded for the rows in view, so scrolling has to load those that came into
    // view.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &VokKrecordView::updateLinkData);
}

// Makes the two bars that the constructor lays side by side. The kbase bar is kept in a field
// because start() shows or hides it; the mark bar is found again by its name.
void VokKrecordView::buildBars()
{
    m_kbaseFrame = Vok::namedFrame(this, "kbaseFrame");
    auto* kbaseLayout = new QHBoxLayout(m_kbaseFrame);
    kbaseLayout->setContentsMargins(0, 0, 0, 0);
    kbaseLayout->setSpacing(10);
    m_kbaseMenu = new VokChangeKbaseMenu(m_kbaseFrame);
    connect(m_kbaseMenu, &VokChangeKbaseMenu::kbaseChanged, this, &VokKrecordView::onKbaseChanged);
    kbaseLayout->addWidget(m_kbaseMenu);
    kbaseLayout->addStretch();

    QFrame* mark = Vok::namedFrame(this, "markFrame");
    auto* markLayout = new QHBoxLayout(mark);
    markLayout->setContentsMargins(0, 0, 0, 0);
    // The buttons keep their own size at the right end of the bar.
    markLayout->addStretch();
    m_learnButton = makeButton(mark, "learn", QCoreApplication::translate("LearnSheet", "Learn"));
    m_playButton = makeButton(mark, "play", tr("Play"));
    m_batchButton = makeButton(mark, "batchBtn", tr("Batch mark as"));
    connect(m_learnButton, &QPushButton::clicked, this, &VokKrecordView::onLearn);
    connect(m_playButton, &QPushButton::clicked, this, &VokKrecordView::onPlay);
    markLayout->addWidget(m_learnButton);
    markLayout->addWidget(m_playButton);
    markLayout->addWidget(m_batchButton);
    // m_kbiid is still 0 here; start() changes to the menu of the kbase it opens.
    useBatchMenu(m_kbiid);
}

void VokKrecordView::buildChart()
{
    QFrame* chart = Vok::namedFrame(this, "frameStat");
    auto* layout = new QVBoxLayout(chart);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QCoreApplication::translate("VokBookListView", "Learn Chart"), chart);
    title->setObjectName(QStringLiteral("learnChart"));
    layout->addWidget(title);
    // The chart's rows scroll where the page is lower than they need (a
    // small screen, a large scale): squeezed, the lower ranks would be cut
    // off and out of reach. The scroll area takes the column's height; the
    // rows lie at the top of it as before, the room below stays blank.
    auto* scroll = new QScrollArea(chart);
    scroll->setObjectName(QStringLiteral("statScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable, the chart follows the viewport's size but does not go below its minimum size
    // hint. ListChart raises that hint to the last painted row, and this is the height at which
    // scrolling begins.
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(ChartMinimumWidth);
    // The scroll area becomes the chart's parent in place of this view and deletes it with itself.
    scroll->setWidget(m_stat);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() sets this property to true on the widget it takes, so it has to be
    // turned off after that call, not before.
    m_stat->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
}

// Moves the button, the event filter and the aboutToShow connection from the former kbase's menu
// to the new one's. The former menu is let go, not deleted, because it belongs to DictDelegate and
// other pages use it too.
void VokKrecordView::useBatchMenu(int kbiid)
{
    DictDelegate* delegate = DictDelegate::instance();
    delegate->createMenu(kbiid);
    QMenu* menu = delegate->menu(kbiid);
    // The aboutToShow connection below is not a unique one: going on with the same menu would run
    // onShowMaskAsMenu() twice for one showing.
    if (menu == m_batchMenu)
        return;
    // A QPointer: if the former menu was deleted meanwhile this is null, and there is nothing to
    // detach.
    if (m_batchMenu) {
        m_batchMenu->removeEventFilter(this);
        disconnect(m_batchMenu, &QMenu::aboutToShow, this, &VokKrecordView::onShowMaskAsMenu);
    }
    m_batchMenu = menu;
    m_batchButton->setMenu(menu);
    if (!menu)
        return;
    menu->installEventFilter(this);
    connect(menu, &QMenu::aboutToShow, this, &VokKrecordView::onShowMaskAsMenu);
}

QMenu* VokKrecordView::batchMenu() const
{
    return m_batchMenu;
}

// Called by start() when there is no model yet. The model is then kept, as a child of this view,
// and refilled through setSource() for later lists.
void VokKrecordView::createModel()
{
    m_model = new VokKrecordModel(this);
    m_table->setModel(m_model);
    connect(m_model, &VokKrecordModel::krecordChanged, this, &VokKrecordView::onKrecordChanged);
    connect(m_model, &VokKrecordModel::checkedCountExceeded, this, &VokKrecordView::onCheckedCountExceeded);
}

// ---- Colours ----

QColor VokKrecordView::borderLineColor() const
{
    return VokSheetDelegate::borderLineColor();
}

// Hands the colour to the delegate class and then repaints this table; sizes and rows are left as
// they are.
void VokKrecordView::setBorderLineColor(const QColor& color)
{
    VokSheetDelegate::setBorderLineColor(color);
    m_table->viewport()->update();
}

QColor VokKrecordView::textColor() const
{
    return VokSheetDelegate::textColor();
}

void VokKrecordView::setTextColor(const QColor& color)
{
    VokSheetDelegate::setTextColor(color);
    m_table->viewport()->update();
}

QColor VokKrecordView::hoverColor() const
{
    return VokSheetDelegate::hoverColor();
}

void VokKrecordView::setHoverColor(const QColor& color)
{
    VokSheetDelegate::setHoverColor(color);
    m_table->viewport()->update();
}

// ---- Opening a list ----

void VokKrecordView::start(const QString& bookId, int kbiid, int rank, int total)
{
    // The lines below use the model without testing it.
    if (!m_model)
        createModel();
    m_bookId = bookId;
    m_kbiid = kbiid;
    // An empty book id stands for a kbase list throughout this class. It puts the chart into kbase
    // mode here and shows the kbase bar below.
    m_stat->setKbaseMode(bookId.isEmpty());
    // updateLearnText() and onStart() read the rank back from the chart, so it has to be set
    // before either runs.
    m_stat->setSelectedRank(rank);
    m_kbaseFrame->setVisible(bookId.isEmpty());
    // A caller that knows just the book passes 0, and the kbase is then taken from the book. A
    // kbase list keeps the 0 it was given.
    if (!bookId.isEmpty() && kbiid == 0)
        m_kbiid = VokBooks::instance()->bookById(bookId).kbiid;
    if (bookId.isEmpty())
        m_kbaseMenu->setKbase(kbiid);
    // Comes after the lines above, since a kbase id of 0 may just have been replaced by the
    // book's.
    useBatchMenu(m_kbiid);

    // The header has sections only once the table has a model, so this cannot move to the
    // constructor. The two narrow columns keep 46 pixels each and the item column takes the rest:
    // 408 of a width of 500.
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(VokKrecordModel::NumberColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(VokKrecordModel::RankColumn, QHeaderView::Fixed);
    header->resizeSection(VokKrecordModel::NumberColumn, NarrowColumnWidth);
    header->resizeSection(VokKrecordModel::RankColumn, NarrowColumnWidth);
    header->setSectionResizeMode(VokKrecordModel::ItemColumn, QHeaderView::Stretch);
    m_table->scrollToTop();
    m_table->setFocus();

    // Kept for onStart(), which runs after this method has returned.
    m_total = total;
    updateLearnText();
    // Cleared here and set by onRankChanged(), so it tells whether a rank was changed since the
    // list was opened.
    setProperty("rankChanged", false);
    // Rows of the former list would otherwise stay in view until the timer fires.
    m_model->clear();
    updateBatchText();
    // The page shows first; the list is read a moment later.
    QTimer::singleShot(StartDelayMs, this, &VokKrecordView::onStart);
}

void VokKrecordView::onStart()
{
    // Does the reading that start() put off. The slot is public, so it can also be called before
    // there is a model.
    if (!m_model)
        return;
    // The chart is refreshed first, as the next line takes the rank from it.
    refreshStat();
    m_model->setSource(m_bookId, m_kbiid, m_stat->selectedRank(), m_total);
    updateBatchText();
}

void VokKrecordView::refreshStat()
{
    if (m_bookId.isEmpty())
        m_stat->onKbaseStatChanged(m_kbiid);
    else
        m_stat->onBookStatChanged(m_bookId);
}

// The empty id is ruled out by a test of its own: should the current notebook's id be empty as
// well, a kbase list would otherwise pass for the notebook.
bool VokKrecordView::isNotebook() const
{
    return !m_bookId.isEmpty() && m_bookId == VokUsers::instance()->currentNotebookId();
}

void VokKrecordView::scrollToTopWhenFilled()
{
    if (m_model && m_model->rowCount() > 0)
        m_table->scrollToTop();
}

// A new rank in the chart replaces the list. Checks are cleared because they were set on rows of
// the former rank, and the batch text is renewed after that, or it would still show the old
// number.
void VokKrecordView::onCurrentRankChanged(int rank, int count)
{
    if (!m_model)
        return;
    m_model->setSource(m_bookId, m_kbiid, rank, count);
    m_model->clearChecks();
    updateBatchText();
    updateLearnText();
    scrollToTopWhenFilled();
}

void VokKrecordView::onKbaseChanged(int kbiid)
{
    // Skipping the kbase already shown keeps the selected rank when the menu reports the same
    // choice again.
    if (kbiid < 1 || kbiid == m_kbiid || !m_model)
        return;
    m_kbiid = kbiid;
    useBatchMenu(kbiid);
    m_stat->onKbaseStatChanged(kbiid);
    // A new kbase starts at AnyLearned whatever rank was selected before. The model gets the same
    // rank with a total of 0, which onLearnedCount() can replace once the chart has counted.
    m_stat->setSelectedRank(AnyLearned);
    m_model->setSource(m_bookId, kbiid, AnyLearned, 0);
    updateBatchText();
    updateLearnText();
    scrollToTopWhenFilled();
}

// Supplies the total of a kbase list that was opened without one. A total other than 0 is left
// alone, and the signal's own number is passed over for the chart's count of the selected rank.
void VokKrecordView::onLearnedCount(int)
{
    if (m_model && m_bookId.isEmpty() && m_model->totalCount() == 0)
        m_model->setTotalCount(m_stat->count(m_stat->selectedRank()));
}

// Counts the chart anew and notes the change in the property. The model is not read again here, so
// an item whose rank no longer fits the selected one can stay in the list.
void VokKrecordView::onRankChanged()
{
    setProperty("rankChanged", true);
    refreshStat();
}

void VokKrecordView::onKrecordChanged(const QString& bookId)
{
    // Changes to other books do not concern this list.
    if (bookId != m_bookId)
        return;
    m_stat->onBookStatChanged(m_bookId);
    updateBatchText();
    VokReminderController::instance()->addTask(VokReminderController::TaskInfoBit);
}

// ---- Buttons ----

void VokKrecordView::updateBatchText()
{
    const int checked = m_model ? m_model->checkedCount() : 0;
    // With 3 rows checked the button reads "Mark 3 items"; with none it returns to its plain text.
    m_batchButton->setText(checked > 0 ? tr("Mark %1 items").arg(checked) : tr("Batch mark as"));
    // Marking needs checked items; an enabled button would offer a menu
    // whose choices do nothing.
    m_batchButton->setEnabled(checked > 0);
}

// Decides between Learn and Review by the selected rank. A whole book at -100 reads Learn, while
// -100 with an empty book id reads Review, and so does -102 for both kinds of list.
void VokKrecordView::updateLearnText()
{
    const int rank = m_stat->selectedRank();
    const bool fresh = rank == NeverLearned || rank == ToBeRemembered || (rank == AllItems && !m_bookId.isEmpty());
    m_learnButton->setText(fresh ? QCoreApplication::translate("LearnSheet", "Learn")
                                 : QCoreApplication::translate("VokRemindDialog", "Review"));
}

// The count is the chart's, so for an empty rank nothing is emitted and the click has no effect.
// onPlay() keeps the same rule.
void VokKrecordView::onLearn()
{
    const int rank = m_stat->selectedRank();
    const int count = m_stat->count(rank);
    if (count != 0)
        emit learnRank(m_bookId, m_kbiid, rank, count);
}

void VokKrecordView::onPlay()
{
    const int rank = m_stat->selectedRank();
    const int count = m_stat->count(rank);
    if (count != 0)
        emit play(m_bookId, m_kbiid, rank, count);
}

void VokKrecordView::onCheckedCountExceeded()
{
    TovMessageBox::information(tr("Max check count is %1.").arg(MaxChecked), QString());
}

// ---- Rows ----

void VokKrecordView::onItemClicked(const QModelIndex& index)
{
    if (!m_model || !index.isValid() || index.row() >= m_model->rowCount())
        return;
    // Handled before the check box and the speaker: a click in this column opens the rank menu or,
    // beside the icon, does nothing. It does not open the row.
    if (index.column() == VokKrecordModel::RankColumn) {
        popUpRankMenu(index);
        return;
    }
    const KrecordSheetDelegate* delegate = m_table->krecordDelegate();
    // True for the check box of the number column as well as for the speaker of the item column;
    // the column tells the two apart.
    if (delegate->isPressInside()) {
        // The check box was flipped by the delegate already.
        if (index.column() == VokKrecordModel::NumberColumn)
            updateBatchText();
        else
            Speaker::instance()->speakForMe(m_model->rows().at(index.row()), 1);
        return;
    }
    onOpenKrecord(index);
}

void VokKrecordView::onOpenKrecord(const QModelIndex& index)
{
    if (!index.isValid() || index.data(VokKrecordModel::CardTypeRole).toInt() < 0)
        return;
    AppPref* pref = AppPref::instance();
    // True just while the signal is being delivered, so a directly connected slot can tell that
    // the item was opened from this list. A queued slot would already read false.
    pref->setValue(QStringLiteral("krecord_sheet"), true);
    emit enterKrecordItem(m_bookId, m_kbiid, m_stat->selectedRank(), index);
    pref->setValue(QStringLiteral("krecord_sheet"), false);
}

void VokKrecordView::popUpRankMenu(const QModelIndex& index)
{
    const int row = index.row();
    // The cell in viewport coordinates, from which the icon's rectangle follows. That rectangle
    // first tests the release point and later places the menu.
    const QRect cell(m_table->columnViewportPosition(VokKrecordModel::RankColumn), m_table->rowViewportPosition(row),
                     m_table->columnWidth(VokKrecordModel::RankColumn), m_table->rowHeight(row));
    const QRect square = KrecordSheetDelegate::rankIconRect(cell, m_table);
    if (!square.contains(m_table->krecordDelegate()->releasePoint()))
        return;
    const VokKrecord& krecord = m_model->rows().at(row);
    // The item's own kbase decides which ranks are offered; 0 falls back to the kbase of the list.
    const int kbiid = krecord.kbiid != 0 ? krecord.kbiid : m_kbiid;
    DictDelegate* delegate = DictDelegate::instance();
    delegate->createMenu(kbiid);
    QMenu* menu = delegate->menu(kbiid);
    if (!menu)
        return;
    // The kbase's one menu also serves the learn page and the cards: their
    // connections stay, each acts only while its page is shown.
    connect(menu, &QMenu::triggered, this, &VokKrecordView::onRankMenuTriggered, Qt::UniqueConnection);
    // popup() does not wait for a choice, so onRankMenuTriggered() reads this after the method has
    // returned.
    m_menuUse = MenuUse::Row;
    const QVariant rank = index.data(VokKrecordModel::RankRole);
    delegate->setCurrentRank(menu, rank.isValid() ? rank.toInt() : DictDelegate::UnlearnedRank);
    // In the notebook itself the look-up is skipped, since its rows are notes already.
    delegate->addDeleteActions(menu, false, isNotebook() || VokKrecords::instance()->isNoteExists(VokKrecordModel::noteKey(krecord)));
    // onMenuTriggered() finds its row through the table's current index, so it must be this row
    // before an action can be chosen.
    m_table->setCurrentIndex(index);
    // The menu's right edge is placed just past the icon's. For an icon ending at 500, 300 on the
    // screen the corner is 501, 310, and a menu 120 wide opens at 381, 310.
    const QPoint corner = m_table->viewport()->mapToGlobal(square.bottomRight() + QPoint(1, MenuGap));
    // popup() emits aboutToShow and shows the menu before it returns. While this is set,
    // onShowMaskAsMenu() and eventFilter() stand back, so the menu is neither prepared for the
    // batch nor moved under the batch button.
    m_rowMenuShowing = true;
    menu->popup(corner - QPoint(menu->sizeHint().width(), 0));
    m_rowMenuShowing = false;
}

void VokKrecordView::onMenuTriggered(QAction* action)
{
    if (!m_model || !isVisible() || !action)
        return;
    const QModelIndex index = m_table->currentIndex();
    // Events go on while the menu is open, so the list may have become shorter since the row was
    // clicked.
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return;
    const int code = action->data().toInt();
    // A copy, so the item stays valid if a slot called below changes the model's rows.
    const VokKrecord krecord = m_model->rows().at(index.row());
    // Codes from -1 up are ranks; the named codes are -3 and below, so the two cannot be confused.
    if (code >= -1) {
        changeRank(index, code);
    } else if (code == AddNote) {
        if (VokKrecords::instance()->addNote(krecord))
            TovTipWidget::instance()->showTip(tr("added to notebook."), QStringLiteral("add_note"));
    } else if (code == DeleteNote) {
        removeFromNotebook(index);
    } else if (code == Comments) {
        emit commentsRequested(krecord);
    }
}

// Turns the rank into a level of the item's kbase and saves it. The row is changed only after
// saving has worked, so a negative result leaves the list and the chart as they were.
void VokKrecordView::changeRank(const QModelIndex& index, int rank)
{
    // Choosing the rank the item already has must not change its level within that rank.
    const QVariant current = index.data(VokKrecordModel::RankRole);
    if (current.isValid() && current.toInt() == rank)
        return;
    const VokKrecord krecord = m_model->rows().at(index.row());
    const int kbiid = krecord.kbiid != 0 ? krecord.kbiid : m_kbiid;
    const int level = VokKbases::instance()->rankMinLevel(kbiid, rank);
    if (VokMem::instance()->setLevel(krecord, level, krecord.mem.level) < 0)
        return;
    m_model->setData(index, level, VokKrecordModel::LevelRole);
    onRankChanged();
}

void VokKrecordView::removeFromNotebook(const QModelIndex& index)
{
    // Asked once, so the property set below is certain to be cleared again at the end.
    const bool notebook = isNotebook();
    // The row leaves the list here; the notebook is not read again.
    if (notebook)
        m_model->setProperty("skipKrecordChanged", true);
    const int row = index.row();
    if (VokKrecords::instance()->removeNote(VokKrecordModel::noteKey(m_model->rows().at(row)))) {
        TovTipWidget::instance()->showTip(tr("removed from notebook."), QStringLiteral("del_note"));
        // In a list other than the notebook the note goes but the row stays, as the item is still
        // part of that list.
        if (notebook) {
            m_model->removeRows(row, 1);
            m_stat->onBookStatChanged(m_bookId);
            updateBatchText();
        }
    }
    if (notebook)
        m_model->setProperty("skipKrecordChanged", false);
}

// ---- The batch menu ----

void VokKrecordView::onShowMaskAsMenu()
{
    // aboutToShow also comes when a row opens the shared menu; that use has set itself up already.
    if (m_rowMenuShowing || !m_batchMenu)
        return;
    DictDelegate* delegate = DictDelegate::instance();
    // No look-up for single items as in popUpRankMenu(): for a batch the last argument depends
    // just on whether this list is the notebook.
    delegate->addDeleteActions(m_batchMenu, false, isNotebook());
    delegate->updateMenu(m_batchMenu);
    // Made at each showing; the unique flag keeps one choice from being handled several times.
    connect(m_batchMenu, &QMenu::triggered, this, &VokKrecordView::onRankMenuTriggered, Qt::UniqueConnection);
    m_menuUse = MenuUse::Batch;
}

// Goes by m_menuUse and not by m_rowMenuShowing, which is false again before the user can choose
// anything.
void VokKrecordView::onRankMenuTriggered(QAction* action)
{
    if (m_menuUse == MenuUse::Row)
        onMenuTriggered(action);
    else
        onBatchMarkAsTriggered(action);
}

void VokKrecordView::onBatchMarkAsTriggered(QAction* action)
{
    if (!m_model || !isVisible() || !action)
        return;
    const int code = action->data().toInt();
    if (code >= -1) {
        if (!m_model->setRankForChecked(code))
            TovMessageBox::warning(tr("The marks could not be saved; the items keep their ranks."), QString());
        // The chart is counted anew after a failed save too, so it shows what is really stored.
        onRankChanged();
    } else if (code == AddNote) {
        // Only rows really added make the tip; a notebook at its limit or
        // missing is told by the model once for the batch.
        if (m_model->setNoteForChecked(true) > 0)
            TovTipWidget::instance()->showTip(tr("added to notebook."), QStringLiteral("add_note"));
    } else if (code == DeleteNote) {
        if (m_model->setNoteForChecked(false) > 0) {
            updateBatchText();
            TovTipWidget::instance()->showTip(tr("removed from notebook."), QStringLiteral("del_note"));
        }
    } else if (code == UnselectAll) {
        m_model->clearChecks();
        updateBatchText();
    }
}

bool VokKrecordView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_batchMenu && event->type() == QEvent::Show && !m_rowMenuShowing) {
        // Under the batch button, right edges lined up.
        const QPoint corner = m_batchButton->mapToGlobal(QPoint(m_batchButton->width(), m_batchButton->height()));
        m_batchMenu->move(corner.x() - m_batchMenu->width(), corner.y() + BatchMenuGap);
    }
    // The event is passed on and not swallowed, since the menu still has to handle its own
    // showing.
    return QFrame::eventFilter(watched, event);
}

// ---- Linked content ----

void VokKrecordView::onSyncLinkDataFinished()
{
    // Goes on for the notebook and for kbase lists; the list of another book ignores the signal.
    if (!m_model || (!isNotebook() && !m_bookId.isEmpty()))
        return;
    // updateLinkData() returns at once while this is unset, so it has to come first.
    m_model->setLinkDataSynced(true);
    updateLinkData();
}

void VokKrecordView::updateLinkData()
{
    if (!m_model || !m_model->isLinkDataSynced() || m_model->rowCount() == 0)
        return;
    const QHeaderView* header = m_table->verticalHeader();
    const int last = m_model->rowCount() - 1;
    // logicalIndexAt() gives -1 where there is no row. For the top this becomes row 0, for the
    // bottom the last row: with 5 rows in a viewport that has room for 20, rows 0 to 4 are loaded.
    int first = header->logicalIndexAt(0);
    // Measured just beyond the lower edge, so that a row only partly in view is included.
    int end = header->logicalIndexAt(m_table->viewport()->height() + 1);
    if (first < 0)
        first = 0;
    if (end < 0 || end > last)
        end = last;
    for (int row = first; row <= end; ++row)
        m_model->loadLinkedContent(m_model->index(row, VokKrecordModel::ItemColumn));
}
