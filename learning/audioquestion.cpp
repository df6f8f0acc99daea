/*
 * Builds a card around an embedded sound player and decides which of its texts can be read. The
 * constructor makes the player and the widgets once; showQuestion then loads a krecord into them,
 * and showAnswer switches the labels. The state they share is the missing-sound flag: the player's
 * error signal sets it, showQuestion clears it, and showAnswer reads it to keep the answer
 * visible.
 */
#include "audioquestion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariant>

#include "audioplayer.h"
#include "vokkbases.h"
#include "vokkrecords.h"

AudioQuestion::AudioQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 6;
    setProperty("isDetail", mode == DetailMode);
    // The player must exist before buildInterface runs, which puts it into the first row.
    m_player = new AudioPlayer(false, this);
    // The player keeps its own height; room left over goes below the texts.
    m_player->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // AudioPlayer has a signal and a slot of this name; the empty qOverload picks the signal
    // without arguments.
    connect(m_player, qOverload<>(&AudioPlayer::soundSourceError), this, &AudioQuestion::onSoundSourceError);
    // A virtual call in a constructor runs this class's own version, so an override in a subclass
    // is not reached from here.
    buildInterface();
}

AudioQuestion::~AudioQuestion() = default;

QString AudioQuestion::withoutAudioMarkup(const QString& text)
{
    // Each match ends at the first closing brackets, so two markups in one text are cut out
    // separately and the words between them stay: "[[audio:a]] red [[audio:b]]" becomes "red".
    static const QRegularExpression markup(QStringLiteral("\\[\\[audio[^\\]]*\\]\\]"));
    QString clean = text;
    clean.remove(markup);
    return clean.trimmed();
}

void AudioQuestion::buildInterface()
{
    createQuestionLabel();
    createAnswerLabel();
    createSoundmarkLabel();
    if (mode == LearningMode) {
        createQtypeButton();
        // The answer is revealed by a click on it as on the question.
        m_answerLabel->installEventFilter(this);
        m_answerLabel->setCursor(Qt::PointingHandCursor);
    }

    m_outerLayout = new QVBoxLayout(this);
    m_outerLayout->setContentsMargins(0, 0, 0, 0);
    if (mode == DetailMode)
        m_outerLayout->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_player, 1);
    if (m_qtypeButton)
        row->addWidget(m_qtypeButton, 0, Qt::AlignTop);
    m_outerLayout->addLayout(row);

    m_contentsFrame = new QFrame(this);
    m_contentsFrame->setObjectName(QStringLiteral("audioContents"));
    m_contentsFrame->setFrameStyle(QFrame::NoFrame);
    auto* contents = new QVBoxLayout(m_contentsFrame);
    contents->setContentsMargins(0, 0, 0, 0);
    contents->setSpacing(6);
    if (mode == DetailMode)
        contents->addWidget(createButtonsFrame());
    contents->addWidget(m_answerLabel);
    contents->addWidget(m_soundmarkLabel);
    contents->addWidget(m_questionLabel);
    if (mode == DetailMode) {
        // The notes label is made in detail mode only and stays null in the others, so code that
        // uses it must check the mode first.
        m_notesLabel = new QLabel(m_contentsFrame);
        m_notesLabel->setObjectName(QStringLiteral("audioNotes"));
        m_notesLabel->setWordWrap(true);
        contents->addWidget(m_notesLabel);
    }
    m_outerLayout->addWidget(m_contentsFrame);
    // Room the page gives beyond the texts stays below them, in every mode.
    m_outerLayout->addStretch();
}

void AudioQuestion::showQuestion()
{
    QuestionBase::showQuestion();
    const QString question = krecord.question;
    const QString answer = krecord.answer;
    // The player may report a missing sound at once, before the question
    // side below hides the answer: the flag keeps the answer readable.
    m_soundMissing = false;
    m_player->setKrecord(krecord);

    if (mode == DetailMode) {
        if (m_buttonsFrame)
            m_buttonsFrame->setVisible(krecord.id != 0);
        updateNotebookState();
        updataRememberBtn();
        m_questionLabel->setVisible(krecord.qtype != 0);
        m_notesLabel->setText(krecord.notes);
    } else if (mode == LearningMode || mode == ExamMode) {
        // Hides the answer, unless setKrecord has already reported a missing sound.
        showAnswer(false, false, false);
    }

    if (VokKrecords::instance()->cardType(krecord) == 6) {
        m_answerLabel->setText(answer);
        m_questionLabel->setText(question);
        // A sound krecord shows no soundmark: its empty line takes no room.
        m_soundmarkLabel->hide();
    } else {
        // Here the question carries the markup and trades places with the answer: the question
        // "[[audio:x]] cat" with the answer "a pet" puts "cat" in the answer label and "a pet" in
        // the question label.
        m_answerLabel->setText(withoutAudioMarkup(question));
        m_questionLabel->setText(answer);
        updateSoundmark();
    }
}

void AudioQuestion::setQuestionTextVisible(bool visible)
{
    setLabelTextVisible(m_questionLabel, visible);
}

void AudioQuestion::showAnswer(bool show, bool withNotes, bool sampleNotes)
{
    const int kind = VokKbases::instance()->kbaseKind(krecord.kbiid);
    // In a kbase of a kind other than 0 and 1, a krecord of qtype 0 keeps its question text hidden
    // even when the answer is shown.
    if (kind != 0 && kind != 1 && krecord.qtype == 0) {
        m_questionLabel->hide();
        setLabelTextVisible(m_answerLabel, show || m_soundMissing);
    } else {
        setLabelTextVisible(m_questionLabel, show);
        // With an empty notes1 the soundmark label keeps the state it had.
        if (!krecord.notes1.isEmpty())
            setLabelTextVisible(m_soundmarkLabel, show);
        setLabelTextVisible(m_answerLabel, show || m_soundMissing);
    }
    QuestionBase::showAnswer(show, withNotes, sampleNotes);
}

void AudioQuestion::onSoundSourceError()
{
    // Without a sound the word can at least be read.
    m_soundMissing = true;
    setLabelTextVisible(m_answerLabel, true);
}

void AudioQuestion::togglePlay()
{
    // When nothing plays the call does nothing; it never starts the sound.
    if (m_player->isPlaying())
        m_player->pause();
}

void AudioQuestion::prepareQtypeChange()
{
    m_player->pause();
}
