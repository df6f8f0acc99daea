#pragma once

#include <QList>
#include <QString>

#include "tovdialog.h"
#include "voksingleton.h"

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QPushButton;

// The dialog in which the user chooses what to study (or to play aloud) of a
// book or a kbase: new items, the items due, new and due mixed, all items,
// or the unlearned and learned items to play. Every option shows its item
// count; an option left alone as the only one with items is chosen at once
// without showing the dialog. One dialog serves the whole program.
class StudyOptionSheet : public TovDialog, public VokSingleton<StudyOptionSheet>
{
    Q_OBJECT
    friend class VokSingleton<StudyOptionSheet>;
public:
    // The option codes; they are the button ids.
    enum Code { LearnNew = 0, Review = 1, LearnAndReview = 2, All = 3, PlayLearned = 6 };

    // The codes offered for a study of a book (or of a kbase without book),
    // to learn or to play, under a level selector.
    static QList<int> modeList(bool noBook, bool play, int levelSelector);

    // Fills the counts and shows the dialog. Counts that are not kept are
    // read at once for a small book; a large book's (more items than
    // setLargeBookItems(); -1 the default) are read by the learn loader: the
    // dialog waits a moment for them (setCountsWait(); -1 the default), else
    // shows at once with the options that show them waiting, and fills them
    // in when they come.
    void setup(const QString& bookId, int kbiid, int levelSelector, int count, bool play);
    static void setCountsWait(int ms);
    static void setLargeBookItems(int items);
    // For callers that skip the dialog.
    void emitChoice(int code, int n, const QString& bookId, int kbiid);

    QAbstractButton* button(int code) const;
    QPushButton* cancelButton() const { return m_cancel; }
    QString bookId() const { return m_bookId; }
    int kbiid() const { return m_kbiid; }
    int levelSelector() const { return m_levelSelector; }
    int newCount() const { return m_newCount; }
    int reviewCount() const { return m_reviewCount; }
    int count() const { return m_count; }
    bool playMode() const { return m_playMode; }
    // The codes that had items at the last setup.
    QList<int> enabledCodes() const { return m_enabled; }

signals:
    void learn(int code, const QString& bookId, int kbiid, int levelSelector, int wanted, int reviewCount);
    void play(int code, const QString& bookId, int kbiid, int levelSelector, int count);
    void cancelLearn();

public slots:
    void onButtonClicked(int code);
    void onMsgClicked(int button);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    StudyOptionSheet();
    void buildUi();
    void countNoBook();
    void countBookPlay();
    void countBookLearn();
    // The (new, due) counts of a study of every level into m_learnCounts:
    // kept ones, or read by the loader within a moment. False when they
    // are still to come (onLearnCountsRead() brings them).
    bool readLearnCounts();
    void showPendingCounts();
    void onLearnCountsRead(const QString& uid, const QString& bookId, int kbiid, int newCount, int dueCount);
    void setCodeText(int code, const QString& text);
    // Items "learn new and review" would ask: the new items of one study
    // and the items due.
    int mixedCount() const;
    bool hasItems(int code) const;
    void emitLearnOrPlay(int code);

    QButtonGroup* m_buttons = nullptr;
    QFrame* m_frame = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_bookId;
    int m_kbiid = 0;
    int m_levelSelector = -100;
    int m_newCount = 0;
    int m_reviewCount = 0;
    int m_count = 0;
    bool m_playMode = false;
    QPair<int, int> m_learnCounts;
    // The learn counts are being read; their options wait.
    bool m_countsPending = false;
    QList<int> m_offered;
    QList<int> m_enabled;
};
