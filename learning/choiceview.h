#pragma once

#include <QFrame>
#include <QVector>

class QLabel;
class QuestionBase;

// The options of a choice card and their judging: the distractor cards with
// the asked krecord's own card inserted at the right position, shown as
// texts (or pictures), chosen by a click or a key, marked right or wrong by
// the display mode's rules through dynamic properties the skin styles.
class ChoiceView : public QFrame
{
    Q_OBJECT
public:
    explicit ChoiceView(QWidget* parent = nullptr);
    ~ChoiceView() override;

    // Deletes the previous distractor cards and keeps the new ones.
    void setDistractors(const QVector<QuestionBase*>& cards);
    // The shown order: the distractors with the stem at index (0 when index
    // lies outside 0..number of distractors).
    void setRightAnswer(int index, QuestionBase* stem);
    // Builds one frame per option (texts, or pictures when pictureKind), the
    // right-answer panel in modes 3 and 4, the detail label in mode 3 when
    // wanted, and the notes label last.
    void setupUi(bool pictureKind, int mode, QLabel* notesLabel, bool withDetail);
    void fillOptions(bool swapped);
    void markOptions(int index, bool revealCorrect);
    void markSelection(bool on);
    void showAnswer(bool show, bool swapped);
    void adjustWordWrap();
    // The "choice" label of option i; null when out of range.
    QLabel* choiceLabel(int i) const;

    int maxTryTimes = -1;
    int tryCount = 0;
    int selectedIndex = -1;

    int correctIndex() const { return m_correctIndex; }
    int mode() const { return m_mode; }
    bool pictureKind() const { return m_pictureKind; }
    QVector<QuestionBase*> distractors() const { return m_distractors; }
    QVector<QuestionBase*> options() const { return m_options; }
    QVector<QFrame*> optionFrames() const { return m_optionFrames; }
    QVector<QLabel*> markLabels() const { return m_markLabels; }
    QLabel* answerLetterLabel() const { return m_answerLetterLabel; }
    QLabel* answerTitleLabel() const { return m_answerTitleLabel; }
    QLabel* answerDecorateLabel() const { return m_answerDecorateLabel; }
    QLabel* detailLabel() const { return m_detailLabel; }

    // A tri-state dynamic property: -1 unset, 0 false, 1 true. The widget is
    // repolished when the value changed; true then.
    static bool setMark(QWidget* widget, const char* name, int state);

signals:
    void imageFrameDoubleClicked(const QString& bookId, int krecordLocalId, int pictureIndex, bool fromThumbnail);
    void optionItemSelected(int index);
    void manualInputFinish(bool right);
    // An option was chosen after the card's tries were used up: nothing was
    // judged, and a page may say so.
    void optionRefused(int index);

public slots:
    void slotOptionItemSelected(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* newOptionFrame(int index);
    void buildTextOptions(QLayout* layout, int count);
    void buildPictureOptions(QLayout* layout, int count);
    void buildAnswerPanel(QLayout* layout);
    void showAnswerLine(bool shown);
    void markFrame(int i, int state);
    void fillPicture(int i);
    // The answer line and the detail under it scrolled into the view of the
    // scroll area that holds the card, when the card is taller than it: all
    // of it as far as the card's top stays in view, else at least the line
    // and the first line of the detail.
    void keepAnswerLineInView();
    // Room kept below the answer line when it is scrolled into view.
    static constexpr int LineMargin = 8;

    QVector<QuestionBase*> m_distractors;
    int m_correctIndex = -1;
    QVector<QuestionBase*> m_options;
    QVector<QFrame*> m_optionFrames;
    QVector<QLabel*> m_markLabels;
    QLabel* m_answerLetterLabel = nullptr;
    QLabel* m_answerTitleLabel = nullptr;
    QLabel* m_answerDecorateLabel = nullptr;
    QLabel* m_detailLabel = nullptr;
    int m_mode = 0;
    bool m_pictureKind = false;
};
