#pragma once

#include "questionbase.h"

class ChoiceView;

// The picture choice card: a word to match with one of several pictures.
// The factory knows it as question type 20; the card itself reports
// cardType 18, as the hosts that keep cards by their type expect.
class PictureChoiceQuestion : public QuestionBase
{
    Q_OBJECT
public:
    PictureChoiceQuestion(int mode, QWidget* parent);
    ~PictureChoiceQuestion() override;

    void setOptions(const QVector<QuestionBase*>& options) override;
    void setMaxTryTimes(int times) override;
    void createImagePanel(const QSize& size) override;
    void showQuestion() override;
    void showAnswer(bool show, bool withNotes, bool sampleNotes) override;

    ChoiceView* view() const { return m_view; }
    // The word the user matches: the view's prompt.
    QLabel* promptLabel() const { return m_answerLabel; }

public slots:
    void slotOptionItemSelected(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInterface();
    void placeView();

    ChoiceView* m_view = nullptr;
    // The card width the pictures were last fitted to; 0 before.
    int m_fittedWidth = 0;
};
