#pragma once

#include "audioquestion.h"

class ChoiceView;

// The listening choice card (question type 18): the krecord is heard, then
// its answer is chosen among the answers of other krecords. The options
// and their judging are the exam choice card's.
class AudioChoiceQuestion : public AudioQuestion
{
    Q_OBJECT
public:
    AudioChoiceQuestion(int mode, QWidget* parent);
    ~AudioChoiceQuestion() override;

    void setOptions(const QVector<QuestionBase*>& options) override;
    void setMaxTryTimes(int times) override;
    void showQuestion() override;
    void showAnswer(bool show, bool withNotes, bool sampleNotes) override;

    ChoiceView* view() const { return m_view; }

public slots:
    void slotOptionItemSelected(int index);

private:
    void placeView(int distractorCount);

    ChoiceView* m_view = nullptr;
};
