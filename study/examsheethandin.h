#pragma once

#include <QPointer>

class EvaluateFinishBox;
class ExamSheet;
class QObject;

// The end of an exam on the exam page: the hand-in and its question, the
// score box with its three ways on (end, view the score, a new draw) and a
// new draw of the same exam. ExamSheet owns one and forwards its slots here;
// the page keeps the cards and the exam's state, this keeps the score box.
//
// A hand-in that comes from closing the program keeps the result as the
// score box would keep it when ended, unless the user ticked it off.
class ExamSheetHandIn
{
public:
    explicit ExamSheetHandIn(ExamSheet& sheet);
    ~ExamSheetHandIn();

    EvaluateFinishBox* scoreBox() const { return m_scoreBox; }

    void onFinishBtnClicked();
    // from: the box whose button was clicked.
    void onMsgClicked(int button, QObject* from);
    // The score box's buttons; from is null when no box clicked.
    void onEndExamBtnClicked(QObject* from);
    void onViewScoreBtnClicked(QObject* from);
    void onReExamBtnClicked(QObject* from);
    void onCloseBtnClicked(QObject* from);
    void restartExam(bool missingSheetShown);
    bool canClose();

private:
    void openScoreBox();
    bool saveUnlessTicked();
    void closeScoreBox();

    ExamSheet& m_sheet;
    QPointer<EvaluateFinishBox> m_scoreBox;
};
