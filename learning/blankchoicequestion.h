#pragma once

#include "questionbase.h"

// The blank-choice card (question type 5): the factory can make it, but it has
// no content of its own yet and shows a placeholder line.
class BlankchoiceQuestion : public QuestionBase
{
    Q_OBJECT
public:
    BlankchoiceQuestion(int mode, QWidget* parent);

    void showQuestion() override;
};
