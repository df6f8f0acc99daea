#include "fillblankquestion.h"

#include <QVariant>

FillBlankQuestion::FillBlankQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 2;
    setProperty("isDetail", mode == 2);
}

void FillBlankQuestion::showQuestion()
{
    showPlaceholder();
}
