/*
 * Builds the panel's widgets in code, fills in the figures and turns clicks into signals. The
 * constructor makes the widgets first, because everything after it works through the member
 * pointers, and then connects them and loads the rank, hard index and statistics view. The study
 * times are not read here: a caller passes them to drawStudyTime(). Buttons report through
 * clicked(), while plain labels become clickable through an event filter on this object. The
 * edition flags from AppPref are applied during construction and decide which buttons and labels
 * stay active.
 */
#include "vokuserinfostat.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "vokhardrank.h"
#include "vokmemstat.h"
#include "vokstatview.h"
#include "vokunits.h"
#include "vokwidgetutils.h"

namespace {

// The texts of the form are translated in its own context.
QString formText(const char* text)
{
    // The text arrives here as a variable, so the literals are marked with QT_TRANSLATE_NOOP at
    // the call; the context there and here must both be "Form" or the lookup finds nothing.
    return QCoreApplication::translate("Form", text);
}

} // namespace

// buildForm() has to come first, since each later step dereferences a widget it creates. The
// simplified branch comes after setupConnections() and can hide a trend button that was left
// visible there.
VokUserinfoStat::VokUserinfoStat(QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    buildForm();
    setObjectName(QStringLiteral("userinfostatfm"));
    m_logo->setText(AppPref::instance()->appName());
    m_logo->installEventFilter(this);
    setupConnections();
    initPanel();
    if (!AppPref::instance()->isSimplifiedApp()) {
        connect(m_statView, &VokStatView::rankClicked, this, &VokUserinfoStat::rankClicked);
    } else {
        // The figures take the whole width.
        m_statView->hide();
        m_trendButton2->hide();
        // The figures move from cell (1, 0) to a span of one row and two columns, covering the
        // cell the hidden statistics view held.
        m_grid->removeWidget(m_learnInfo);
        m_grid->addWidget(m_learnInfo, 1, 0, 1, 2);
        // A style sheet's property selector is not evaluated again when a dynamic property
        // changes, so the repolish has to follow the assignment.
        m_learnInfo->setProperty("simplifiedApp", true);
        Vok::repolish(m_learnInfo);
    }
    connect(m_shareButton, &QToolButton::clicked, this, &VokUserinfoStat::share);
    connect(m_aboutButton, &QToolButton::clicked, this, &VokUserinfoStat::about);
}

// ---- Form ----

QLabel* VokUserinfoStat::label(const QString& name, bool pointing)
{
    // The panel is only a first parent; figureRow() and buildButtonBar() move the label into the
    // frame of its row.
    auto* result = new QLabel(this);
    result->setObjectName(name);
    if (pointing)
        result->setCursor(Qt::PointingHandCursor);
    return result;
}

QToolButton* VokUserinfoStat::toolButton(const QString& name, bool pointing)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    if (pointing)
        button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Lays out one line of the figures: up to three widgets packed at the left and an optional button
// at the right edge. A null argument just leaves its place out. The frame is parented to
// m_learnInfo, which must therefore exist before the first call.
QFrame* VokUserinfoStat::figureRow(const QString& name, QWidget* a, QWidget* b, QWidget* c, QWidget* button)
{
    auto* frame = new QFrame(m_learnInfo);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(frame);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : {a, b, c}) {
        if (widget) {
            widget->setParent(frame);
            row->addWidget(widget);
        }
    }
    // The expanding spacer takes the spare width; without it the labels would be spread over the
    // row and the button would not sit at the right edge.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (button) {
        button->setParent(frame);
        row->addWidget(button);
    }
    return frame;
}

// The logo and the about button go left of the expanding spacer, the share and trend buttons right
// of it. Which of the right-hand ones remain visible is settled later in setupConnections().
QFrame* VokUserinfoStat::buildButtonBar()
{
    m_buttonFrame = new QFrame(this);
    m_buttonFrame->setObjectName(QStringLiteral("buttonfm"));
    m_buttonFrame->setFrameShape(QFrame::NoFrame);
    m_buttonFrame->setMaximumHeight(50);
    auto* row = new QHBoxLayout(m_buttonFrame);
    row->setContentsMargins(0, 0, 0, 0);
    m_logo = label(QStringLiteral("lbLogo"), true);
    m_aboutButton = toolButton(QStringLiteral("aboutButton"), false);
    m_shareButton = toolButton(QStringLiteral("shareButton"), false);
    m_trendButton = toolButton(QStringLiteral("trendPatternButton"), false);
    for (QWidget* widget : {static_cast<QWidget*>(m_logo), static_cast<QWidget*>(m_aboutButton)}) {
        widget->setParent(m_buttonFrame);
        row->addWidget(widget);
    }
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QToolButton* button : {m_shareButton, m_trendButton}) {
        button->setParent(m_buttonFrame);
        row->addWidget(button);
    }
    return m_buttonFrame;
}

// Stacks the four figure rows. The captions stay empty until retranslate() runs, and the two rank
// texts set here are only placeholders that showHardRank() clears.
QFrame* VokUserinfoStat::buildFigures()
{
    m_learnInfo = new QFrame(this);
    m_learnInfo->setObjectName(QStringLiteral("learninfofm"));
    auto* column = new QVBoxLayout(m_learnInfo);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_rankTip = label(QStringLiteral("lbordercasetip"), false);
    m_rankMajor = label(QStringLiteral("lbhardrank_major"), false);
    m_rankMinor = label(QStringLiteral("lbhardrank_minor"), false);
    m_rankMajor->setText(QStringLiteral("hardrank"));
    m_rankMinor->setText(QStringLiteral("x1"));
    column->addWidget(figureRow(QStringLiteral("hardrankfm"), m_rankTip, m_rankMajor, m_rankMinor, nullptr));
    m_hardIndexTip = label(QStringLiteral("lbhardindextip"), true);
    m_hardIndex = label(QStringLiteral("lbhardindex"), true);
    m_toplistButton = toolButton(QStringLiteral("toplistButton"), true);
    column->addWidget(figureRow(QStringLiteral("hardindexfm"), m_hardIndexTip, m_hardIndex, nullptr, m_toplistButton));
    m_todayTip = label(QStringLiteral("lbtodaystudytime"), true);
    m_todayValue = label(QStringLiteral("lbtimevalue"), true);
    m_trendButton2 = toolButton(QStringLiteral("trendPatternButton_2"), true);
    column->addWidget(figureRow(QStringLiteral("studytimefm"), m_todayTip, m_todayValue, nullptr, m_trendButton2));
    m_totalTip = label(QStringLiteral("lbtotalstudytime"), false);
    m_totalValue = label(QStringLiteral("lbtotaltimevalue"), false);
    column->addWidget(figureRow(QStringLiteral("vocabsfm"), m_totalTip, m_totalValue, nullptr, nullptr));
    return m_learnInfo;
}

void VokUserinfoStat::buildForm()
{
    resize(550, 342);
    setLineWidth(0);
    m_grid = new QGridLayout(this);
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(buildButtonBar(), 0, 0, 1, 2);
    m_grid->addWidget(buildFigures(), 1, 0);
    m_statView = new VokStatView(this);
    m_statView->setObjectName(QStringLiteral("statView"));
    m_grid->addWidget(m_statView, 1, 1);
    // Equal stretch factors share the width evenly between the figures and the statistics view.
    m_grid->setColumnStretch(0, 50);
    m_grid->setColumnStretch(1, 50);
    // This must stay last: it writes to widgets from both the button bar and the figures.
    retranslate();
}

// Sets captions and tooltips only, so it can run again at any language change. The value labels
// keep their text until showHardRank() or drawStudyTime() writes them anew.
void VokUserinfoStat::retranslate()
{
    m_rankTip->setText(formText(QT_TRANSLATE_NOOP("Form", "my rank:")));
    m_hardIndexTip->setText(formText(QT_TRANSLATE_NOOP("Form", "my hardindex:")));
    m_todayTip->setText(formText(QT_TRANSLATE_NOOP("Form", "today learned:")));
    m_totalTip->setText(formText(QT_TRANSLATE_NOOP("Form", "sum learned:")));
    m_toplistButton->setToolTip(formText(QT_TRANSLATE_NOOP("Form", "toplist")));
    m_trendButton2->setToolTip(formText(QT_TRANSLATE_NOOP("Form", "study trend")));
    m_aboutButton->setToolTip(formText(QT_TRANSLATE_NOOP("Form", "about")));
    m_shareButton->setToolTip(formText(QT_TRANSLATE_NOOP("Form", "share")));
    m_trendButton->setToolTip(formText(QT_TRANSLATE_NOOP("Form", "study trend")));
}

void VokUserinfoStat::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

// Connects the buttons and fits them to the edition. Two trend buttons exist, one in the bar and
// one in today's row, and both are connected so that whichever stays visible works. The Japanese
// edition keeps the one in the bar, the others the one in the row, which the constructor hides too
// in the simplified app.
void VokUserinfoStat::setupConnections()
{
    connect(m_trendButton, &QToolButton::clicked, this, &VokUserinfoStat::doShowTrendDialog);
    connect(m_trendButton2, &QToolButton::clicked, this, &VokUserinfoStat::doShowTrendDialog);
    AppPref* pref = AppPref::instance();
    const bool japanese = pref->isJapaneseEdition();
    // These labels were created with the pointing hand. Where a click should do nothing the arrow
    // is put back and no filter is installed, so eventFilter() does not see their presses.
    for (QLabel* hardIndexLabel : {m_hardIndexTip, m_hardIndex}) {
        if (japanese)
            hardIndexLabel->setCursor(Qt::ArrowCursor);
        else
            hardIndexLabel->installEventFilter(this);
    }
    for (QLabel* todayLabel : {m_todayTip, m_todayValue}) {
        if (pref->isSimplifiedApp())
            todayLabel->setCursor(Qt::ArrowCursor);
        else
            todayLabel->installEventFilter(this);
    }
    if (japanese) {
        m_trendButton2->hide();
        m_shareButton->hide();
        m_toplistButton->hide();
    } else {
        connect(m_toplistButton, &QToolButton::clicked, this, &VokUserinfoStat::doShowToplist);
        m_trendButton->hide();
    }
}

// ---- Figures ----

void VokUserinfoStat::initPanel()
{
    // As a public slot this can be called again to refresh the view and the rank; the study times
    // are left as they are.
    m_statView->refresh();
    showHardRank();
}

// Both rank numbers reach their labels as properties, not as text, so the text is cleared and each
// label is repolished after its property is set.
void VokUserinfoStat::showHardRank()
{
    int minor = 0;
    const int major = VokHardrank::instance()->rankOfCurrentUser(&minor);
    // The skin draws the rank from these properties.
    m_rankMajor->clear();
    m_rankMajor->setProperty("hardrank_major", major);
    Vok::repolish(m_rankMajor);
    m_rankMinor->clear();
    m_rankMinor->setProperty("hardrank_minor", minor);
    Vok::repolish(m_rankMinor);
    int average = 0;
    // Only the returned hard index is shown; the average is an output the call asks for. The
    // display stops at 50 and has one decimal: 12.34 gives "12.3" and 63.2 gives "50.0".
    const double hardIndex = VokMemStat::instance()->readValues(AppPref::instance()->currentUserId(), &average);
    m_hardIndex->setText(QString::number(qMin(hardIndex, 50.0), 'f', 1));
}

// Takes both times in seconds. One negative value is enough to make both labels read "unknown".
void VokUserinfoStat::drawStudyTime(int today, int total)
{
    // Times that could not be read are not "none".
    if (today < 0 || total < 0) {
        m_todayValue->setText(tr("unknown"));
        m_totalValue->setText(tr("unknown"));
        return;
    }
    m_todayValue->setText(today == 0 ? tr("none") : formatStudyTime(uint(today), 2));
    // With detail 0 only whole hours are formatted, so anything shorter would yield no parts at
    // all; hence the limit of 3600. A total of 7300 shows 2 hours, 3599 shows the "less than" text
    // and 0 shows "none".
    if (total >= 3600)
        m_totalValue->setText(formatStudyTime(uint(total), 0));
    else
        m_totalValue->setText(total > 0 ? tr("less than our hour.") : tr("none"));
}

// Units that are zero are left out. For 3725 seconds with detail 2: h = 1, m = (3725 - 3600) / 60
// = 2, s = 3725 - 60 * 62 = 5. For 3605 the minutes are skipped and hours and seconds remain. With
// detail 0 or 1 a short duration can leave the list empty.
QString VokUserinfoStat::formatStudyTime(uint seconds, int detail)
{
    QStringList parts;
    const uint h = seconds / 3600;
    if (h != 0)
        parts << VokUnits::count(VokUnits::Hours, h);
    uint m = 0;
    if (detail >= 1) {
        m = (seconds - 3600 * h) / 60;
        if (m >= 1)
            parts << VokUnits::count(VokUnits::Minutes, m);
    }
    if (detail >= 2) {
        // The subtraction cannot wrap below zero, as h and m were both rounded down from the same
        // seconds.
        const uint s = seconds - 60 * (60 * h + m);
        // A bare "0 seconds" only when there is nothing else to show.
        if (s >= 1 || (h == 0 && m == 0))
            parts << VokUnits::count(VokUnits::Seconds, s);
    }
    return VokUnits::join(parts);
}

// The panel keeps no copy of the chosen kbase; the statistics view holds it.
int VokUserinfoStat::statKbaseId() const
{
    return m_statView->kbaseId();
}

void VokUserinfoStat::resetStatKbase()
{
    m_statView->setKbase(0);
}

// ---- Clicks ----

void VokUserinfoStat::doShowToplist()
{
    // Serves the toplist button and, through eventFilter(), the two hard index labels, so both
    // ways send the same path and title.
    emit hardIndexClicked(QStringLiteral("memstat/toplist"), tr("toplist"));
}

void VokUserinfoStat::doShowTrendDialog()
{
    emit showTrendDialog();
}

// Acts on the press, not the release, and for any mouse button. The event is then handed to the
// base class, so the label still receives it.
bool VokUserinfoStat::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_logo)
            emit about();
        else if (watched == m_hardIndex || watched == m_hardIndexTip)
            doShowToplist();
        else if (watched == m_todayTip || watched == m_todayValue)
            emit showTrendDialog();
    }
    return QFrame::eventFilter(watched, event);
}
