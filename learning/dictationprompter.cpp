/*
 * Runs the typing grid of a dictation: setPromptText() turns the word into cells, handleKey()
 * fills them at the caret, and a full grid or Return has the word judged. The state goes from Open
 * to Right or Wrong; Right locks the letters and starts a short timer, after which onFinished()
 * emits the result. The caret is the index m_currentCell, which is -1 when the word has no box to
 * type into. Its blinking runs on a separate timer that stops while the widget is hidden.
 */
#include "dictationprompter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>

#include "tovskin.h"
#include "tovskinitemmodel.h"

namespace {

constexpr int CellWidth = 24;
constexpr int CellHeight = 30;
constexpr int BlinkInterval = 500;
// A right word is shown green for a moment before the card moves on.
constexpr int FinishDelay = 100;

bool isWordCharacter(QChar c)
{
    return c.isLetter() || c.isDigit();
}

} // namespace

DictationPrompter::DictationPrompter(QWidget* parent)
    : QuestionPrompter(false, parent)
{
    m_finishTimer = new QTimer(this);
    m_finishTimer->setObjectName(QStringLiteral("dictationFinishTimer"));
    m_finishTimer->setSingleShot(true);
    m_finishTimer->setInterval(FinishDelay);
    connect(m_finishTimer, &QTimer::timeout, this, &DictationPrompter::onFinished);
    setFocusPolicy(Qt::StrongFocus);
    updateCellSize();
}

// Font size levels 1 and 2 enlarge the boxes: level 1 adds (3 - 1) * 2 = 4 pixels, giving 28 by
// 34, and level 2 adds 2, giving 26 by 32. Other levels, or no current skin, keep 24 by 30.
void DictationPrompter::updateCellSize()
{
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    const int level = skin ? skin->fontSizeLevel() : 3;
    const int extra = (level == 1 || level == 2) ? (3 - level) * 2 : 0;
    m_cellSize = QSize(CellWidth + extra, CellHeight + extra);
}

void DictationPrompter::onFontSizeChanged()
{
    updateCellSize();
    updateGeometry();
    update();
}

void DictationPrompter::setPromptText(const QString& word)
{
    m_cells.clear();
    m_text = word;
    m_state = Open;
    m_rightCount = 0;
    m_finished = false;
    // A finish still pending from the previous word must not fire for the new one.
    m_finishTimer->stop();
    // Each character gets exactly one cell, line breaks included, so that cell i stands for
    // character i of m_text; isWordRight() depends on this. For "it's" the cells 0, 1 and 3 are
    // boxes and cell 2 holds the given apostrophe.
    for (const QChar c : word) {
        PromptCell cell;
        if (c == QLatin1Char('\n')) {
            cell.ch = c;
            cell.lineBreak = true;
        } else if (isWordCharacter(c)) {
            // The cell's character stays null here, which is what marks a box as empty.
            cell.input = true;
            cell.shown = true;
        } else {
            // Punctuation is given; a character that is never shown is an
            // empty box that cannot be typed into.
            cell.ch = c;
            cell.shown = isShownCharacter(c);
        }
        m_cells.append(cell);
    }
    // Typing starts in the first box, also when the word begins with a
    // character that is given.
    m_currentCell = firstInput();
    setFocus();
    m_active = true;
    startBlinking();
    updateGeometry();
    update();
}

QString DictationPrompter::typedText() const
{
    QString text;
    for (const PromptCell& cell : m_cells)
        text += cell.ch.isNull() ? QChar(QLatin1Char(' ')) : cell.ch;
    return text;
}

void DictationPrompter::startBlinking()
{
    // A second timer would overwrite the id of the first, which could then no longer be stopped.
    if (m_blinkTimerId == 0)
        m_blinkTimerId = startTimer(BlinkInterval);
}

void DictationPrompter::stopBlinking()
{
    if (m_blinkTimerId != 0) {
        killTimer(m_blinkTimerId);
        m_blinkTimerId = 0;
    }
}

// Finds the next box after a position, skipping given characters; -1 when there is none. Passing
// -1 starts the search at cell 0.
int DictationPrompter::nextInput(int from) const
{
    for (int i = from + 1; i < m_cells.size(); ++i) {
        if (m_cells.at(i).input)
            return i;
    }
    return -1;
}

int DictationPrompter::previousInput(int from) const
{
    // The position itself is excluded, so passing the cell count starts at the last cell, and a
    // position past the end is clamped to it.
    for (int i = qMin(from, m_cells.size()) - 1; i >= 0; --i) {
        if (m_cells.at(i).input)
            return i;
    }
    return -1;
}

int DictationPrompter::firstInput() const
{
    return nextInput(-1);
}

int DictationPrompter::lastInput() const
{
    return previousInput(m_cells.size());
}

bool DictationPrompter::hasEmptyCell() const
{
    for (const PromptCell& cell : m_cells) {
        if (cell.input && cell.ch.isNull())
            return true;
    }
    return false;
}

// Compares by position, ignoring case. Given characters and line breaks match themselves, so only
// the boxes decide, and an empty box makes the word wrong.
bool DictationPrompter::isWordRight() const
{
    if (m_cells.size() != m_text.size())
        return false;
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i).ch.toUpper() != m_text.at(i).toUpper())
            return false;
    }
    return true;
}

void DictationPrompter::checkWord()
{
    if (isWordRight()) {
        m_state = Right;
        m_active = false;
        stopBlinking();
        m_finishTimer->start();
    } else {
        // The caret stays where the user typed: Backspace takes back the
        // last letter, not the first.
        m_state = Wrong;
    }
}

// Overwrites the box at the caret and moves on to the next box; in the last box the caret stays,
// so another letter replaces the last one. For "cat" typed as "cab" the word turns Wrong, and
// typing "t" over the "b" makes it Right.
bool DictationPrompter::typeCharacter(QChar c)
{
    if (m_currentCell < 0 || m_currentCell >= m_cells.size())
        return false;
    m_cells[m_currentCell].ch = c;
    const int next = nextInput(m_currentCell);
    if (next >= 0)
        m_currentCell = next;
    if (!hasEmptyCell()) {
        // A word judged wrong is judged again only once it is right, so
        // further wrong letters keep it red.
        if (m_state == Open || isWordRight())
            checkWord();
    }
    return true;
}

// A filled box is emptied and the caret stays. On an empty box Backspace steps to the previous box
// and empties that, while Delete does nothing. After "cab", the first Backspace clears "b" and the
// second clears "a". The state is left alone, so a Wrong word stays so until it is right.
void DictationPrompter::erase(bool backward)
{
    if (m_currentCell < 0 || m_currentCell >= m_cells.size())
        return;
    PromptCell& current = m_cells[m_currentCell];
    if (current.input && !current.ch.isNull()) {
        current.ch = QChar();
        return;
    }
    if (!backward)
        return;
    const int previous = previousInput(m_currentCell);
    if (previous < 0)
        return;
    m_currentCell = previous;
    m_cells[previous].ch = QChar();
}

bool DictationPrompter::handleKey(QKeyEvent* event)
{
    // Digits typed on the keypad carry this modifier and would otherwise not count as plain keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QString text = event->text();
    // A word already judged right is finished: nothing changes it any more.
    const bool locked = m_state == Right;
    if (modifiers == Qt::NoModifier && !text.isEmpty() && isWordCharacter(text.at(0))) {
        if (!locked)
            typeCharacter(text.at(0));
        update();
        event->accept();
        return true;
    }
    switch (event->key()) {
    // Space is taken without effect, so it does not travel on to the parent.
    case Qt::Key_Space:
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!locked)
            erase(event->key() == Qt::Key_Backspace);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int to = event->key() == Qt::Key_Left ? previousInput(m_currentCell) : nextInput(m_currentCell);
        if (to >= 0)
            m_currentCell = to;
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const int to = event->key() == Qt::Key_Home ? firstInput() : lastInput();
        if (to >= 0)
            m_currentCell = to;
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a right word Return skips the rest of the delay. Otherwise it judges the word as it
        // stands, so one with empty boxes becomes Wrong.
        if (m_state == Right)
            onFinished();
        else
            checkWord();
        break;
    default:
        event->ignore();
        return false;
    }
    update();
    event->accept();
    return true;
}

void DictationPrompter::onCellClicked(int index)
{
    // Only a box can take the caret.
    if (index < 0 || index >= m_cells.size() || index == m_currentCell || !m_cells.at(index).input)
        return;
    m_currentCell = index;
    update();
}

void DictationPrompter::onFinished()
{
    // A right word is reported once, whether the delay ran out or Return
    // came first.
    m_finishTimer->stop();
    if (m_finished)
        return;
    // Set before the signal, so that a slot calling back into onFinished() cannot report the word
    // twice. setPromptText() clears it.
    m_finished = true;
    const bool right = m_state == Right;
    if (right)
        ++m_rightCount;
    emit manualInputFinish(right);
}

void DictationPrompter::paintEvent(QPaintEvent* event)
{
    QuestionPrompter::paintEvent(event);
    if (!m_active || !m_caretVisible || m_currentCell < 0 || m_currentCell >= m_cells.size())
        return;
    const QRect r = m_cells.at(m_currentCell).rect;
    if (r.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 2));
    const int y = r.bottom() - 2;
    painter.drawLine(r.left() + 2, y, r.right() - 2, y);
}

void DictationPrompter::timerEvent(QTimerEvent* event)
{
    // Timers other than the blink timer belong to the base class.
    if (event->timerId() != m_blinkTimerId) {
        QuestionPrompter::timerEvent(event);
        return;
    }
    m_caretVisible = !m_caretVisible;
    update();
}

void DictationPrompter::showEvent(QShowEvent* event)
{
    QuestionPrompter::showEvent(event);
    setFocus();
    // A word already judged right keeps its caret off.
    if (m_state == Right)
        return;
    m_active = true;
    startBlinking();
}

void DictationPrompter::hideEvent(QHideEvent* event)
{
    QuestionPrompter::hideEvent(event);
    m_active = false;
    stopBlinking();
}
