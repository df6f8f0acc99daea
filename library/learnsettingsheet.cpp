/*
 * Shows six titled lists in which the row number stands for a stored preference. refresh() loads
 * the current user's values into the lists, and each click is written at once for that same user,
 * so refresh() has to run before the page is used. Two of the delays and the order of new items
 * are not stored as plain row numbers; what refresh() does to them and what their slots do must
 * stay the reverse of each other. Closing the page reports once that something was clicked.
 */
#include "learnsettingsheet.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "apppref.h"
#include "settingsheet.h"
#include "settingsheetdelegate.h"
#include "vokuserprefs.h"

namespace {

// The texts belong to the form's context, which must be the same as in the QT_TRANSLATE_NOOP marks
// around the literals.
QString form(const char* text)
{
    return QCoreApplication::translate("learnSettingSheet", text);
}

} // namespace

LearnSettingSheet::LearnSettingSheet(QAbstractItemDelegate* delegate, QWidget* parent)
    : VokSheet(parent)
{
    setHomeButtonVisible(false);
    setToolbarVisible(false);
    setTitle(tr("Learning options"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("bookListFrame"));
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setFrameStyle(QFrame::NoFrame);
    setupUi(frame);
    addCenterWidget(frame);

    // itemClicked comes from the mouse, not from setCurrentRow(), so filling the lists in
    // refresh() does not write the values back.
    connect(m_showAnswer, &QListWidget::itemClicked, this, &LearnSettingSheet::setFirstStudyAnswer);
    connect(m_newItemOrder, &QListWidget::itemClicked, this, &LearnSettingSheet::setStudyOrder);
    connect(m_reviewOrder, &QListWidget::itemClicked, this, &LearnSettingSheet::setReviewOrder);
    connect(m_reviewScheme, &QListWidget::itemClicked, this, &LearnSettingSheet::setReviewScheme);
    connect(m_known, &QListWidget::itemClicked, this, &LearnSettingSheet::setKnownDelay);
    connect(m_forget, &QListWidget::itemClicked, this, &LearnSettingSheet::setForgetDelay);
    // The lists are found by search, so this has to follow setupUi(). A view does not take over
    // its delegate: the caller keeps ownership and must let it live as long as the page. Without
    // one the lists keep their default drawing.
    const QList<QListView*> views = findChildren<QListView*>();
    for (QListView* view : views) {
        if (delegate)
            view->setItemDelegate(delegate);
    }
}

LearnSettingSheet::~LearnSettingSheet() = default;

// The order of the rows is part of the stored data: moving or inserting a row changes what values
// already saved mean.
void LearnSettingSheet::setupUi(QWidget* frame)
{
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget(scroll);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* column = new QVBoxLayout(contents);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_showAnswer = option(
        column, "answer_label", QT_TRANSLATE_NOOP("learnSettingSheet", "Display the answer when first learning?"),
        "show_answer_list",
        {form(QT_TRANSLATE_NOOP("learnSettingSheet", "Auto")), form(QT_TRANSLATE_NOOP("learnSettingSheet", "Show")),
         form(QT_TRANSLATE_NOOP("learnSettingSheet", "Hide"))});
    // These rows are stored one lower than they stand: "Auto" in row 0 is saved as -1, "Original
    // order" as 0 and "Out of order" in row 5 as 4.
    m_newItemOrder = option(column, "orderTitle", QT_TRANSLATE_NOOP("learnSettingSheet", "New entries appear sequence"),
                            "new_item_order_list",
                            {form(QT_TRANSLATE_NOOP("learnSettingSheet", "Auto")),
                             form(QT_TRANSLATE_NOOP("learnSettingSheet", "Original order")),
                             form(QT_TRANSLATE_NOOP("learnSettingSheet", "Positive sequence")),
                             form(QT_TRANSLATE_NOOP("learnSettingSheet", "inverted order")),
                             form(QT_TRANSLATE_NOOP("learnSettingSheet", "Reverse")),
                             form(QT_TRANSLATE_NOOP("learnSettingSheet", "Out of order"))});
    m_reviewOrder = option(column, "order_label", QT_TRANSLATE_NOOP("learnSettingSheet", "Question order when review"),
                           "review_item_order_list",
                           {form(QT_TRANSLATE_NOOP("learnSettingSheet", "Automatic sequence")),
                            form(QT_TRANSLATE_NOOP("learnSettingSheet", "Difficult at first and easy afterwards")),
                            form(QT_TRANSLATE_NOOP("learnSettingSheet", "Easy at first and difficult afterwards")),
                            form(QT_TRANSLATE_NOOP("learnSettingSheet", "Random sequence"))});
    m_reviewScheme =
        option(column, "review_label", QT_TRANSLATE_NOOP("learnSettingSheet", "Review program"), "review_scheme_list",
               {form(QT_TRANSLATE_NOOP("learnSettingSheet", "Automatic")),
                form(QT_TRANSLATE_NOOP("learnSettingSheet", "Quick learning")),
                form(QT_TRANSLATE_NOOP("learnSettingSheet", "Long-term learning"))});
    // Rows 0 to 5 are whole seconds and the last is the manual choice. forgetRowFor() counts on
    // seven rows with the manual one at the end.
    m_forget = option(
        column, "no_label", QT_TRANSLATE_NOOP("learnSettingSheet", "When no"), "forget_list",
        {form(QT_TRANSLATE_NOOP("learnSettingSheet", "Immediately")),
         form(QT_TRANSLATE_NOOP("learnSettingSheet", "1s")), form(QT_TRANSLATE_NOOP("learnSettingSheet", "2s")),
         form(QT_TRANSLATE_NOOP("learnSettingSheet", "3s")), form(QT_TRANSLATE_NOOP("learnSettingSheet", "4s")),
         form(QT_TRANSLATE_NOOP("learnSettingSheet", "5s")), form(QT_TRANSLATE_NOOP("learnSettingSheet", "Manually"))});
    // knownRowFor() counts on these four rows, where the row number is the delay in seconds.
    m_known =
        option(column, "yes_label", QT_TRANSLATE_NOOP("learnSettingSheet", "When yes"), "known_list",
               {form(QT_TRANSLATE_NOOP("learnSettingSheet", "Immediately")),
                form(QT_TRANSLATE_NOOP("learnSettingSheet", "1s")), form(QT_TRANSLATE_NOOP("learnSettingSheet", "2s")),
                form(QT_TRANSLATE_NOOP("learnSettingSheet", "3s"))});
    column->addStretch(1);
    scroll->setWidget(contents);
    outer->addWidget(scroll);
}

// The label text is translated here, while the rows arrive translated. Adding the two widgets to
// the layout moves them from the page to the widget the layout belongs to, so they scroll with it.
// The list's own scroll bars are off, which leaves scrolling to the area around all six.
QListWidget* LearnSettingSheet::option(QLayout* layout, const char* labelName, const char* labelText,
                                       const char* listName, const QStringList& rows)
{
    auto* label = new QLabel(form(labelText), this);
    label->setObjectName(QLatin1String(labelName));
    label->setWordWrap(true);
    auto* list = new QListWidget(this);
    list->setObjectName(QLatin1String(listName));
    list->setFrameShape(QFrame::NoFrame);
    list->setLineWidth(0);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->addItems(rows);
    layout->addWidget(label);
    layout->addWidget(list);
    return list;
}

// Turns milliseconds into a row by whole seconds: 2500 gives row 2. A value outside the list falls
// back to row 1, one second, so 5000 gives 1.
int LearnSettingSheet::knownRowFor(int pauseYes)
{
    constexpr int rows = 4;
    const int row = pauseYes / 1000;
    return row < 0 || row >= rows ? 1 : row;
}

// 3000 and an old stored 3 both give row 3. Whatever lies outside rows 0 to 5 becomes the last
// row, the manual one: -1 does, and so does 7000, which would be row 7.
int LearnSettingSheet::forgetRowFor(int pauseNo)
{
    constexpr int rows = 7;
    // Values below a second were stored as a row number by older versions.
    const int row = pauseNo >= 1000 ? pauseNo / 1000 : pauseNo;
    return row < 0 || row >= rows - 1 ? rows - 1 : row;
}

void LearnSettingSheet::refresh()
{
    // The id is kept for the slots, so a later click is saved for the user whose values are on
    // show.
    m_userId = AppPref::instance()->currentUserId();
    const VokUserPref pref = VokUserPrefs::instance()->userPrefById(m_userId);
    setProperty("init", true);
    // A stored value no row stands for leaves its list without a choice.
    m_showAnswer->setCurrentRow(pref.show_new_answer);
    m_reviewOrder->setCurrentRow(pref.review_order);
    // Reverse of setStudyOrder(): a stored -1 selects row 0, "Auto".
    m_newItemOrder->setCurrentRow(pref.skin_id + 1);
    m_reviewScheme->setCurrentRow(pref.review_pattern);
    m_known->setCurrentRow(knownRowFor(pref.pause_yes));
    m_forget->setCurrentRow(forgetRowFor(pref.pause_no));
    setProperty("init", false);
    // Only clicks made after this load count as a change.
    m_changed = false;
}

// The signal is sent before the page hides, and only after a click was saved. The flag is not
// cleared here but by the next refresh().
void LearnSettingSheet::closeSheet()
{
    if (m_changed)
        emit settingChanged();
    VokSheet::userHide();
}

// The mark is a dynamic property set by refresh() around its loading; before the first load it is
// unset and reads as false.
bool LearnSettingSheet::initializing() const
{
    return property("init").toBool();
}

// The row is stored as it is: 0 for "Auto", 1 for "Show", 2 for "Hide". A click on the row already
// chosen counts as a change too.
void LearnSettingSheet::setFirstStudyAnswer(QListWidgetItem* item)
{
    if (initializing())
        return;
    VokUserPrefs::instance()->setShowNewAnswer(m_showAnswer->row(item), m_userId);
    m_changed = true;
}

// Takes one off the row, as refresh() adds one: "Reverse" in row 4 is stored as 3.
void LearnSettingSheet::setStudyOrder(QListWidgetItem* item)
{
    if (initializing())
        return;
    VokUserPrefs::instance()->setSkinId(m_newItemOrder->row(item) - 1, m_userId);
    m_changed = true;
}

void LearnSettingSheet::setReviewOrder(QListWidgetItem* item)
{
    if (initializing())
        return;
    VokUserPrefs::instance()->setReviewOrder(m_reviewOrder->row(item), m_userId);
    m_changed = true;
}

void LearnSettingSheet::setReviewScheme(QListWidgetItem* item)
{
    if (initializing())
        return;
    VokUserPrefs::instance()->setReviewPattern(m_reviewScheme->row(item), m_userId);
    m_changed = true;
}

// The first argument of setPause() picks the delay for yes. Row 3 is stored as 3000, which
// knownRowFor() turns back into row 3.
void LearnSettingSheet::setKnownDelay(QListWidgetItem* item)
{
    if (initializing())
        return;
    VokUserPrefs::instance()->setPause(true, m_known->row(item) * 1000, m_userId);
    m_changed = true;
}

// The last row has no length of time and is stored as -1, which forgetRowFor() maps back to it.
// Row 2 is stored as 2000, and row 0 as 0, meaning at once.
void LearnSettingSheet::setForgetDelay(QListWidgetItem* item)
{
    if (initializing())
        return;
    const int row = m_forget->row(item);
    VokUserPrefs::instance()->setPause(false, row == m_forget->count() - 1 ? -1 : row * 1000, m_userId);
    m_changed = true;
}

// The lists are fitted at each show of the page, after the base class has handled the event.
void LearnSettingSheet::showEvent(QShowEvent* event)
{
    VokSheet::showEvent(event);
    for (QListWidget* list : {m_showAnswer, m_newItemOrder, m_reviewOrder, m_reviewScheme, m_forget, m_known})
        SettingSheet::fitRows(list);
}
