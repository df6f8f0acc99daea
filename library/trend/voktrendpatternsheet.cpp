/*
 * Keeps a period, a measure and a kbase as the page's state and shows them through one path.
 * Clicks, arrow keys, a right click and a kbase change each update the state and then call
 * refresh, which marks the chosen buttons, saves the choices and sets up the chart. The legend
 * switches go round that path: they are passed to the chart, or straight to the statistics when
 * there is no chart. The button ids are the stored indexes, so the button order is part of the
 * settings format.
 */
#include "voktrendpatternsheet.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "vokchangekbasemenu.h"
#include "vokcharts.h"
#include "vokchartsloader.h"
#include "vokwidgetutils.h"

namespace {
// The position in both arrays is also the button's id, the stored index and the period handed to
// the chart. Reordering the entries would change the meaning of choices already saved.
const char* const PeriodButtons[] = {"day", "week", "month", "halfYear", "year", "twoYear"};
const char* const PeriodTexts[] = {QT_TRANSLATE_NOOP("voktrendpatternsheet", "Day"),
                                   QT_TRANSLATE_NOOP("voktrendpatternsheet", "Week"),
                                   QT_TRANSLATE_NOOP("voktrendpatternsheet", "Month"),
                                   QT_TRANSLATE_NOOP("voktrendpatternsheet", "Half year"),
                                   QT_TRANSLATE_NOOP("voktrendpatternsheet", "Year"),
                                   QT_TRANSLATE_NOOP("voktrendpatternsheet", "Two year")};
constexpr int PeriodCount = 6;
constexpr int MeasureCount = 2;
// Serves both choices: period 1 is "week" and measure 1 is CountMeasure.
constexpr int DefaultIndex = 1;

QHBoxLayout* rowLayout(QFrame* frame)
{
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A stored index, or the default when it is missing or out of range.
int storedIndex(const QString& key, int count)
{
    bool ok = false;
    // With a count of 6, a stored "4" is kept, while "7", "-1" and "abc" all give 1. The check
    // matters because refresh looks the buttons up by this index without testing for null.
    const int value = AppPref::instance()->value(key, QString::number(DefaultIndex)).toString().toInt(&ok);
    return ok && value >= 0 && value < count ? value : DefaultIndex;
}
} // namespace

VokTrendPatternSheet::VokTrendPatternSheet(QWidget* parent)
    : VokSheet(parent)
{
    // The form comes first: the connections and event filters below need the menu and the button
    // groups it creates.
    QFrame* content = buildForm();
    setTitle(tr("Learn history"));
    setToolbarVisible(false);
    readChoices();
    connect(m_kbaseMenu, &VokChangeKbaseMenu::kbaseChanged, this, &VokTrendPatternSheet::onKbaseChanged);
    // The buttons take the key presses while they have the focus, so the page listens in through
    // eventFilter.
    for (QAbstractButton* button : m_periodGroup->buttons())
        button->installEventFilter(this);
    for (QAbstractButton* button : m_measureGroup->buttons())
        button->installEventFilter(this);
    connect(m_periodGroup, &QButtonGroup::idClicked, this,
            &VokTrendPatternSheet::onTimeBtnClicked);
    connect(m_measureGroup, &QButtonGroup::idClicked, this,
            &VokTrendPatternSheet::onSettingBtnClicked);
    connect(m_legendGroup, &QButtonGroup::idClicked, this,
            &VokTrendPatternSheet::onLegendBtnClicked);
    addCenterWidget(content);
}

QFrame* VokTrendPatternSheet::buildForm()
{
    QFrame* content = Vok::namedFrame(this, "vokTrendPatternFrame");
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    QFrame* kbaseFrame = Vok::namedFrame(content, "kbaseFrame");
    m_kbaseMenu = new VokChangeKbaseMenu(kbaseFrame);
    m_kbaseMenu->setObjectName(QStringLiteral("changeKbaseMenu"));
    QHBoxLayout* kbaseLayout = rowLayout(kbaseFrame);
    kbaseLayout->addWidget(m_kbaseMenu);
    kbaseLayout->addStretch();
    layout->addWidget(kbaseFrame);

    layout->addWidget(buildMeasureFrame(content));
    layout->addWidget(buildPeriodFrame(content));

    QFrame* plotFrame = Vok::namedFrame(content, "tovQwtPlotFrame");
    auto* plotLayout = new QVBoxLayout(plotFrame);
    plotLayout->setContentsMargins(15, 15, 15, 15);
    // Without the charts library m_plot stays null, and each later use of it has to check for
    // that.
    if (VokCharts* charts = VokChartsLoader::charts()) {
        m_plot = charts->createTrendChart(&m_statistics, plotFrame);
        plotLayout->addWidget(m_plot->widget());
    } else {
        plotLayout->addWidget(VokChartsLoader::createUnavailableNotice(plotFrame));
    }
    layout->addWidget(plotFrame, 1);

    m_legendFrame = buildLegendFrame(content);
    layout->addWidget(m_legendFrame);
    return content;
}

QFrame* VokTrendPatternSheet::buildMeasureFrame(QWidget* parent)
{
    QFrame* frame = Vok::namedFrame(parent, "vokTrendTypeframe");
    QHBoxLayout* layout = rowLayout(frame);
    m_measureGroup = new QButtonGroup(this);
    m_measureGroup->addButton(addButton(frame, "timer", QT_TRANSLATE_NOOP("voktrendpatternsheet", "Time")),
                              TimeMeasure);
    m_measureGroup->addButton(addButton(frame, "count", QT_TRANSLATE_NOOP("voktrendpatternsheet", "Count")),
                              CountMeasure);
    for (QAbstractButton* button : m_measureGroup->buttons())
        layout->addWidget(button, 0, Qt::AlignVCenter);
    return frame;
}

QFrame* VokTrendPatternSheet::buildPeriodFrame(QWidget* parent)
{
    m_periodFrame = Vok::namedFrame(parent, "vokTPButtonFrame");
    QHBoxLayout* layout = rowLayout(m_periodFrame);
    m_periodGroup = new QButtonGroup(this);
    // These buttons are not checkable; refresh marks the current one as the default button
    // instead.
    m_periodGroup->setExclusive(false);
    // One row of six where they fit, else two rows of three (a narrow window,
    // a large font).
    m_periodGrid = new QGridLayout;
    m_periodGrid->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addLayout(m_periodGrid);
    layout->addStretch();
    for (int i = 0; i < PeriodCount; ++i)
        m_periodGroup->addButton(addButton(m_periodFrame, PeriodButtons[i], PeriodTexts[i]), i);
    arrangePeriodButtons();
    // Installed last, because a resize leads to arrangePeriodButtons, which needs the grid and all
    // six buttons.
    m_periodFrame->installEventFilter(this);
    return m_periodFrame;
}

// Compares the width of a single row with the room in the frame and moves the buttons only when
// the column count changes. Six buttons of 80 with a spacing of 6 need 480 + 30 = 510 pixels, so a
// frame with 500 free gets three columns.
void VokTrendPatternSheet::arrangePeriodButtons()
{
    int needed = m_periodGrid->horizontalSpacing() * (PeriodCount - 1);
    for (QAbstractButton* button : m_periodGroup->buttons())
        needed += button->sizeHint().width();
    const QMargins margins = m_periodFrame->contentsMargins();
    const int available = m_periodFrame->width() - margins.left() - margins.right();
    // A column count of 0 means nothing is placed yet: the first call, made while the form is
    // being built, always takes one row, and later resizes correct it.
    const int columns = m_periodColumns != 0 && needed > available ? PeriodCount / 2 : PeriodCount;
    if (columns == m_periodColumns)
        return;
    m_periodColumns = columns;
    for (QAbstractButton* button : m_periodGroup->buttons())
        m_periodGrid->removeWidget(button);
    // With three columns button 4 goes to row 1, column 1.
    for (int i = 0; i < PeriodCount; ++i)
        m_periodGrid->addWidget(m_periodGroup->button(i), i / columns, i % columns);
}

QFrame* VokTrendPatternSheet::buildLegendFrame(QWidget* parent)
{
    QFrame* frame = Vok::namedFrame(parent, "vokTrendLegendFrame");
    QHBoxLayout* layout = rowLayout(frame);
    m_legendGroup = new QButtonGroup(this);
    // Each curve is switched separately, so any combination may be on.
    m_legendGroup->setExclusive(false);
    const char* const names[] = {"showNew", "showReview", "showFinish"};
    const char* const texts[] = {QT_TRANSLATE_NOOP("voktrendpatternsheet", "New"),
                                 QT_TRANSLATE_NOOP("voktrendpatternsheet", "Review"),
                                 QT_TRANSLATE_NOOP("voktrendpatternsheet", "Finish")};
    layout->addStretch();
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            layout->addSpacing(20);
        QPushButton* button = addButton(frame, names[i], texts[i]);
        button->setCheckable(true);
        // Without focus these buttons stay out of the choice by focus, which looks only at the
        // period and measure buttons.
        button->setFocusPolicy(Qt::NoFocus);
        // The id is the series number that isLegendOn and setLegendOn take.
        m_legendGroup->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch();
    return frame;
}

QPushButton* VokTrendPatternSheet::addButton(QWidget* parent, const char* name, const char* text)
{
    // Translates at run time what QT_TRANSLATE_NOOP only marked, so the context must be the same
    // in both places.
    auto* button = new QPushButton(QCoreApplication::translate("voktrendpatternsheet", text), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

void VokTrendPatternSheet::readChoices()
{
    // Remembered so that setKbase can tell when the choices belong to someone else.
    m_choicesUser = AppPref::instance()->currentUserName();
    m_periodIndex = storedIndex(periodKey(), PeriodCount);
    m_measureIndex = storedIndex(measureKey(), MeasureCount);
}

// The choices must be read again before refresh, which saves them under the current user's keys
// and would otherwise give the new user the former one's choices. The legend buttons are set on
// each opening; setChecked does not emit idClicked, so nothing is written back.
void VokTrendPatternSheet::setKbase(int kbiid)
{
    // Another user signed in since the page was made: that user's choices.
    if (AppPref::instance()->currentUserName() != m_choicesUser)
        readChoices();
    m_kbiid = kbiid;
    m_kbaseMenu->setKbase(kbiid);
    refresh();
    for (int i = 0; i < 3; ++i)
        m_legendGroup->button(i)->setChecked(m_statistics.isLegendOn(i));
}

void VokTrendPatternSheet::onKbaseChanged(int kbiid)
{
    // The id is stored before the menu is told, so a repeated signal with the same id ends here.
    if (kbiid < 1 || kbiid == m_kbiid)
        return;
    m_kbiid = kbiid;
    m_kbaseMenu->setKbase(kbiid);
    refresh();
}

// Unlike the measure, a click on the current period is not ignored: it sets up the chart again.
void VokTrendPatternSheet::onTimeBtnClicked(int id)
{
    if (id < 0 || id >= m_periodGroup->buttons().size())
        return;
    m_periodIndex = id;
    refresh();
}

void VokTrendPatternSheet::onSettingBtnClicked(int id)
{
    if (id < 0 || id >= m_measureGroup->buttons().size() || id == m_measureIndex)
        return;
    m_measureIndex = id;
    refresh();
}

void VokTrendPatternSheet::onLegendBtnClicked(int id)
{
    QAbstractButton* button = m_legendGroup->button(id);
    if (!button)
        return;
    // The click has already toggled the button, so isChecked gives the new state.
    if (m_plot)
        m_plot->setLegendOn(id, button->isChecked());
    else
        m_statistics.setLegendOn(id, button->isChecked());
}

// The members must be up to date before this runs, as it only reads them. All default marks are
// cleared first so that one period and one measure remain marked.
void VokTrendPatternSheet::refresh()
{
    const QList<QAbstractButton*> choices = m_periodGroup->buttons() + m_measureGroup->buttons();
    for (QAbstractButton* button : choices)
        static_cast<QPushButton*>(button)->setDefault(false);
    static_cast<QPushButton*>(m_measureGroup->button(m_measureIndex))->setDefault(true);
    static_cast<QPushButton*>(m_periodGroup->button(m_periodIndex))->setDefault(true);
    // The switches belong to the count curves and are hidden for the time measure.
    m_legendFrame->setVisible(m_measureIndex == CountMeasure);
    AppPref::instance()->setValue(periodKey(), QString::number(m_periodIndex));
    AppPref::instance()->setValue(measureKey(), QString::number(m_measureIndex));
    if (m_plot)
        m_plot->setup(m_periodIndex, m_measureIndex, m_kbiid);
}

// If none of these buttons has the focus, both choices stay as they were.
void VokTrendPatternSheet::takeChoicesFromFocus()
{
    for (QAbstractButton* button : m_periodGroup->buttons()) {
        if (button->hasFocus())
            m_periodIndex = m_periodGroup->id(button);
    }
    if (m_measureGroup->button(CountMeasure)->hasFocus())
        m_measureIndex = CountMeasure;
    else if (m_measureGroup->button(TimeMeasure)->hasFocus())
        m_measureIndex = TimeMeasure;
}

bool VokTrendPatternSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_periodFrame) {
        if (event->type() == QEvent::Resize)
            arrangePeriodButtons();
        return QObject::eventFilter(watched, event);
    }
    // The page acts on the button that has the focus before the button moves
    // the focus on; the button still gets the key afterwards.
    if (event->type() == QEvent::KeyPress) {
        // QWidget's key handler, called from keyPressEvent, may mark the event as ignored.
        // Restoring the flag hands the button the event as it arrived.
        const bool accepted = event->isAccepted();
        keyPressEvent(static_cast<QKeyEvent*>(event));
        event->setAccepted(accepted);
    }
    return QObject::eventFilter(watched, event);
}

void VokTrendPatternSheet::mousePressEvent(QMouseEvent* event)
{
    // A right click on the page applies the focused button's choice; other mouse buttons get the
    // standard handling.
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    takeChoicesFromFocus();
    refresh();
}

void VokTrendPatternSheet::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        takeChoicesFromFocus();
        refresh();
    }
}

// The user name comes first, so each user has separate choices: "u1" gives
// "u1_trend_pattern_time_index".
QString VokTrendPatternSheet::periodKey()
{
    return AppPref::instance()->currentUserName() + QStringLiteral("_trend_pattern_time_index");
}

QString VokTrendPatternSheet::measureKey()
{
    return AppPref::instance()->currentUserName() + QStringLiteral("_trend_pattern_setting_index");
}
