#pragma once

#include "questionbase.h"

class AudioPlayer;
class QFrame;
class QLabel;
class QVBoxLayout;

// The listening card (question types 6 and 17): the krecord's sound in an
// embedded player, and its texts hidden until the answer is shown. A
// krecord of type 17 (a question holding audio markup) shows its question
// text in the answer's place.
class AudioQuestion : public QuestionBase
{
    Q_OBJECT
public:
    AudioQuestion(int mode, QWidget* parent);
    ~AudioQuestion() override;

    void showQuestion() override;
    void setQuestionTextVisible(bool visible) override;
    void showAnswer(bool show, bool withNotes, bool sampleNotes) override;
    void prepareQtypeChange() override;
    // The widgets of the card, built once by the constructor.
    virtual void buildInterface();
    // Pauses the sound when it plays.
    void togglePlay();

    AudioPlayer* player() const { return m_player; }
    QFrame* contentsFrame() const { return m_contentsFrame; }
    QLabel* notesLabel() const { return m_notesLabel; }
    QLabel* questionLabel() const { return m_questionLabel; }
    QLabel* answerLabel() const { return m_answerLabel; }
    QLabel* soundmarkLabel() const { return m_soundmarkLabel; }
    bool soundMissing() const { return m_soundMissing; }

    // The text without its audio markup, as the labels show it.
    static QString withoutAudioMarkup(const QString& text);

public slots:
    void onSoundSourceError();

protected:
    AudioPlayer* m_player = nullptr;
    QVBoxLayout* m_outerLayout = nullptr;
    QFrame* m_contentsFrame = nullptr;
    QLabel* m_notesLabel = nullptr;
    // The krecord has no sound: its answer stays readable whatever the
    // card shows or hides.
    bool m_soundMissing = false;
};
