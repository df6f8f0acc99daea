/*
 * Turns a cell click into revealed cells; m_hiddenLeft, kept by the base class, decides whether
 * the click spends the hint or uncovers the line.
 */
#include "reciteprompter.h"

RecitePrompter::RecitePrompter(QWidget* parent)
    : QuestionPrompter(false, parent)
{
}

// With five hidden characters the first click, wherever it lands, reveals cells 0 and 4; a second
// on cell 2 reveals 0 to 2, leaving 3.
void RecitePrompter::onCellClicked(int index)
{
    auto hidden = [](const PromptCell& cell) { return !cell.lineBreak && !cell.shown; };
    if (m_hiddenLeft) {
        // The first click only hints: the line's first and last hidden
        // characters.
        int first = -1;
        int last = -1;
        for (int i = 0; i < m_cells.size(); ++i) {
            if (hidden(m_cells.at(i)) && !m_cells.at(i).revealed) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (first >= 0) {
            m_cells[first].revealed = true;
            m_cells[last].revealed = true;
        }
        m_hiddenLeft = false;
    } else {
        for (int i = 0; i <= index && i < m_cells.size(); ++i) {
            if (hidden(m_cells.at(i)))
                m_cells[i].revealed = true;
        }
    }
    update();
}
