#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>
#include <QVector>

#include "vokkrecord.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QShortcut;
class QToolButton;

// The frame every question card derives from: one krecord shown in one
// display mode, with its question, answer, soundmark, notes, speaker button,
// hot keys, the shared question-type menu and the remember, mark, comments
// and notebook buttons. Concrete cards build the widgets they need through
// the builders here when their showQuestion() first runs.
class QuestionBase : public QFrame
{
    Q_OBJECT
    // The colours of the notes page: the section titles' background, their
    // text, and the grey lines, as "a,b,c"; the skin sets them so the page
    // reads on its background.
    Q_PROPERTY(QString notesColors READ notesColors WRITE setNotesColors)
public:
    // How a card shows its krecord.
    enum DisplayMode {
        // Inside another card: a recite card's context, an exam card's stem
        // or option.
        SubCardMode = 0,
        // One line of a list.
        ListMode = 1,
        DetailMode = 2,
        LearningMode = 3,
        ExamMode = 4,
        EvaluationMode = 5,
    };

    QuestionBase(int mode, QWidget* parent);
    ~QuestionBase() override;

    // State the factory and the hosts set and read.
    int cardType = 0;
    int mode = 0;
    VokKrecord krecord;
    bool answerShown = false;
    bool answerHidden = false;
    bool soundmarkHidden = false;
    bool swapped = false;
    bool speakable = false;
    int rightAnswer = -1;
    int userAnswer = -1;

    QString notesColors() const { return m_notesColors.join(QLatin1Char(',')); }
    void setNotesColors(const QString& colors);

    virtual void setHotKeyEnabled(bool enabled);
    virtual void setOptions(const QVector<QuestionBase*>& options);
    virtual void setMaxTryTimes(int times);
    virtual void createImagePanel(const QSize& size);
    virtual void showQuestion();
    virtual void setQuestionTextVisible(bool visible);
    virtual void showAnswer(bool show, bool withNotes, bool sampleNotes);
    virtual void setBriefNotesVisible(bool visible);
    virtual void setSoundmarkTextVisible(bool visible);
    virtual void imageFrameAction(int action);
    virtual void prepareQtypeChange();

    bool hotKeysEnabled() const { return m_hotKeysEnabled; }
    bool ctrlKeyStyle() const { return m_ctrlKeyStyle; }
    void setCtrlKeyStyle(bool on) { m_ctrlKeyStyle = on; }
    bool inNotebook() const { return m_inNotebook; }
    int memLevel() const { return m_memLevel; }
    QList<QShortcut*> shortcuts() const { return m_shortcuts; }

    void setShortcutsEnabled(bool enabled);
    void setKrecord(const VokKrecord& record);
    QString notesHtml(bool withDictAnswer);
    QString briefNotesHtml();
    QString briefNotesWithSampleHtml();
    void appendReferenceNotes(QString& text);
    void updataRememberBtn();
    void updateNotebookState();
    void updateSoundmark();

    static void setLabelTextVisible(QLabel* label, bool visible);

    // The one question-type menu of the process, built on first use.
    static QMenu* qtypeMenu();

signals:
    void manualInputFinish(bool right);
    // The comments action: the page that shows the card hands it on to the
    // account subsystem's comment (error report) dialog.
    void commentsRequested(const VokKrecord& krecord);
    void answerDidAppear(bool withNotes);
    void answerDidDisappear();
    void sglKeyUnkown();
    void sglHotKeyEvent(int key);
    void sglHotCtrlKey(int n);
    void optionItemSelected(int index);
    void optionItemSelectedByKey(int index);
    // An option came after the card had taken its answer; it was not judged.
    void answerRefused();
    void rankChanged();
    void changeQType();

public slots:
    void slotHotKeyAction();
    void autoReadChanged(bool on);
    void notebook();
    void onRemember();
    void onComments();
    void onShowMenu();
    void onMenuTriggered(QAction* action);
    virtual void speak();
    void onQtypeMenuToShow();
    void onQtypeMenuTriggered(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    QLabel* createBriefNotesLabel();
    QLabel* createQuestionLabel();
    QLabel* createAnswerLabel();
    QLabel* createSoundmarkLabel();
    QToolButton* createSpeakerButton();
    QPushButton* createAutoReadButton();
    QPushButton* createQtypeButton();
    QHBoxLayout* createSpeakerRow();
    QFrame* createButtonsFrame();
    // The one line every placeholder card shows.
    void showPlaceholder();

    bool m_hotKeysEnabled = true;
    bool m_ctrlKeyStyle = false;
    QLabel* m_briefNotesLabel = nullptr;
    QPushButton* m_autoReadButton = nullptr;
    QPushButton* m_qtypeButton = nullptr;
    QLabel* m_answerLabel = nullptr;
    QLabel* m_questionLabel = nullptr;
    QLabel* m_soundmarkLabel = nullptr;
    QToolButton* m_speakerButton = nullptr;
    QFrame* m_buttonsFrame = nullptr;
    QToolButton* m_markButton = nullptr;
    QLabel* m_rankLabel = nullptr;
    QPushButton* m_notebookButton = nullptr;
    QPushButton* m_rememberButton = nullptr;
    QPushButton* m_commentsButton = nullptr;
    bool m_inNotebook = false;

private:
    QStringList m_notesColors{QStringLiteral("#e7effd"), QStringLiteral("#2563d6"), QStringLiteral("#5f6877")};
    void buildShortcuts();
    void clearShortcuts();
    QShortcut* addShortcut(const QString& key, const QString& objectName);
    void attachQtypeMenu();
    void placeQtypeMenu(QMenu* menu);
    bool handleMousePress(QObject* watched, QMouseEvent* event);
    // Sets the user's level of the krecord to the lowest level of the rank;
    // false when the mems writer refused.
    bool setRank(int rank);
    void showRank(int rank);
    int currentRank() const;
    void showTip(const QString& text, const QString& objectName);

    QList<QShortcut*> m_shortcuts;
    int m_memLevel = 0;
};
