/*
 * Shows a krecord's question and answer as a card whose layout depends on the mode. The first
 * showQuestion() builds the widgets, and each call then fills them from the current krecord; a sub
 * card skips both. Detail mode puts everything in a scroll area with buttons and notes, while
 * learning mode adds brief notes and can start with the answer or soundmark hidden, to be revealed
 * by showAnswer(). The krecord, the mode and the hiding flags are shared with QuestionBase.
 */
#include "normalquestion.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "cardmedia.h"
#include "vokkbases.h"

NormalQuestion::NormalQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 0;
    setProperty("isDetail", mode == DetailMode);
}

NormalQuestion::~NormalQuestion()
{
    // CardMedia is shared, so a sub card that goes away leaves its speech alone.
    if (mode != SubCardMode)
        CardMedia::instance()->cancelSpeech();
}

void NormalQuestion::setHotKeyEnabled(bool enabled)
{
    QuestionBase::setHotKeyEnabled(enabled);
    if (m_speakerButton)
        m_speakerButton->setToolTip(enabled ? tr("hotKey: R/r") : QString());
}

void NormalQuestion::speak()
{
    CardMedia::instance()->speak(krecord, mode);
}

void NormalQuestion::buildInterface()
{
    if (mode == LearningMode)
        createBriefNotesLabel();
    createAnswerLabel();
    createQuestionLabel();
    if (mode == DetailMode)
        m_answerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The answer label is left out for learning mode because prepareLabel() sets its interaction
    // at every showQuestion().
    if (mode == DetailMode || mode == LearningMode)
        m_questionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* main = new QVBoxLayout;
    main->setContentsMargins(10, 0, 0, 0);
    if (mode == DetailMode || mode == LearningMode) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_questionLabel, 1);
        main->addLayout(row);
    } else {
        main->addWidget(m_questionLabel);
    }
    if (mode == LearningMode || speakable)
        main->addLayout(createSpeakerRow());
    main->addWidget(m_answerLabel);
    if (mode == LearningMode) {
        main->addSpacing(8);
        main->addWidget(m_briefNotesLabel);
    }

    // A widget takes only one layout, and buildDetailFrame() installs its own on this card, so the
    // plain frame below must not be built as well.
    if (mode == DetailMode) {
        buildDetailFrame(main);
        return;
    }
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::NoFrame);
    frame->setLayout(main);
    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(frame);
}

void NormalQuestion::buildDetailFrame(QLayout* mainLayout)
{
    // The layout has no widget yet; the labels and buttons in it get their parent when content
    // takes it over.
    mainLayout->addWidget(createButtonsFrame());
    auto* content = new QFrame;
    content->setFrameStyle(QFrame::NoFrame);
    content->setLayout(mainLayout);

    m_notesView = new QLabel;
    m_notesView->setObjectName(QStringLiteral("dictNotes"));
    m_notesView->setWordWrap(true);
    m_notesView->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* container = new QFrame;
    container->setObjectName(QStringLiteral("questionContainer"));
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(content);
    containerLayout->addSpacing(16);
    containerLayout->addWidget(m_notesView);
    containerLayout->addStretch();

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameStyle(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0)"));
    m_scrollArea->setWidget(container);

    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(m_scrollArea);
}

void NormalQuestion::prepareLabel(QLabel* label, bool hidden, bool clickSpeaks)
{
    // The same label is prepared again for every krecord, so what the last one left is undone
    // first. Otherwise a label hidden before would keep the event filter and the hand cursor while
    // its text is shown.
    label->removeEventFilter(this);
    label->setCursor(Qt::ArrowCursor);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setLabelTextVisible(label, !hidden);
    if (hidden) {
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    } else if (clickSpeaks) {
        label->installEventFilter(this);
    }
}

void NormalQuestion::refreshNotesView()
{
    if (!m_notesView)
        return;
    // True for a krecord of a kind 0 kbase that lies in another book than the kbase's dictionary
    // book.
    VokKbases* kbases = VokKbases::instance();
    const bool withDictAnswer =
        kbases->kbaseKind(krecord.kbiid) == 0 && kbases->dictBookId(krecord.kbiid) != krecord.bkid;
    const QString html = notesHtml(withDictAnswer);
    m_notesView->setText(html);
    m_notesView->setVisible(!html.isEmpty());
}

void NormalQuestion::showQuestion()
{
    if (mode == SubCardMode)
        return;
    if (!m_answerLabel)
        buildInterface();
    QuestionBase::showQuestion();

    QString question = krecord.question;
    QString answer = krecord.answer;
    // Only the local copies are exchanged; the krecord keeps its order, and speak() passes it on
    // unchanged.
    if (mode == LearningMode && swapped)
        std::swap(question, answer);
    if (mode == DetailMode && krecord.needsLinkedContent())
        question = QCoreApplication::translate("LearnSheet", "Need online to learn this krecord!");
    m_questionLabel->setText(question);

    if (mode == LearningMode) {
        // When swapped, this label holds the krecord's question and starts hidden even with
        // answerHidden off.
        prepareLabel(m_answerLabel, answerHidden || swapped, false);
        if (m_soundmarkLabel)
            prepareLabel(m_soundmarkLabel, soundmarkHidden, true);
    }
    if (mode == DetailMode) {
        if (m_buttonsFrame)
            m_buttonsFrame->setVisible(krecord.id != 0);
        updateNotebookState();
        updataRememberBtn();
        refreshNotesView();
        // Scrolls back to the top, since the view may still stand where the last krecord was left.
        if (m_scrollArea)
            m_scrollArea->ensureVisible(0, 0, 50, 50);
    }
    updateSoundmark();
    m_answerLabel->setText(answer);
}

void NormalQuestion::setQuestionTextVisible(bool visible)
{
    setLabelTextVisible(m_questionLabel, visible);
}

void NormalQuestion::showAnswer(bool show, bool withNotes, bool sampleNotes)
{
    setLabelTextVisible(m_answerLabel, show);
    // A soundmark that was not hidden at the start stays as it is when the answer is shown or
    // hidden.
    if (soundmarkHidden)
        setSoundmarkTextVisible(show);
    QuestionBase::showAnswer(show, withNotes, sampleNotes);
}

void NormalQuestion::setBriefNotesVisible(bool visible)
{
    // A request to show an empty label is turned into hiding it.
    if (m_briefNotesLabel)
        m_briefNotesLabel->setVisible(visible && !m_briefNotesLabel->text().isEmpty());
}

void NormalQuestion::setSoundmarkTextVisible(bool visible)
{
    setLabelTextVisible(m_soundmarkLabel, visible);
}
