#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "learntoolbar.h"
#include "vokkrecord.h"
#include "voklearnfinishingdialog.h"
#include "voksheet.h"

class LearnHeader;
class LearnInputFilter;
class LearnLabel;
class LearnNotesPanel;
class LearnSheetAnswers;
class QAbstractButton;
class QFrame;
class QMenu;
class QScrollArea;
class QSplitter;
class QTimer;
class QVBoxLayout;
class QuestionBase;
class TovMenuButton;
class VokCloudWidget;
class VokLearnController;
class VokLearnFinishedDialog;
class VokLearnTimer;

// The page of the main window on which one learning session runs: the
// current item as a question card, a header with the book, the running learn
// time, the counts and the item's rank, level and difficulty, the answer tool
// bar, and the word cloud of the session. It drives the session through the
// learn controller and the learn timer and ends it through the learn
// finished and finishing dialogs. One page serves one session after another.
// The header (LearnHeader), the notes panel with the cloud (LearnNotesPanel),
// the tool bar (LearnToolBar) and the filter of the page's events
// (LearnInputFilter) are classes of their own, and so is the answering
// (LearnSheetAnswers); the page ties them together.
//
// Results are never lost on the way out: every way the page closes finishes
// the controller's page first, and a session still running when the program
// quits is finished before the mems writer is waited for.
class LearnSheet : public VokSheet
{
    Q_OBJECT
    Q_PROPERTY(bool toolbarMovable READ toolbarMovable WRITE setToolbarMovable)
public:
    // Tool bar action data.
    enum ActionData {
        Known = LearnToolBar::Known,
        Forget = LearnToolBar::Forget,
        Skip = LearnToolBar::Skip,
        ShowAnswer = LearnToolBar::ShowAnswer,
        Play = LearnToolBar::Play,
        Align = LearnToolBar::Align,
        Settings = LearnToolBar::Settings
    };
    enum AnswerMode {
        NormalMode = LearnToolBar::NormalMode,
        MarkingMode = LearnToolBar::MarkingMode,
        RightWrongMode = LearnToolBar::RightWrongMode,
        NextMode = LearnToolBar::NextMode
    };

    explicit LearnSheet(QWidget* parent = nullptr);
    ~LearnSheet() override;

    bool canClose() override;
    void closeSheet() override;
    void userHide() override;

    bool toolbarMovable() const { return m_toolbarMovable; }
    void setToolbarMovable(bool movable);

    void setAnswerMode(int mode);
    void setAnswerShown(bool shown);
    QAction* actionByData(int data) const;
    QAbstractButton* buttonByData(int data) const;

    // State a host or a test reads.
    VokLearnController* controller() const { return m_controller; }
    QuestionBase* currentCard() const { return m_currentCard; }
    QuestionBase* cachedCard(int qtype) const;
    int answerMode() const { return m_answerMode; }
    bool isAnswerShown() const { return m_answerShown; }
    bool isWaitingNext() const { return m_waitingNext; }
    bool notesPanelOn() const { return m_notesPanelOn; }
    QString bookId() const { return m_bookId; }
    QString textBookId() const { return m_textBookId; }
    VokCloudWidget* cloud() const;
    LearnLabel* notesLabel() const { return m_notesLabel; }
    TovMenuButton* rankButton() const;
    LearnHeader* header() const { return m_header; }
    QTimer* nextTimer() const { return m_nextTimer; }
    VokLearnFinishingDialog* finishingDialog() const { return m_finishingDialog; }
    LearnToolBar* answerToolBar() const { return m_toolBar; }
    // The page's one learn finished dialog; null until first needed.
    static VokLearnFinishedDialog* finishedDialog();

signals:
    void learnFinished(int learned, const QString& bookId, int kbiid);
    // The page asks for the mems to be synced; the sync controller answers.
    void syncMemsRequested();
    // A card's comments action: the account subsystem opens its comment
    // (error report) dialog for the krecord.
    void commentsRequested(const VokKrecord& krecord);
    void readBook(const QString& bookId);
    void setting();
    void help();
    void play(int index);

public slots:
    void start(int mode, const QString& bookId, int kbiid, int levelSelector, int wanted, int reviewCount);
    void updateItem();
    void moveNext();
    void onLearnButtonClicked(QAction* action);
    void onMarkAs(QAction* action);
    void onKbaseIdChanged(int kbiid);
    void onKrecordVisible(int first, int count);
    void onRemoveKrecord(int index);
    void onCloudSelectionChanged(int index);
    void onMultiSelectChanged(int state);
    void onItemCountChanged(int count);
    void onLearnTimerChanged(uint seconds);
    void onAnswerDidAppear(bool withNotes);
    void onAnswerDidDisappear();
    void onManualFinished(bool right);
    void onHotKey(int data);
    void onHotCtrlKey(int n);
    void toolbarLocating();
    void onFinishBtnClicked();
    void onAllLearned();
    void onFinish(int code);
    void onFinish();
    void onMsgClicked(int button) override;
    void onMemsSaved();
    void onSkinChanged();
    void onDataReset();
    void onSyncLinkDataFinished();
    void onSyncMems();
    void onSoundSourceError(const QString& krecordId);
    void onSliderBarValueChanged(int min, int max);
    void onMoreSoftware();
    void onSplitterMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The learn time waits while another page or a question covers the card.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The answering works on the page's widgets and session state.
    friend class LearnSheetAnswers;

    // Construction.
    void setupUi();
    QFrame* buildContent();
    void restoreSplitter();
    // Fits the card (a picture card's pictures) to the card area as shown,
    // again whenever that area changes size.
    void fitCard();
    // The card's question, all of a choice card's options with it, in view
    // without scrolling: the word cloud below gives the card the height it
    // lacks, down to the cloud's smallest size. The split the user chose
    // comes back with the next card that fits in it.
    void fitCardInView();
    void wire();

    // Start and items.
    void updateTextBookId(const QString& bookId);
    void beginSequence();
    void showClosingState();
    VokLearnFinishedDialog* ensureFinishedDialog();
    void showItemCard(VokKrecord& item);
    QuestionBase* cardFor(int qtype, VokKrecord& item);
    QVariant cardOptions(int qtype) const;
    static bool hasNoWrongOptions(const QVariant& options);
    VokKrecord shownRecord(const VokKrecord& item, int qtype, bool newCard) const;
    void connectCard(QuestionBase* card);
    void updateCloudHighlight();
    void updateHotKeyTips(QuestionBase* card);
    void showRank(int kbiid, int rank, bool inNotebook);
    void updateTitle(const VokKrecord& item);
    void updateDirections(const VokKrecord& item);
    void updateCloudKind(int kbiid, int level);
    bool autoAnswer(const VokKrecord& item, int level);
    QString cloudText(const VokKrecord& item, int kind) const;
    // The question type of the card on screen; -1 for none.
    int currentCardType() const;
    bool isWordTextHidden(int index, const VokKrecord& item, int kind) const;
    // The text of the cloud's word for the item of index: its question or
    // answer, or a mark where its card keeps that text back.
    QString cloudWordText(int index, int kind) const;
    void refreshCloudTexts();
    int finishedEntries() const;
    int learnedCountShown() const;
    bool isOffline() const;
    // A session is on the page and has not reached its end dialogs.
    bool isSessionLive() const;
    // The user sees the card: the session is live and nothing lies over it.
    bool isCardInView() const;
    // Runs the learn clock while the card is in view and stops it otherwise.
    void followCardInView();

    void finishBeforeQuit();

    std::unique_ptr<LearnSheetAnswers> m_answers;
    LearnToolBar* m_toolBar = nullptr;
    VokLearnController* m_controller = nullptr;
    VokLearnTimer* m_learnTimer = nullptr;
    std::map<int, QuestionBase*> m_cards;
    QuestionBase* m_currentCard = nullptr;
    bool m_answerShown = false;
    bool m_notesPanelOn = true;
    QString m_bookId;
    int m_answerMode = NormalMode;
    std::vector<int> m_autoShownItems;
    QTimer* m_nextTimer = nullptr;
    bool m_waitingNext = false;
    bool m_multiSelect = false;
    bool m_toolbarMovable = false;
    QString m_textBookId;
    QString m_directionsBookId;
    QPointer<VokLearnFinishingDialog> m_finishingDialog;
    // A session ran since the results were last reported.
    bool m_sessionRan = false;
    bool m_filteringApp = false;

    // Widgets.
    LearnHeader* m_header = nullptr;
    LearnInputFilter* m_input = nullptr;
    QSplitter* m_splitter = nullptr;
    // The split the user chose (or the saved one), kept apart from the
    // height a card borrows from the cloud.
    QByteArray m_userSplit;
    QFrame* m_questionFrame = nullptr;
    QScrollArea* m_questionScroller = nullptr;
    QFrame* m_midFrame = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    LearnLabel* m_notesLabel = nullptr;
    LearnNotesPanel* m_notesPanel = nullptr;
};
