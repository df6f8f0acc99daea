#pragma once

#include "questionbase.h"

class ChoiceView;
class QLabel;
class QVBoxLayout;

// The exam choice card (question type 16): the asked krecord's question
// and a list of options, its own answer among the answers of other
// krecords. Used by exams, vocabulary estimates and, from saved state, by
// learning; the hosts read the user's choice from optionItemSelected and
// manualInputFinish.
class ExamChoiceQuestion : public QuestionBase
{
    Q_OBJECT
public:
    ExamChoiceQuestion(int mode, QWidget* parent);
    ~ExamChoiceQuestion() override;

    void setOptions(const QVector<QuestionBase*>& options) override;
    void setMaxTryTimes(int times) override;
    void showQuestion() override;
    void showAnswer(bool show, bool withNotes, bool sampleNotes) override;

    // Takes the sub-card of the asked krecord (deleting the previous one)
    // and copies its krecord.
    void setStemCard(QuestionBase* stem);
    // Shows or hides the right-answer panel.
    void setOptionsVisible(bool visible);
    // The label of option i; null when out of range.
    QLabel* choiceText(int i) const;

    ChoiceView* view() const { return m_view; }
    QuestionBase* stem() const { return m_stem; }
    bool optionsSwapped() const { return m_swapped; }

signals:
    void imageFrameDoubleClicked(const QString& bookId, int krecordLocalId, int pictureIndex, bool fromThumbnail);

public slots:
    void slotOptionItemSelected(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInterface();

    ChoiceView* m_view = nullptr;
    bool m_swapped = false;
    QuestionBase* m_stem = nullptr;
    bool m_uiBuilt = false;
    QVBoxLayout* m_layout = nullptr;
};
