/*
 * Makes a card of type 2 whose showQuestion() only puts up a placeholder.
 */
#include "fillblankquestion.h"

#include <QVariant>

FillBlankQuestion::FillBlankQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 2;
    setProperty("isDetail", mode == DetailMode);
}

void FillBlankQuestion::showQuestion()
{
    showPlaceholder();
}
