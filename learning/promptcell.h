#pragma once

#include <QChar>
#include <QRect>

// One character of a prompter grid and how it is shown.
struct PromptCell
{
    // The character; for a dictation input cell the typed one, 0 while empty.
    QChar ch;
    // Revealed by the user or by revealing all.
    bool revealed = false;
    // Always drawn: characters that are never hidden.
    bool shown = false;
    // A line feed: it ends the row and takes no place.
    bool lineBreak = false;
    // Drawn with a box (dictation letters and digits).
    bool input = false;
    // Where the cell was last laid out, for hit testing; empty for a break.
    QRect rect;
};
