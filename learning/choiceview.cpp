/*
 * Lays out the options of a choice card, takes the pick and marks it. The calls build on each
 * other: setDistractors, then setRightAnswer to fix the order and the correct index, then setupUi
 * to make one frame per option, then fillOptions for the contents. A click on a frame goes through
 * eventFilter to slotOptionItemSelected, which stores selectedIndex and emits the signals;
 * showAnswer later turns that pick into right and wrong marks through markOptions. Options, frames
 * and mark labels are matched by position, so their orders must agree.
 */
#include "choiceview.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include "imagepanel.h"
#include "questionbase.h"
#include "vokcontent.h"
#include "vokwidgetutils.h"

ChoiceView::ChoiceView(QWidget* parent)
    : QFrame(parent)
{
}

ChoiceView::~ChoiceView()
{
    // The view owns the distractors only; the stem that sits among m_options is not deleted here.
    qDeleteAll(m_distractors);
}

void ChoiceView::setDistractors(const QVector<QuestionBase*>& cards)
{
    QVector<QuestionBase*> old = m_distractors;
    m_distractors = cards;
    // A card found in both lists must survive, so only those missing from the new list are
    // deleted.
    for (QuestionBase* card : qAsConst(old)) {
        if (!m_distractors.contains(card))
            delete card;
    }
    // The old order may still point to deleted cards, so it is emptied, and setRightAnswer has to
    // run again before the options are used.
    m_options.clear();
    m_correctIndex = -1;
}

void ChoiceView::setRightAnswer(int index, QuestionBase* stem)
{
    // An index equal to the number of distractors is valid and puts the stem last: with three
    // distractors, 3 makes it option D, while 4 falls back to 0, option A.
    if (index < 0 || index > m_distractors.size())
        index = 0;
    m_options = m_distractors;
    m_options.insert(index, stem);
    m_correctIndex = index;
}

bool ChoiceView::setMark(QWidget* widget, const char* name, int state)
{
    // Null is accepted so that callers can pass labels the current mode or option kind does not
    // have.
    if (!widget)
        return false;
    // Setting an invalid QVariant removes a dynamic property, which gives the third state beside
    // true and false.
    const QVariant wanted = state < 0 ? QVariant() : QVariant(state > 0);
    const QVariant current = widget->property(name);
    // Nothing changes when both are unset or both hold the same value; leaving here spares a
    // needless repolish.
    if (current.isValid() == wanted.isValid() && (!current.isValid() || current.toBool() == wanted.toBool()))
        return false;
    widget->setProperty(name, wanted);
    Vok::repolish(widget);
    return true;
}

QFrame* ChoiceView::newOptionFrame(int index)
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("choiceFrame"));
    frame->installEventFilter(this);
    frame->setCursor(Qt::PointingHandCursor);
    // eventFilter reads this number back to learn which option was clicked.
    frame->setProperty("option_index", index);
    m_optionFrames.append(frame);
    return frame;
}

void ChoiceView::buildTextOptions(QLayout* layout, int count)
{
    for (int i = 0; i < count; ++i) {
        QFrame* frame = newOptionFrame(i);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Text options get mark labels in these two modes only; otherwise m_markLabels stays empty
        // and the loops over it do nothing.
        if (m_mode == QuestionBase::ExamMode || m_mode == QuestionBase::EvaluationMode) {
            auto* mark = new QLabel(frame);
            mark->setObjectName(m_mode == QuestionBase::ExamMode ? QStringLiteral("userSelected")
                                                                 : QStringLiteral("rightOrwrong"));
            row->addWidget(mark);
            m_markLabels.append(mark);
        }
        auto* letter = new QLabel(QString(QChar('A' + i)) + QStringLiteral(". "), frame);
        letter->setObjectName(QStringLiteral("choiceIndex"));
        row->addWidget(letter);
        auto* choice = new QLabel(frame);
        choice->setObjectName(QStringLiteral("choice"));
        row->addWidget(choice);
        row->addStretch();
        layout->addWidget(frame);
    }
}

void ChoiceView::buildPictureOptions(QLayout* layout, int count)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < count; ++i) {
        QFrame* frame = newOptionFrame(i);
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new ImagePanel(frame);
        panel->setObjectName(QStringLiteral("choicePicture"));
        frameLayout->addWidget(panel);
        // Two columns, filled row by row: option 2 goes to row 1, column 0, and option 3 to row 1,
        // column 1.
        grid->addWidget(frame, i / 2, i % 2);
    }
    // The cast holds because setupUi passes its QVBoxLayout.
    static_cast<QBoxLayout*>(layout)->addLayout(grid);
}

void ChoiceView::buildAnswerPanel(QLayout* layout)
{
    m_answerDecorateLabel = new QLabel(this);
    m_answerDecorateLabel->setObjectName(QStringLiteral("examchoice_answer_decorate"));
    m_answerDecorateLabel->setFixedSize(20, 20);
    m_answerDecorateLabel->setVisible(m_mode == QuestionBase::ExamMode);
    m_answerTitleLabel = new QLabel(tr("right answer") + QLatin1Char(':'), this);
    m_answerTitleLabel->setObjectName(QStringLiteral("correctAnswerPanelTip"));
    m_answerLetterLabel = new QLabel(this);
    m_answerLetterLabel->setObjectName(QStringLiteral("examchoice_rightanswer"));
    m_answerLetterLabel->setFixedWidth(80);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_answerDecorateLabel);
    row->addWidget(m_answerTitleLabel);
    row->addWidget(m_answerLetterLabel);
    row->addStretch();
    auto* box = static_cast<QBoxLayout*>(layout);
    box->addLayout(row);
    box->addSpacing(10);
    showAnswerLine(false);
}

void ChoiceView::showAnswerLine(bool shown)
{
    // While learning, the line that names the right option comes with the
    // answer: before it, "right answer:" would name nothing. The exam page
    // shows and hides the line itself.
    if (m_mode != QuestionBase::LearningMode)
        return;
    for (QLabel* label : {m_answerTitleLabel, m_answerLetterLabel}) {
        if (label)
            label->setVisible(shown);
    }
}

// The number of frames is fixed here from m_options, so setRightAnswer must come first. Call this
// once per view: a widget takes only one layout, and a second call would append more frames to
// m_optionFrames.
void ChoiceView::setupUi(bool pictureKind, int mode, QLabel* notesLabel, bool withDetail)
{
    // Both are stored before the builders run, since those read the mode to choose their labels.
    m_pictureKind = pictureKind;
    m_mode = mode;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const int count = m_options.size();
    if (pictureKind)
        buildPictureOptions(layout, count);
    else
        buildTextOptions(layout, count);
    if (mode == QuestionBase::LearningMode || mode == QuestionBase::ExamMode)
        buildAnswerPanel(layout);
    if (mode == QuestionBase::LearningMode && withDetail) {
        layout->addSpacing(4);
        m_detailLabel = new QLabel(this);
        m_detailLabel->setObjectName(QStringLiteral("ChoicedetailAnswer"));
        m_detailLabel->setWordWrap(true);
        m_detailLabel->setCursor(Qt::PointingHandCursor);
        m_detailLabel->hide();
        layout->addWidget(m_detailLabel);
    }
    if (notesLabel)
        layout->addWidget(notesLabel, 1);
}

QLabel* ChoiceView::choiceLabel(int i) const
{
    if (i < 0 || i >= m_optionFrames.size())
        return nullptr;
    // Picture frames hold no label of this name, so the result is null for them as well.
    return m_optionFrames.at(i)->findChild<QLabel*>(QStringLiteral("choice"));
}

void ChoiceView::fillPicture(int i)
{
    auto* panel = m_optionFrames.at(i)->findChild<ImagePanel*>();
    if (!panel)
        return;
    const VokKrecord& option = m_options.at(i)->krecord;
    // Pictures are looked up by the krecord's _id, so whatever is cached under this key is what
    // the option shows.
    const QString key = QStringLiteral("picture") + option._id;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // No picture yet: the option's answer on a light-grey card.
        picture = QPixmap(400, 300);
        picture.fill(QColor(0xe0, 0xe0, 0xe0));
        QPainter painter(&picture);
        QFont font = painter.font();
        font.setPixelSize(40);
        painter.setFont(font);
        painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, option.answer);
        // Painting has to end before the pixmap is handed to the cache, because copies of a
        // QPixmap share their data.
        painter.end();
        // The drawn card is cached under the same key, so the next fill finds it and does not draw
        // it again.
        QPixmapCache::insert(key, picture);
    }
    panel->setImage(picture);
}

void ChoiceView::fillOptions(bool swapped)
{
    // The loop runs over the frames, not the options: with four frames and three options the last
    // frame is hidden, and an option beyond the last frame is not shown.
    for (int i = 0; i < m_optionFrames.size(); ++i) {
        QFrame* frame = m_optionFrames.at(i);
        if (i < m_options.size()) {
            if (m_pictureKind) {
                fillPicture(i);
            } else if (QLabel* label = choiceLabel(i)) {
                const VokKrecord& option = m_options.at(i)->krecord;
                label->setText(swapped ? option.question : Vok::answerSummary(option.answer, -1, true));
            }
            frame->show();
        } else {
            frame->hide();
        }
        setMark(frame, "hover", 0);
    }
    // Wrapping depends on the texts, so it is worked out after they are set.
    adjustWordWrap();
    // Once a correct index is set, -1 matches no option and this clears the marks of an earlier
    // question. selectedIndex and tryCount are left alone; a caller that reuses the view resets
    // them itself.
    markOptions(-1, false);
    if (m_answerLetterLabel)
        m_answerLetterLabel->clear();
    showAnswerLine(false);
}

void ChoiceView::markFrame(int i, int state)
{
    QFrame* frame = m_optionFrames.at(i);
    setMark(frame, "cursel_correct", state);
    // The skin styles the option's text by its frame's mark.
    setMark(choiceLabel(i), "cursel_correct", state);
}

// Judges the option at index against m_correctIndex; -1 stands for no pick. Say option 2 is
// correct, option 0 was picked and revealCorrect is on. In evaluation mode the mark label of
// option 0 turns false and the frame of option 2 true. In learning and exam mode the frames
// themselves carry both marks. Other modes mark nothing.
void ChoiceView::markOptions(int index, bool revealCorrect)
{
    const bool right = index == m_correctIndex;
    if (m_mode == QuestionBase::EvaluationMode) {
        for (int i = 0; i < m_optionFrames.size(); ++i) {
            if (i < m_markLabels.size())
                setMark(m_markLabels.at(i), "cursel_correct", i == index ? int(right) : -1);
            // The frame is marked only when the pick was not the right one; a right pick already
            // shows on its mark label.
            markFrame(i, revealCorrect && !right && i == m_correctIndex ? 1 : -1);
        }
    } else if (m_mode == QuestionBase::LearningMode || m_mode == QuestionBase::ExamMode) {
        setMark(m_answerLetterLabel, "correct", int(right));
        for (int i = 0; i < m_optionFrames.size(); ++i) {
            int state = -1;
            // Tested before the pick, so the correct option is marked true even when another one
            // was chosen.
            if (revealCorrect && i == m_correctIndex)
                state = 1;
            else if (i == index)
                state = int(right);
            markFrame(i, state);
        }
        // Stays unset unless the user really picked something: an answer revealed without a pick
        // is neither right nor wrong.
        setMark(m_answerDecorateLabel, "cursel_correct", selectedIndex != -1 && index != -1 ? int(right) : -1);
    }
}

void ChoiceView::markSelection(bool on)
{
    // With selectedIndex at -1 no label matches, so the call clears every selection mark.
    for (int i = 0; i < m_markLabels.size(); ++i)
        setMark(m_markLabels.at(i), "selected", on && i == selectedIndex ? 1 : -1);
}

void ChoiceView::showAnswer(bool show, bool swapped)
{
    if (m_mode == QuestionBase::EvaluationMode) {
        markOptions(show ? selectedIndex : -1, show);
    } else if ((m_mode == QuestionBase::LearningMode || m_mode == QuestionBase::ExamMode) && m_answerLetterLabel) {
        if (show) {
            // The letter follows from the position, as on the option frames: a correct index of 2
            // gives C.
            m_answerLetterLabel->setText(QString(QChar('A' + m_correctIndex)));
            // Without a pick the correct option is passed as if chosen, which marks it right and
            // no other wrong.
            if (selectedIndex == -1)
                markOptions(m_correctIndex, false);
            else
                // A wrong pick shows which option was right, in learning too.
                markOptions(selectedIndex, true);
        } else {
            m_answerLetterLabel->clear();
            markOptions(-1, false);
            // Hiding the answer forgets the pick in learning and exam mode, so the markSelection
            // call below then clears the exam marks. Evaluation mode keeps the pick.
            selectedIndex = -1;
        }
        if (m_mode == QuestionBase::ExamMode)
            markSelection(true);
        showAnswerLine(show);
        if (show)
            keepAnswerLineInView();
    }
    // This label exists only in learning mode, and only when setupUi was asked for it.
    if (m_detailLabel) {
        if (swapped) {
            m_detailLabel->hide();
        } else {
            m_detailLabel->setVisible(show);
            if (show && m_correctIndex >= 0 && m_correctIndex < m_options.size())
                m_detailLabel->setText(m_options.at(m_correctIndex)->krecord.answer);
        }
    }
}

void ChoiceView::keepAnswerLineInView()
{
    // After the reveal has been laid out (the detail shows up under it).
    QTimer::singleShot(0, this, [this] {
        // The answer may have been hidden again before the timer fired.
        if (!m_answerTitleLabel || !m_answerTitleLabel->isVisible())
            return;
        QLabel* detail = m_detailLabel && m_detailLabel->isVisible() ? m_detailLabel : nullptr;
        // The card the view belongs to; the view itself when it has none.
        QWidget* card = this;
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (qobject_cast<QuestionBase*>(up)) {
                card = up;
                break;
            }
        }
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(up);
            if (!area || !area->widget())
                continue;
            QWidget* content = area->widget();
            // The nearest scroll area lies inside the card, so the card's top cannot be mapped
            // into it, and nothing is scrolled.
            if (!content->isAncestorOf(card))
                return;
            const int lineTop = m_answerTitleLabel->mapTo(content, QPoint(0, 0)).y();
            const int lineBottom = m_answerTitleLabel->mapTo(content, QPoint(0, m_answerTitleLabel->height())).y();
            int allBottom = lineBottom;
            int startBottom = lineBottom;
            if (detail) {
                const int detailTop = detail->mapTo(content, QPoint(0, 0)).y();
                allBottom = detailTop + detail->height();
                // A detail shorter than one text line ends at its own bottom, hence the smaller of
                // the two.
                startBottom =
                    qMin(allBottom, detailTop + detail->contentsRect().top() + detail->fontMetrics().lineSpacing());
            }
            const int height = area->viewport()->height();
            const int cardTop = card->mapTo(content, QPoint(0, 0)).y();
            // Down to the end of the detail while the word asked stays whole
            // at the top; where the view is too low for that, the answer
            // line and the start of its detail come first and the word gives
            // way as little as it can (no room kept below), though never the
            // answer line itself.
            int wanted = allBottom + LineMargin - height;
            // Take a view 300 high, a card top at 100, the answer line at 380 to 400 and a detail
            // reaching 480 whose first line ends at 420. The full fit wants 480 + 8 - 300 = 188,
            // which would cut off the card's top, so it becomes the larger of 100 and 420 - 300,
            // that is 120. The view then ends exactly below the first detail line.
            if (wanted > cardTop)
                wanted = qMax(cardTop, startBottom - height);
            wanted = qMin(wanted, lineTop);
            QScrollBar* bar = area->verticalScrollBar();
            // Scrolls down only; a view that is already far enough down stays where it is.
            if (wanted > bar->value())
                bar->setValue(wanted);
            return;
        }
    });
}

void ChoiceView::adjustWordWrap()
{
    if (m_pictureKind)
        return;
    for (int i = 0; i < m_optionFrames.size(); ++i) {
        QLabel* label = choiceLabel(i);
        if (!label || label->text().isEmpty())
            continue;
        const QLabel* index = m_optionFrames.at(i)->findChild<QLabel*>(QStringLiteral("choiceIndex"));
        // The room left for the text after the letter and fixed allowances: a frame 400 wide with
        // a letter label of 20 leaves 400 - 30 - 20 + 10 = 360, so a text 370 wide wraps and one
        // of 350 does not.
        const int room = m_optionFrames.at(i)->width() - 30 - (index ? index->width() : 0) + 10;
        const bool wrap = QFontMetrics(label->font()).horizontalAdvance(label->text()) > room;
        // Labels whose wrapping stays the same are not touched, so a resize does not ask for a new
        // layout each time.
        if (wrap != label->wordWrap()) {
            label->setWordWrap(wrap);
            label->updateGeometry();
        }
    }
}

void ChoiceView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The room for the texts depends on the frame width, so wrapping is decided anew.
    adjustWordWrap();
}

void ChoiceView::slotOptionItemSelected(int index)
{
    // A key for an option the card does not have names nothing to judge.
    if (index < 0 || index >= m_options.size())
        return;
    // A negative maxTryTimes means no limit. With a limit of 1 the first pick is judged and the
    // second is refused, leaving selectedIndex at the first.
    if (maxTryTimes >= 0 && tryCount >= maxTryTimes) {
        emit optionRefused(index);
        return;
    }
    // Stored before the signals go out, so that connected slots calling showAnswer judge the new
    // pick.
    selectedIndex = index;
    if (m_mode == QuestionBase::ExamMode)
        markSelection(true);
    emit optionItemSelected(index);
    emit manualInputFinish(index == m_correctIndex);
    // Counted after the signals, so directly connected slots still read the number of earlier
    // tries.
    ++tryCount;
}

bool ChoiceView::eventFilter(QObject* watched, QEvent* event)
{
    auto* frame = qobject_cast<QFrame*>(watched);
    if (frame && m_optionFrames.contains(frame)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Any mouse button counts as a pick.
            slotOptionItemSelected(frame->property("option_index").toInt());
            break;
        case QEvent::Enter:
            setMark(frame, "hover", 1);
            break;
        case QEvent::Leave:
            setMark(frame, "hover", 0);
            break;
        default:
            break;
        }
    }
    // The event is not swallowed here, so the frame still gets its normal handling after a pick or
    // a hover change.
    return QFrame::eventFilter(watched, event);
}
