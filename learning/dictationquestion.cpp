/*
 * Puts the dictation card together and connects its typing grid to the question's result.
 * showQuestion() gives the word to the prompter and the meaning to the question label, while the
 * answer and phonetics labels stay hidden until showAnswer(). Keys pass through keyInput() to the
 * prompter, whose finish signal returns through onManualInputFinish(), where m_peeked may turn it
 * into a failure.
 */
#include "dictationquestion.h"

#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariant>

#include "cardmedia.h"
#include "dictationprompter.h"

DictationQuestion::DictationQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    setCtrlKeyStyle(true);
    cardType = 19;
    setProperty("isDetail", mode == DetailMode);
    buildInterface();
}

DictationQuestion::~DictationQuestion()
{
    CardMedia::instance()->cancelSpeech();
}

void DictationQuestion::buildInterface()
{
    createQuestionLabel();
    createAnswerLabel();
    m_prompter = new DictationPrompter(this);
    m_prompter->setObjectName(QStringLiteral("dictationPrompter"));
    connect(m_prompter, &DictationPrompter::manualInputFinish, this, &DictationQuestion::onManualInputFinish);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_questionLabel);
    layout->addSpacing(4);
    layout->addWidget(m_prompter);
    layout->addLayout(createSpeakerRow());
    layout->addWidget(m_answerLabel);
    layout->addStretch();
}

void DictationQuestion::setPlainLabel(QLabel* label)
{
    label->setCursor(Qt::ArrowCursor);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->removeEventFilter(this);
    setLabelTextVisible(label, false);
}

// Starts a word afresh: the peek mark is cleared and the prompter reset.
void DictationQuestion::showQuestion()
{
    QuestionBase::showQuestion();
    m_peeked = false;
    m_prompter->setPromptText(krecord.question);
    // One space after each ";", however many the meaning had there.
    static const QRegularExpression semicolon(QStringLiteral(";\\s*"));
    // A meaning such as "a;b;   c" is shown as "a; b; c".
    m_questionLabel->setText(QString(krecord.answer).replace(semicolon, QStringLiteral("; ")));
    setLabelTextVisible(m_questionLabel, true);
    m_questionLabel->installEventFilter(this);
    m_questionLabel->setCursor(Qt::PointingHandCursor);
    m_questionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setPlainLabel(m_answerLabel);
    setPlainLabel(m_soundmarkLabel);
    m_answerLabel->setText(krecord.question);
    updateSoundmark();
}

void DictationQuestion::showAnswer(bool show, bool withNotes, bool sampleNotes)
{
    // The prompter stays Wrong while the letters are being corrected, so looking during the
    // correction counts too. Looking before the word was judged does not set the mark.
    if (show && m_prompter->state() == DictationPrompter::Wrong)
        m_peeked = true;
    setLabelTextVisible(m_answerLabel, show);
    setLabelTextVisible(m_soundmarkLabel, show);
    QuestionBase::showAnswer(show, withNotes, sampleNotes);
}

void DictationQuestion::keyInput(QKeyEvent* event)
{
    m_prompter->handleKey(event);
}

void DictationQuestion::onManualInputFinish(bool ok)
{
    emit manualInputFinish(m_peeked ? false : ok);
}
