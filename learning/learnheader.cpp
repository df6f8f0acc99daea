/*
 * Builds the two frames at the top of a learn page and writes the values the page hands over into
 * their widgets. The constructor creates the title row and then the strip, so the show and set
 * methods can use the labels and bars without checking for null. Values go one way, from the page
 * into the widgets; the book's name and the learned count can also be read back. The single signal
 * passes on a click on the finish button. Neither frame is put into a layout here: the caller
 * fetches them and places them.
 */
#include "learnheader.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "learntimeframe.h"
#include "tovmenubutton.h"
#include "vokcontent.h"
#include "vokmemrecord.h"
#include "vokrefusedanswernote.h"
#include "vokwidgetutils.h"

// The header's texts were the page's before it had a header of its own:
// they keep its translation context, so the existing translations apply.

namespace {

// The difficulty at which the bar is full.
constexpr int FullDifficulty = 15;

} // namespace

// This object and both frames have the page as their parent, so Qt deletes them with it and
// nothing is freed by hand.
LearnHeader::LearnHeader(QWidget* page)
    : QObject(page)
{
    buildTitleRow(page);
    buildStrip(page);
}

void LearnHeader::buildTitleRow(QWidget* page)
{
    m_titleRow = Vok::namedFrame(page, "studyTitle");
    auto* rowLayout = new QHBoxLayout(m_titleRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    m_titleLabel = Vok::namedLabel(m_titleRow, "studyTitleName");
    rowLayout->addWidget(m_titleLabel);
    // The stretch takes the free width, which keeps the name at the left and the clock with its
    // button at the right.
    rowLayout->addStretch();

    QFrame* time = Vok::namedFrame(m_titleRow, "learnTime");
    auto* timeLayout = new QHBoxLayout(time);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(0);
    m_clock = new LearnTimeFrame(time);
    timeLayout->addWidget(m_clock);
    m_finishButton = new QToolButton(time);
    m_finishButton->setObjectName(QStringLiteral("finishLearn"));
    m_finishButton->setToolTip(QCoreApplication::translate("LearnSheet", "Finish Learn"));
    connect(m_finishButton, &QToolButton::clicked, this, &LearnHeader::finishClicked);
    timeLayout->addWidget(m_finishButton);
    rowLayout->addWidget(time);
}

void LearnHeader::buildStrip(QWidget* page)
{
    m_strip = Vok::namedFrame(page, "studyheader");
    auto* layout = new QVBoxLayout(m_strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_rankButton = new TovMenuButton(false, QString(), m_strip);
    m_lastStudy = Vok::namedLabel(m_strip, "lastStudy");
    QFrame* counts = Vok::namedFrame(m_strip, "countFrame");
    auto* countLayout = new QHBoxLayout(counts);
    countLayout->setContentsMargins(0, 0, 0, 0);
    countLayout->setSpacing(0);
    // The two labels stand side by side without spacing and read as one text, such as 12/40. The
    // slash belongs to the total's label, so setTotalCount() has to write it each time.
    m_learnedCount = Vok::namedLabel(counts, "learnedCount", QStringLiteral("0"));
    m_totalCount = Vok::namedLabel(counts, "totalCount", QStringLiteral("/0"));
    countLayout->addWidget(m_learnedCount);
    countLayout->addWidget(m_totalCount);
    m_levelBar = new QProgressBar(m_strip);
    m_levelBar->setObjectName(QStringLiteral("level"));
    m_difficultyBar = new QProgressBar(m_strip);
    m_difficultyBar->setObjectName(QStringLiteral("difficulty"));
    for (QProgressBar* bar : {m_levelBar, m_difficultyBar}) {
        bar->setTextVisible(false);
        // Both bars work in percent; showBars() scales its values to this range.
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    m_directions = Vok::namedLabel(m_strip, "directions");
    m_directions->setWordWrap(true);
    // Stays hidden until showDirections() gets a text, so that an empty label takes no height in
    // the strip.
    m_directions->hide();

    // The rank, the last study and the counts share the first line, with
    // the room between them for the line that says an answer was not taken;
    // the bars and the book's directions follow.
    m_refusedNote = new VokRefusedAnswerNote(m_strip);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    top->addWidget(m_rankButton);
    top->addWidget(m_lastStudy);
    top->addWidget(m_refusedNote, 1);
    top->addWidget(counts);
    layout->addLayout(top);
    layout->addSpacing(4);
    layout->addWidget(m_levelBar);
    layout->addSpacing(3);
    layout->addWidget(m_difficultyBar);
    layout->addWidget(m_directions);
}

void LearnHeader::showBookName(const QString& name)
{
    m_titleLabel->setText(name);
}

// The label is the only place the name is kept.
QString LearnHeader::bookName() const
{
    return m_titleLabel->text();
}

// Changes the cursor only; the caller decides what a press on the title does.
void LearnHeader::setBookLinked(bool linked)
{
    m_titleLabel->setCursor(linked ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LearnHeader::setLearnedCount(int count)
{
    // Kept as a number beside the label's text, so that learnedCount() has nothing to parse.
    m_learned = count;
    m_learnedCount->setText(QString::number(count));
}

void LearnHeader::setTotalCount(int count)
{
    m_totalCount->setText(QStringLiteral("/%1").arg(count));
}

void LearnHeader::setSeconds(uint seconds)
{
    m_clock->setSeconds(seconds);
}

void LearnHeader::showLastStudy(uint lastTime)
{
    // The tooltip is cleared with the text, or hovering would still show the time of the last
    // item.
    if (lastTime == 0) {
        m_lastStudy->clear();
        m_lastStudy->setToolTip(QString());
        return;
    }
    QString longText;
    m_lastStudy->setText(Vok::timeAgoText(lastTime, false, &longText));
    m_lastStudy->setToolTip(longText);
}

void LearnHeader::showBars(int level, int difficulty)
{
    // QProgressBar ignores a value below its minimum and would keep the last item's, so a negative
    // level counts as 0. The tooltip still names the level as given.
    m_levelBar->setValue(std::max(level, 0) * 100 / VokMemRecord::TopLevel);
    m_levelBar->setToolTip(QCoreApplication::translate("LearnSheet", "Level:") + QStringLiteral(" %1").arg(level));
    // Capped because a value above the range would be ignored as well. With 15 as the full mark, 6
    // gives 40, 15 gives 100, and 20 gives 133, which is cut to 100.
    m_difficultyBar->setValue(std::min(difficulty * 100 / FullDifficulty, 100));
    m_difficultyBar->setToolTip(QCoreApplication::translate("LearnSheet", "Difficulty:")
                                + QStringLiteral(" %1").arg(difficulty));
}

void LearnHeader::showDirections(const QString& text)
{
    m_directions->setText(text);
    m_directions->setVisible(!text.isEmpty());
}
