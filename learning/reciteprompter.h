#pragma once

#include "questionprompter.h"

// The recite card's grid: the line stays hidden, the first click gives the
// first and last hidden characters as a hint, and each further click
// reveals the line up to the clicked character.
class RecitePrompter : public QuestionPrompter
{
    Q_OBJECT
public:
    explicit RecitePrompter(QWidget* parent = nullptr);

public slots:
    void onCellClicked(int index) override;
};
