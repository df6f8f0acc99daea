#pragma once

#include "questionbase.h"

// The choice card (question type 3): the factory can make it, but it has
// no content of its own yet and shows a placeholder line.
class ChoiceQuestion : public QuestionBase
{
    Q_OBJECT
public:
    ChoiceQuestion(int mode, QWidget* parent);

    void showQuestion() override;
};
