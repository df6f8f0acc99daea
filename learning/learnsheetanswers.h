#pragma once

#include <vector>

class LearnSheet;
class QAction;
class QMenu;
class QObject;

// The learn page's answering: the answer tool bar's buttons, the answer and
// the notes below the card, rank marks and the notebook from the rank menu,
// and the ways a session ends (the finishing and finished dialogs, closing
// the page). LearnSheet owns one and forwards its slots here; the page keeps
// the widgets and the session state this works on.
//
// Every way out of a session finishes the controller's page first, so no
// answer given on the page is lost when it closes.
class LearnSheetAnswers
{
public:
    explicit LearnSheetAnswers(LearnSheet& sheet);

    // Answering.
    void onLearnButtonClicked(QAction* action);
    void moveNext();
    void onManualFinished(bool right);

    // The answer and the notes.
    void onAnswerDidAppear(bool withNotes);
    void onAnswerDidDisappear();
    void showNotes();
    void hideNotes();

    // Rank, marks and the notebook.
    void onKbaseIdChanged(int kbiid);
    void onMarkAs(QAction* action);
    void onHotKey(int data);
    void onHotCtrlKey(int n);

    // Ending a session. from: the dialog whose button was clicked.
    void onFinishBtnClicked();
    bool canClose();
    void onMsgClicked(int button, QObject* from);
    void onAllLearned();
    void onFinish(int code);
    void closeSheet();
    void userHide();
    void onMemsSaved();
    void finishBeforeQuit();

private:
    void answerItems(int result);
    // Starts the pause after an answer of result, which ends in moveNext().
    void startPause(int result);
    void onPauseOver();
    std::vector<int> selectedItems() const;
    void markRank(int rank, const std::vector<int>& items);
    void markNotebook(int data, const std::vector<int>& items);
    bool writerRunning() const;
    // An answer cannot be taken now: the page says why (the end dialogs
    // say it themselves).
    bool refused();
    void waitForWriter(int rounds);
    void setCardShortcutsEnabled(bool enabled);
    void hideRankMenu();
    QMenu* currentRankMenu() const;

    LearnSheet& m_sheet;
    // An answer is being handled; the end of a page it brings runs the
    // events while the page is saved and the next one loaded.
    bool m_answering = false;
    // The pause after the answer being handled is over.
    bool m_pauseOver = false;
};
