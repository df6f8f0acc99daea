#pragma once

#include <QSize>
#include <QString>

#include "vokkrecord.h"

// Fills the auto-play card's page template ("play_content.html") for one
// item. Every text of the item is escaped: the page runs with the program's
// script bridge, so content must never become markup or script.
class PlayCardTemplate
{
public:
    // Question types that show the answer as the big text.
    static constexpr int AudioType = 6;
    static constexpr int MediaType = 17;
    // The card's background: the template's "_BG_COLOR_", and the colour of
    // the page behind the view while the next card loads, so that no light
    // frame shows between two cards.
    static constexpr const char* Background = "#2b2f36";

    // The word card: _KBASE_ID_, _BODY_HEIGHT_ (view height + 200),
    // _BODY_WIDTH_, _QUESTION_, _NOTES1_ ("[notes1]" or nothing) and
    // _ANSWER_, in that order. cardType is the item's question type.
    static QString fill(const QString& text, const VokKrecord& item, int cardType, const QSize& view);
    // The picture card: _MAX_HEIGHT_ (a bound when the picture is taller
    // than the view allows), _IMG_SRC_, _ANSWER_ and _BODY_WIDTH_
    // (view width - 30).
    static QString fillPicture(const QString& text, const VokKrecord& item, const QString& imagePath,
                               const QSize& imageSize, const QSize& view);
};
