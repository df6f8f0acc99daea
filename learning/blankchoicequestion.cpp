/*
 * Fills the card with the base class's placeholder line instead of a question.
 */
#include "blankchoicequestion.h"

#include <QVariant>

BlankchoiceQuestion::BlankchoiceQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 5;
    setProperty("isDetail", mode == DetailMode);
}

void BlankchoiceQuestion::showQuestion()
{
    showPlaceholder();
}
