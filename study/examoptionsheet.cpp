/*
 * Lets the user set up an exam on the current book, or download the book's pack when it is not
 * installed. The current book comes from AppPref: each change runs through onCurrentBookChanged
 * and setBook to updatePackState, which shows either the option frame or the download frame.
 * Clicks on the options are kept in members until onStartExam sends them with startExam. The
 * download agent's signals drive the download button, and those slots act only on the pack of the
 * book shown, m_packId.
 */
#include "examoptionsheet.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "currentbookwidget.h"
#include "flowlayout.h"
#include "tovmessagebox.h"
#include "vokbooks.h"
#include "vokpackdownloadagent.h"
#include "vokpackfiles.h"
#include "vokpacks.h"
#include "vokunits.h"
#include "vokwidgetutils.h"

namespace {

// The book's question-type value that allows exams over all items only.
constexpr int AllItemsOnlyType = 4;

// The text is looked up in the context "VokBookBarView", not in this class's own, so it needs its
// translation there.
QString downloadText()
{
    return QCoreApplication::translate("VokBookBarView", "Download Pack");
}

} // namespace

constexpr int ExamOptionSheet::Counts[];

ExamOptionSheet::ExamOptionSheet(QWidget* parent, VokPackDownloadAgent* agent)
    : VokSheet(parent)
    , m_agent(agent ? agent : new VokPackDownloadAgent)
{
    // The sheet takes over the agent, whether it was passed in or created here, and deletes it
    // along with itself. A caller must not delete it as well or expect it to outlive the page.
    m_agent->setParent(this);
    setToolbarVisible(false);
    m_title = tr("Please select the examination detail");
    setTitle(m_title);
    buildForm();
    setProperty("showInfo", false);
    // Connects the widgets buildForm has created, so it cannot run earlier.
    wire();
    // Hidden until setBook knows whether the book's pack is missing.
    m_downloadFrame->hide();
    Vok::disableButtonFocus(this);
}

void ExamOptionSheet::buildForm()
{
    QFrame* wrap = Vok::namedFrame(this, "examOptionSheetFrameWrap");
    auto* layout = new QVBoxLayout(wrap);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);

    // The book row: the current book, then the exam history of the book.
    QFrame* bookRow = Vok::namedFrame(wrap, "kbaseFrame");
    auto* bookLayout = new QHBoxLayout(bookRow);
    bookLayout->setContentsMargins(0, 0, 0, 0);
    bookLayout->setSpacing(8);
    QFrame* bookFrame = Vok::namedFrame(bookRow, "examCurBookFrame");
    auto* bookFrameLayout = new QHBoxLayout(bookFrame);
    bookFrameLayout->setContentsMargins(0, 0, 0, 0);
    m_bookPanel = new CurrentBookWidget(bookFrame);
    bookFrameLayout->addWidget(m_bookPanel);
    m_historyButton = new QToolButton(bookRow);
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    m_historyButton->setToolTip(tr("Histroy"));
    bookLayout->addWidget(bookFrame, 1);
    bookLayout->addWidget(m_historyButton, 0, Qt::AlignVCenter);
    layout->addWidget(bookRow);

    layout->addWidget(buildDownloadFrame(wrap));
    layout->addWidget(buildOptionFrame(wrap));
    layout->addStretch(1);
    addCenterWidget(wrap);
    // The options scroll where the page is lower than they need.
    setCenterScrollable();
}

QFrame* ExamOptionSheet::buildDownloadFrame(QWidget* parent)
{
    m_downloadFrame = Vok::namedFrame(parent, "packDownloadFrame");
    auto* layout = new QVBoxLayout(m_downloadFrame);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    m_downloadLabel = Vok::namedLabel(m_downloadFrame, "downloadDescLabel");
    m_downloadLabel->setWordWrap(true);
    m_download = new QPushButton(downloadText(), m_downloadFrame);
    m_download->setObjectName(QStringLiteral("download"));
    // The checked state stands for "download running". A click flips it before onDownload runs, so
    // that slot reads what the user wants from the button itself.
    m_download->setCheckable(true);
    layout->addWidget(m_downloadLabel);
    layout->addWidget(m_download, 0, Qt::AlignHCenter);
    return m_downloadFrame;
}

QFrame* ExamOptionSheet::buildOptionFrame(QWidget* parent)
{
    m_optionFrame = Vok::namedFrame(parent, "examOptionFrame");
    auto* layout = new QVBoxLayout(m_optionFrame);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    layout->addWidget(Vok::namedLabel(m_optionFrame, "examRangeLabel", tr("Exam Range")));
    m_rangeGroup = new QButtonGroup(this);
    const struct
    {
        const char* name;
        QString text;
        int range;
    } ranges[] = {{"examFinishedRBtn", tr("Finished (Include Known)"), 0},
                  {"examLearnedRBtn", tr("Learned"), 1},
                  {"examAllRBtn", tr("All"), -1}};
    for (const auto& entry : ranges) {
        auto* button = new QRadioButton(entry.text, m_optionFrame);
        button->setObjectName(QLatin1String(entry.name));
        m_rangeGroup->addButton(button, entry.range);
        layout->addWidget(button);
    }
    m_rangeGroup->button(m_range)->setChecked(true);

    layout->addSpacing(4);
    layout->addWidget(Vok::namedLabel(m_optionFrame, "examQuestionNumLabel", tr("The number of questions")));
    m_countFrame = Vok::namedFrame(m_optionFrame, "examQuestionNumFrame");
    auto* flow = new FlowLayout(m_countFrame, -1, -1, -1);
    // The buttons line up with the range buttons above them.
    flow->setContentsMargins(0, 4, 0, 4);
    m_countGroup = new QButtonGroup(this);
    for (int count : Counts) {
        auto* button = new QRadioButton(QString::number(count));
        flow->addWidget(button);
        // The id is the number of questions itself, so onSetQuestionNum receives the count without
        // a lookup.
        m_countGroup->addButton(button, count);
    }
    // Set by hand, since checking a button from code does not emit idClicked.
    m_count = Counts[0];
    m_countGroup->button(m_count)->setChecked(true);
    layout->addWidget(m_countFrame);

    layout->addSpacing(8);
    m_submit = new QPushButton(tr("Start exam"), m_optionFrame);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    layout->addWidget(m_submit, 0, Qt::AlignHCenter);
    return m_optionFrame;
}

void ExamOptionSheet::wire()
{
    connect(m_submit, &QPushButton::clicked, this, &ExamOptionSheet::onStartExam);
    connect(m_countGroup, &QButtonGroup::idClicked, this, &ExamOptionSheet::onSetQuestionNum);
    connect(m_rangeGroup, &QButtonGroup::idClicked, this, &ExamOptionSheet::onSetExamRange);

    connect(m_bookPanel, &CurrentBookWidget::showBookSheet, this, &ExamOptionSheet::showBookSheet);
    // The current book can also be changed elsewhere in the program; the page then follows, even
    // while it is hidden.
    connect(AppPref::instance(), &AppPref::currentBookChanged, this, &ExamOptionSheet::onCurrentBookChanged);
    m_bookPanel->setLearnButton(tr("Select Book"), QString());
    // The panel's learn button, relabelled "Select Book" here, does the same as a click on the
    // book's name.
    connect(m_bookPanel, &CurrentBookWidget::learnClicked, m_bookPanel, &CurrentBookWidget::onBookNameClicked);
    connect(m_bookPanel, &CurrentBookWidget::showStatBar, this, &ExamOptionSheet::showStatBar);

    // clicked, unlike toggled, is not emitted by setChecked. The sync slots can therefore set the
    // button's state without starting or cancelling a download.
    connect(m_download, &QPushButton::clicked, this, &ExamOptionSheet::onDownload);
    connect(m_agent, &VokPackDownloadAgent::packDownloadSyncStarted, this, &ExamOptionSheet::onSyncPackStarted);
    connect(m_agent, &VokPackDownloadAgent::packDonwloadProgress, this, &ExamOptionSheet::onSyncPackProgress);
    connect(m_agent, &VokPackDownloadAgent::packDownloadReceived, this, &ExamOptionSheet::onSyncPackReceived);
    connect(m_agent, &VokPackDownloadAgent::packDownloadSyncFinished, this, &ExamOptionSheet::onSyncPackFinished);
    connect(m_agent, &VokPackDownloadAgent::packDownloadSyncCanceled, this, &ExamOptionSheet::onSyncPackCanceled);
    connect(m_agent, &VokPackDownloadAgent::packDownloadSyncFailed, this, &ExamOptionSheet::onSyncPackFailed);

    connect(m_historyButton, &QToolButton::clicked, this, &ExamOptionSheet::onShowHistory);
}

void ExamOptionSheet::resizeEvent(QResizeEvent* event)
{
    VokSheet::resizeEvent(event);
    fitTitle();
}

void ExamOptionSheet::fitTitle()
{
    // The title stays centred between Back and Home: in a narrow window it
    // is cut short rather than squeezing them.
    titleWidget()->ensurePolished();
    // The wider of the two buttons is reserved on both sides, which keeps the title centred
    // between them.
    const int side = qMax(backButtonWidget()->sizeHint().width(), homeButtonWidget()->sizeHint().width());
    // With a width of 360 and buttons of 60 and 80, the title gets 360 - 160 - 32 = 168. At a
    // width of 200 only 8 would be left, so the minimum of 40 applies.
    const int room = qMax(40, width() - 2 * side - 32);
    // Always cut from the full m_title, never from the text on screen, so the title grows back
    // when the window is widened.
    const QString shown = titleWidget()->fontMetrics().elidedText(m_title, Qt::ElideRight, room);
    setTitle(shown);
    // The full title is offered as a tooltip only when it was actually cut.
    titleWidget()->setToolTip(shown == m_title ? QString() : m_title);
}

// Gives null for a count that is not offered.
QRadioButton* ExamOptionSheet::countButton(int count) const
{
    return qobject_cast<QRadioButton*>(m_countGroup->button(count));
}

QAbstractButton* ExamOptionSheet::rangeButton(int range) const
{
    return m_rangeGroup->button(range);
}

void ExamOptionSheet::showSheet(int kbiid)
{
    m_kbaseId = kbiid;
    // The book and its pack state are settled before the page shows, so it opens with the right
    // frame.
    onCurrentBookChanged();
    show();
}

void ExamOptionSheet::onCurrentBookChanged()
{
    m_bookPanel->onCurrentBookChanged();
    const QString id = AppPref::instance()->currentBookId();
    // Without a current book an empty VokBook goes in, which resets what is left of the previous
    // one.
    setBook(id.isEmpty() ? VokBook() : VokBooks::instance()->bookById(id));
}

void ExamOptionSheet::setBook(const VokBook& book)
{
    m_bookId = book._id;
    m_kbaseId = book.kbiid;
    m_questionType = book.reserved;
    int packId = book.usablePackId();
    // A usable pack id below 1 falls back to the book's own pkiid, except -1, which is kept. For
    // example, 5 stays 5, 0 with a pkiid of 7 becomes 7, and -1 stays -1.
    if (packId < 1 && packId != -1)
        packId = book.pkiid;
    if (packId != m_packId) {
        // A download still running for the previous book's pack no longer
        // speaks through this button.
        m_download->setChecked(false);
        resetDownloadText();
    }
    // Stored before updatePackState, which looks up the files and the download by this id. The
    // reset above happens only when the pack changes, so moving between two books of one pack
    // leaves a running download's button alone.
    m_packId = packId;
    updatePackState();
}

void ExamOptionSheet::updatePackState()
{
    // No book counts as installed: the options stay visible, and onStartExam asks for a book when
    // the user tries to start.
    const bool installed = m_bookId.isEmpty() || VokPackFiles::hasDatabasePath(m_packId);
    m_downloadFrame->setVisible(!installed);
    m_optionFrame->setVisible(installed);
    if (installed) {
        const bool allOnly = m_questionType == AllItemsOnlyType;
        if (allOnly) {
            m_rangeGroup->button(-1)->setChecked(true);
            m_range = -1;
        }
        // Set in both directions, so a book with another question type gets the buttons back after
        // one that had them disabled.
        for (int range : {0, 1})
            m_rangeGroup->button(range)->setEnabled(!allOnly);
        for (QAbstractButton* button : m_countGroup->buttons())
            button->setEnabled(!allOnly);
        return;
    }
    const VokBook book = VokBooks::instance()->bookById(m_bookId);
    // The book's name fills %1 and the pack's name %2, although %2 comes first in the sentence.
    // Passing both to one arg call replaces them in a single pass, so a "%2" inside a book's name
    // is not taken for a placeholder.
    m_downloadLabel->setText(tr("The pack %2 include the book %1 need downloaded.")
                                 .arg(book.displayName(), VokPacks::instance()->pack(m_packId).name));
    // The agent must point at this pack before its state, percentage and bytes are asked for
    // below.
    m_agent->setPack(m_packId);
    // A download of the pack already under way (started here before, or
    // from another page) shows as this button's own.
    const bool running = m_agent->downloadState(false) == VokPackDownloadAgent::Requested;
    m_download->setChecked(running);
    // A percentage above 0 is preferred, then a byte count above 0, then the plain text. A running
    // download at 45 percent shows " - 45%"; one at 0 percent with bytes received shows their
    // size. When nothing is running both values are -1, which gives the plain text.
    const int percent = running ? m_agent->downloadPercent(false) : -1;
    const qint64 bytes = running && percent <= 0 ? m_agent->downloadBytes(false) : -1;
    if (percent > 0)
        onSyncPackProgress(m_packId, percent);
    else if (bytes > 0)
        onSyncPackReceived(m_packId, bytes);
    else
        resetDownloadText();
}

void ExamOptionSheet::onSetQuestionNum(int count)
{
    m_count = count;
}

void ExamOptionSheet::onSetExamRange(int range)
{
    m_range = range;
}

void ExamOptionSheet::onShowHistory()
{
    // The id is empty when no book is chosen.
    emit showHistory(m_bookId);
}

void ExamOptionSheet::onMsgClicked(int button)
{
    VokSheet::onMsgClicked(button);
    // sender() is null when this is called directly, so only a box's signal clears the property.
    if (sender())
        setProperty("showInfo", false);
}

void ExamOptionSheet::inform(const QString& text)
{
    // Wrapped: the option page also lives in a narrow window.
    TovMessageBox* box = TovMessageBox::information(text, QString(), true);
    connect(box, &TovMessageBox::clicked, this, &ExamOptionSheet::onMsgClicked);
}

void ExamOptionSheet::onStartExam()
{
    // Checked here because the options are also shown without a book.
    if (m_bookId.isEmpty()) {
        inform(tr("Please select a book."));
        return;
    }
    if (m_count > 0)
        emit startExam(m_bookId, m_kbaseId, m_range, m_count, m_questionType);
    else
        inform(tr("Please input valid number."));
}

void ExamOptionSheet::resetDownloadText()
{
    m_download->setText(downloadText());
}

// The button has already flipped when this runs: checked asks for a start, unchecked for a cancel.
// If the agent refuses, the button is flipped back to match what is really going on, and the early
// return leaves its text alone, so a download that could not be cancelled keeps its progress on
// show.
void ExamOptionSheet::onDownload()
{
    if (m_download->isChecked()) {
        if (!m_agent->startDownload(false)) {
            m_download->setChecked(false);
            return;
        }
    } else if (!m_agent->cancelDownload(false)) {
        m_download->setChecked(true);
        return;
    }
    resetDownloadText();
}

void ExamOptionSheet::onSyncPackStarted(int packId)
{
    // Started here or on another page: the button shows it either way.
    if (packId == m_packId)
        m_download->setChecked(true);
}

void ExamOptionSheet::onSyncPackProgress(int packId, int percent)
{
    if (packId != m_packId)
        return;
    // The progress may belong to a download this button did not start, so it is checked here too
    // and not only in onSyncPackStarted.
    m_download->setChecked(true);
    m_download->setText(downloadText() + QStringLiteral(" - %1%").arg(percent));
}

void ExamOptionSheet::onSyncPackReceived(int packId, qint64 bytes)
{
    if (packId != m_packId)
        return;
    m_download->setChecked(true);
    // Shows the amount received in place of a percentage; updatePackState comes here when it has
    // no percentage above 0.
    m_download->setText(downloadText() + QStringLiteral(" - ") + VokUnits::fileSize(bytes));
}

void ExamOptionSheet::onSyncPackFinished(int packId)
{
    if (packId != m_packId)
        return;
    m_download->setChecked(false);
    resetDownloadText();
    // Looks for the pack's database again: if it is there now, the options replace the download
    // frame; if not, the frame stays with its button ready for another try.
    updatePackState();
}

void ExamOptionSheet::onSyncPackCanceled(int packId)
{
    if (packId != m_packId)
        return;
    // The pack is still missing, so the download frame stays; only the button goes back to its
    // idle look.
    m_download->setChecked(false);
    resetDownloadText();
}

void ExamOptionSheet::onSyncPackFailed(int packId)
{
    if (packId != m_packId)
        return;
    // A failure leaves the button as a cancel does, so that slot is reused before the user is
    // told.
    onSyncPackCanceled(packId);
    TovMessageBox* box = TovMessageBox::warning(tr("The pack could not be downloaded. Please try again later."));
    // onMsgClicked is virtual, so naming the base class here still runs this class's own version.
    connect(box, &TovMessageBox::clicked, this, &VokSheet::onMsgClicked);
}
