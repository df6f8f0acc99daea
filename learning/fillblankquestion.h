#pragma once

#include "questionbase.h"

// The fill-blank card (question type 2): the factory can make it, but it has
// no content of its own yet and shows a placeholder line.
class FillBlankQuestion : public QuestionBase
{
    Q_OBJECT
public:
    FillBlankQuestion(int mode, QWidget* parent);

    void showQuestion() override;
};
