/*
 * Fills the card with the base class's placeholder line instead of options.
 */
#include "choicequestion.h"

#include <QVariant>

ChoiceQuestion::ChoiceQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 3;
    setProperty("isDetail", mode == DetailMode);
}

void ChoiceQuestion::showQuestion()
{
    showPlaceholder();
}
