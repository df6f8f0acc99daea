/*
 * Builds and fills a card for one recited line, with a separate layout for each of four modes.
 * showQuestion builds the widgets on its first call, runs the base class's part and then fills
 * them from krecord; later calls only refill. Learning and exam put the line into a
 * RecitePrompter, which handles its own clicks, while list and detail use a label whose presses
 * and resizes come back through eventFilter. Widgets that a mode does not build stay null. The
 * card owns its context cards and reads the preceding lines from their krecord.
 */
#include "recitequestion.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariant>

#include "reciteprompter.h"
#include "vokbooks.h"
#include "vokwidgetutils.h"

namespace {
// Rows of the preceding lines shown above the line being recited.
constexpr int ContextRows = 2;
// The row of the context grid that holds the line itself.
constexpr int LineRow = ContextRows;
} // namespace

ReciteQuestion::ReciteQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 4;
    setProperty("isDetail", mode == DetailMode);
}

ReciteQuestion::~ReciteQuestion()
{
    // The list holds plain pointers, so a card deleted elsewhere while still listed would be
    // deleted a second time here.
    qDeleteAll(m_contextCards);
}

// A card in both lists survives: holding A and B and given B and C, this deletes only A. The
// labels keep their old text until the next showQuestion.
void ReciteQuestion::setContextCards(const QVector<QuestionBase*>& cards)
{
    for (QuestionBase* card : qAsConst(m_contextCards)) {
        if (!cards.contains(card))
            delete card;
    }
    m_contextCards = cards;
}

// For measuring only: QFontMetrics takes plain text, so a br tag would be counted as characters
// instead of breaking the line.
QString ReciteQuestion::lineText(const QString& answer)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\ {0,}\\/?>"));
    QString text = answer;
    text.replace(lineBreak, QStringLiteral("\n"));
    return text;
}

QLabel* ReciteQuestion::newLabel(const QString& objectName)
{
    auto* label = new QLabel(this);
    label->setObjectName(objectName);
    return label;
}

// Null in modes without the context grid. The row check also keeps out LineRow, whose number
// belongs to the line itself.
QLabel* ReciteQuestion::contextNumberLabel(int row) const
{
    QLayoutItem* item = m_contextGrid && row >= 0 && row < ContextRows ? m_contextGrid->itemAtPosition(row, 0) : nullptr;
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

QLabel* ReciteQuestion::contextTextLabel(int row) const
{
    QLayoutItem* item = m_contextGrid && row >= 0 && row < ContextRows ? m_contextGrid->itemAtPosition(row, 1) : nullptr;
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

// The returned layout has no parent until the caller adds it to its own. showBook fills the two
// labels made here.
QHBoxLayout* ReciteQuestion::bookRow()
{
    m_bookNameLabel = newLabel(QStringLiteral("reciteBookName"));
    m_authorLabel = newLabel(QStringLiteral("reciteAuthorName"));
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    names->addWidget(m_bookNameLabel, 0, Qt::AlignRight);
    names->addWidget(m_authorLabel, 0, Qt::AlignRight);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addLayout(names);
    return row;
}

void ReciteQuestion::buildList()
{
    m_lineLabel = newLabel(QStringLiteral("rectite_list"));
    m_lineLabel->setWordWrap(true);
    m_lineLabel->setCursor(Qt::PointingHandCursor);
    m_lineLabel->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineLabel);
}

void ReciteQuestion::buildDetail()
{
    m_indexLabel = newLabel(QStringLiteral("reciteLabel"));
    m_lineLabel = newLabel(QStringLiteral("reciteLabel"));
    m_lineLabel->setWordWrap(true);
    m_lineLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lineLabel->installEventFilter(this);
    m_notesView = new QTextEdit(this);
    m_notesView->setObjectName(QStringLiteral("reciteNotes"));
    m_notesView->setReadOnly(true);
    m_notesView->setFrameStyle(QFrame::NoFrame);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(m_indexLabel, 0, Qt::AlignTop);
    line->addWidget(m_lineLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(12);
    layout->addLayout(line);
    layout->addWidget(m_notesView, 1);
}

void ReciteQuestion::buildLearning()
{
    auto* container = new QFrame(this);
    container->setObjectName(QStringLiteral("reciteContainer"));
    m_contextGrid = new QGridLayout;
    m_contextGrid->setContentsMargins(0, 0, 0, 0);
    m_contextGrid->setHorizontalSpacing(8);
    m_contextGrid->setVerticalSpacing(6);
    for (int row = 0; row < ContextRows; ++row) {
        QLabel* number = newLabel(QStringLiteral("recitePromptLabel"));
        QLabel* text = newLabel(QStringLiteral("recitePromptLabel"));
        text->setWordWrap(true);
        m_contextGrid->addWidget(number, row, 0, Qt::AlignTop | Qt::AlignRight);
        m_contextGrid->addWidget(text, row, 1);
        // Hidden explicitly, so showing the card does not bring up empty rows; showContext turns
        // on those that have a card.
        number->hide();
        text->hide();
    }
    // The line sits in the grid's last row, so its number lines up with
    // the numbers of the lines before it.
    m_indexLabel = newLabel(QStringLiteral("reciteLabel"));
    m_indexLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_prompter = new RecitePrompter(this);
    m_prompter->setObjectName(QStringLiteral("recitePrompter"));
    m_contextGrid->addWidget(m_indexLabel, LineRow, 0, Qt::AlignTop | Qt::AlignRight);
    m_contextGrid->addWidget(m_prompter, LineRow, 1);
    m_contextGrid->setColumnStretch(1, 1);

    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(16, 14, 16, 8);
    // Adding the grid here makes container the parent of the labels and the prompter, which were
    // created as children of the card.
    containerLayout->addLayout(m_contextGrid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(container);
    layout->addLayout(bookRow());
    layout->addStretch();
}

void ReciteQuestion::buildExam()
{
    m_rightOrWrongLabel = newLabel(QStringLiteral("rightOrwrong"));
    // The fixed size keeps the mark's place while there is none, so the line does not shift when
    // it appears.
    m_rightOrWrongLabel->setFixedSize(20, 20);
    m_indexLabel = newLabel(QStringLiteral("recite_exam_index"));
    m_indexLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_prompter = new RecitePrompter(this);
    m_prompter->setObjectName(QStringLiteral("recite_exam_prompter"));

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(m_rightOrWrongLabel, 0, Qt::AlignTop);
    line->addWidget(m_indexLabel, 0, Qt::AlignTop);
    line->addWidget(m_prompter, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(10);
    layout->addLayout(line);
    layout->addLayout(bookRow());
    layout->addStretch();
}

void ReciteQuestion::buildInterface()
{
    switch (mode) {
    case ListMode:
        buildList();
        break;
    case DetailMode:
        buildDetail();
        break;
    case LearningMode:
        buildLearning();
        break;
    case ExamMode:
        buildExam();
        break;
    default:
        break;
    }
    // Set for every mode, even one that builds nothing. A second build would create the labels
    // again, and Qt refuses a second layout on the same widget.
    m_built = true;
}

void ReciteQuestion::showBook()
{
    const VokBook book = VokBooks::instance()->bookById(krecord.bkid);
    if (m_bookNameLabel)
        m_bookNameLabel->setText(book.displayName());
    if (m_authorLabel) {
        m_authorLabel->setText(tr("Author: ") + book.authorNick);
        // A book without an author shows no empty "Author:" line.
        m_authorLabel->setVisible(!book.authorNick.isEmpty());
    }
}

void ReciteQuestion::showContext()
{
    for (int row = 0; row < ContextRows; ++row) {
        // Rows fill from the top in list order: a single card takes row 0 and row 1 is hidden, and
        // cards after the second are not shown.
        QuestionBase* card = row < m_contextCards.size() ? m_contextCards.at(row) : nullptr;
        QLabel* number = contextNumberLabel(row);
        QLabel* text = contextTextLabel(row);
        if (card) {
            number->setText(QStringLiteral("%1.").arg(card->krecord.ord));
            text->setText(card->krecord.answer);
        }
        number->setVisible(card != nullptr);
        text->setVisible(card != nullptr);
    }
}

void ReciteQuestion::showQuestion()
{
    // Leaves before anything is built, but the card's krecord can still be read, which is all
    // showContext needs from a context card.
    if (mode == SubCardMode)
        return;
    // Must come before the filling below, which uses the mode's widgets without testing for null.
    if (!m_built)
        buildInterface();
    QuestionBase::showQuestion();

    if (mode == LearningMode) {
        showContext();
        m_indexLabel->setText(QStringLiteral("%1.").arg(krecord.ord));
        showBook();
        // Comes before the minimum height is set, because the cell size used there is measured by
        // this call.
        m_prompter->setPromptText(krecord.answer);
        // The number stands level with the first row of the grid.
        m_indexLabel->setMinimumHeight(m_prompter->cellSize().height());
    } else if (mode == DetailMode) {
        // setHtml is skipped when there are no notes, so without clearing, a refilled card would
        // keep the previous ones.
        m_notesView->clear();
        QString notes;
        appendReferenceNotes(notes);
        if (!notes.isEmpty())
            m_notesView->setHtml(notes);
        m_indexLabel->setText(QStringLiteral("%1.").arg(krecord.ord));
    } else if (mode == ExamMode) {
        showBook();
        m_prompter->setPromptText(krecord.answer);
        m_indexLabel->setText(QStringLiteral("%1").arg(krecord.ord));
        m_indexLabel->setMinimumHeight(m_prompter->cellSize().height());
    }
    // The label gets the answer with its markup; lineText is applied only where the text is
    // measured.
    if (m_lineLabel)
        m_lineLabel->setText(krecord.answer);
}

// The mark has three states: rightAnswer 2 with userAnswer 1 gives false, 2 with 2 gives true, and
// equal negative values give none. An invalid QVariant removes the dynamic property, which is also
// how hiding the answer clears the mark.
void ReciteQuestion::markExamAnswer(bool show)
{
    QVariant mark;
    if (show) {
        if (rightAnswer != userAnswer)
            mark = false;
        else if (rightAnswer >= 0)
            mark = true;
    }
    m_rightOrWrongLabel->setProperty("cursel_correct", mark);
    // Qt does not re-evaluate style sheet rules on a property by itself when the property changes.
    Vok::repolish(m_rightOrWrongLabel);
}

// Learning reacts here only to hiding, which covers the line and makes the next click a hint
// again; showing leaves the grid to the user's clicks. An exam reveals or covers the whole line
// and updates the mark. The null tests allow a call before the widgets are built.
void ReciteQuestion::showAnswer(bool show, bool withNotes, bool sampleNotes)
{
    if (mode == LearningMode && m_prompter && !show) {
        m_prompter->setRevealAll(false);
    } else if (mode == ExamMode && m_prompter) {
        m_prompter->setRevealAll(show);
        markExamAnswer(show);
    }
    QuestionBase::showAnswer(show, withNotes, sampleNotes);
}

QSize ReciteQuestion::sizeHint() const
{
    QSize hint = QFrame::sizeHint();
    if (mode != ListMode || !m_lineLabel)
        return hint;
    const QFontMetrics metrics(m_lineLabel->font());
    // The list's height follows the wrapped text: a card 208 wide wraps at 200, and text 40 high
    // gives a hint of 48. The huge height leaves the text unbounded, and qMax keeps the width
    // positive on a very narrow card.
    const QRect room(0, 0, qMax(1, width() - 8), 1 << 20);
    const QRect text =
        metrics.boundingRect(room, int(m_lineLabel->alignment()) | Qt::TextWordWrap, lineText(krecord.answer));
    hint.setHeight(text.height() + 8);
    return hint;
}

// Shrinks the label to its text, so a press to the right of the text no longer lands on it. A
// label 300 wide has 296 of room; text 120 wide makes it 120. If the filter stayed on, that resize
// would measure again with only 116 of room, wrap the line and could shrink it further.
void ReciteQuestion::narrowLineLabel()
{
    const int room = m_lineLabel->width() - 4;
    if (room <= 0)
        return;
    const QFontMetrics metrics(m_lineLabel->font());
    const QRect text = metrics.boundingRect(QRect(0, 0, room, 1 << 20),
                                            int(m_lineLabel->alignment()) | Qt::TextWordWrap,
                                            lineText(m_lineLabel->text()));
    if (text.width() >= room)
        return;
    // Setting the geometry resizes the label again; that resize is not ours
    // to answer.
    m_lineLabel->removeEventFilter(this);
    m_lineLabel->setGeometry(m_lineLabel->x(), m_lineLabel->y(), text.width(), m_lineLabel->height());
    m_lineLabel->installEventFilter(this);
}

// In modes without a line label every event goes straight to the base class. A press asks for the
// opposite of answerShown; the event is passed on afterwards, and the base class's result decides
// whether the label still receives it.
bool ReciteQuestion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lineLabel && m_lineLabel) {
        if (event->type() == QEvent::MouseButtonPress)
            showAnswer(!answerShown, false, false);
        else if (event->type() == QEvent::Resize)
            narrowLineLabel();
    }
    return QuestionBase::eventFilter(watched, event);
}
