/*
 * Shows the pictures of a record with the name of what they show. The widgets are built at the
 * first showQuestion, with one layout for learning and another for the detail view; other modes
 * build none, so m_imageFrame may stay null. A learning card hides and shows the name through
 * showAnswer, which clicks on the picture and on the name both reach.
 */
#include "picturequestion.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "apppref.h"
#include "downloader.h"
#include "imageframe.h"
#include "imagepanel.h"
#include "vokclock.h"

PictureQuestion::PictureQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 1;
}

QVector<int> PictureQuestion::pictureNumbers(const QString& notes1)
{
    // The downloader reads the same list when it fetches the pictures.
    return Downloader::pictureNumbers(notes1);
}

void PictureQuestion::createImagePanel(const QSize& size)
{
    // The panel is looked up by object name, and without one there is nothing to fit.
    auto* panel = findChild<ImagePanel*>(QStringLiteral("imgPanel"));
    if (!panel)
        return;
    // At a height of 400 a single picture gets 340, while two or more get 280.
    const int heightLess = pictureNumbers(krecord.notes1).size() < 2 ? 60 : 120;
    panel->fitTo(QSize(size.width() - 30, size.height() - heightLess));
}

void PictureQuestion::buildLearning()
{
    m_imageFrame = new ImageFrame(this, false, false);
    connect(m_imageFrame, &ImageFrame::imageFrameDoubleClicked, this, &PictureQuestion::onImageFrameDoubleClicked);
    connect(m_imageFrame, &ImageFrame::imgclicked, this, &PictureQuestion::onImageClicked);
    auto* container = new QFrame(this);
    container->setFrameStyle(QFrame::NoFrame);
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(m_imageFrame, 1);
    m_nameLabel = new QLabel(container);
    m_nameLabel->setObjectName(QStringLiteral("picture_name"));
    m_nameLabel->setWordWrap(true);
    m_nameLabel->setAlignment(Qt::AlignHCenter);
    m_nameLabel->setCursor(Qt::PointingHandCursor);
    m_nameLabel->installEventFilter(this);
    containerLayout->addWidget(m_nameLabel, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
}

void PictureQuestion::buildDetail()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_imageFrame = new ImageFrame(this, true, true);
    if (QFrame* container = m_imageFrame->container()) {
        // Index 1 puts the buttons right after the first item of the viewer's own layout.
        if (auto* containerLayout = qobject_cast<QBoxLayout*>(container->layout()))
            containerLayout->insertWidget(1, createButtonsFrame());
    }
    m_imageFrame->setMouseAreaTracking(true);
    layout->addWidget(m_imageFrame);
}

void PictureQuestion::buildInterface()
{
    if (mode == LearningMode)
        buildLearning();
    else if (mode == DetailMode)
        buildDetail();
    if (AppPref::instance()->value(QStringLiteral("detail_krecord_sheet")).toBool()) {
        setProperty("grab_key_type", QStringLiteral("picture"));
        setProperty("sender_object", QVariant::fromValue(static_cast<QWidget*>(m_imageFrame)));
    }
}

void PictureQuestion::showQuestion()
{
    if (!m_imageFrame)
        buildInterface();
    QuestionBase::showQuestion();
    const QVector<int> numbers = pictureNumbers(krecord.notes1);
    // In a mode without a viewer, the base behaviour above is all that happens.
    if (!m_imageFrame)
        return;
    if (mode == LearningMode) {
        m_imageFrame->setTexts(krecord.answer, krecord.notes);
        // The clock picks the first picture: with three pictures and a time ending in 457, 457 % 3
        // starts at index 1. The empty check also prevents a division by zero.
        const int start =
            numbers.isEmpty() ? 0 : int(VokClock::instance()->msecsSinceEpoch() % 1000) % numbers.size();
        m_imageFrame->setImages(krecord.bkid, krecord._id, numbers, start);
        m_nameLabel->setText(krecord.answer);
    } else if (mode == DetailMode) {
        // A record with id 0 gets no remember, mark, comments or notebook buttons.
        if (m_buttonsFrame)
            m_buttonsFrame->setVisible(krecord.id != 0);
        m_imageFrame->setTexts(krecord.answer, krecord.notes);
        m_imageFrame->setImages(krecord.bkid, krecord._id, numbers, 0);
        updateNotebookState();
        updataRememberBtn();
    }
}

void PictureQuestion::showAnswer(bool show, bool withNotes, bool sampleNotes)
{
    // The detail view has no name label; the helper ignores a null one.
    setLabelTextVisible(m_nameLabel, show);
    QuestionBase::showAnswer(show, withNotes, sampleNotes);
}

void PictureQuestion::imageFrameAction(int position)
{
    if (m_imageFrame)
        m_imageFrame->switchTo(position);
}

QSize PictureQuestion::sizeHint() const
{
    return QFrame::sizeHint();
}

void PictureQuestion::onImageFrameDoubleClicked(int position)
{
    emit imageFrameDoubleClicked(krecord.bkid, krecord.id, position, false);
}

void PictureQuestion::onImageClicked()
{
    // A click on the picture toggles the name but never asks for the notes, unlike a click on the
    // name.
    showAnswer(!answerShown, false, false);
}

void PictureQuestion::widenNameLabel()
{
    // The filter is off while the label is resized here, because the resize event from setGeometry
    // would come straight back into this method.
    m_nameLabel->removeEventFilter(this);
    // In a card 400 wide the label becomes 390 wide at x = 5, leaving 5 on either side.
    const int wanted = width() - 10;
    if (m_nameLabel->width() < wanted) {
        const QRect g = m_nameLabel->geometry();
        m_nameLabel->setGeometry(5, g.top(), wanted, g.height());
    }
    m_nameLabel->installEventFilter(this);
}

bool PictureQuestion::eventFilter(QObject* watched, QEvent* event)
{
    if (m_nameLabel && watched == m_nameLabel) {
        if (event->type() == QEvent::MouseButtonPress && m_hotKeysEnabled) {
            const bool show = !answerShown;
            // Showing the name this way brings the notes along, and hiding it hides them too.
            showAnswer(show, show, false);
        } else if (event->type() == QEvent::Resize && mode == LearningMode) {
            widenNameLabel();
        }
    }
    // The base class does not know the name label, so this press does not toggle the answer a
    // second time.
    return QuestionBase::eventFilter(watched, event);
}
