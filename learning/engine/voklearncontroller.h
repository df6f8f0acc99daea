#pragma once

#include <vector>

#include <QMap>

#include "vokbook.h"
#include "voklearnalgorithm.h"
#include "voklearnitemcontroller.h"
#include "voksingleton.h"
#include "voksqlcondition.h"

// Runs one study: loads the items a study option asks for page by page,
// drives the learning algorithm over each page, turns every pass into a
// level change, books the time spent per item, prefetches the media of the
// coming items, and hands each finished page to the mems writer.
//
// Nothing answered is lost when the program dies: after each answer the
// item goes to the writer's journal as finishing the page at that moment
// would write it (a failed item given up, as a page end gives it up), and a
// page is handed over the moment it ends, before any dialog asks how to go
// on. The next page is loaded only after the algorithm has finished its
// steps on the old one.
class VokLearnController : public VokLearnItemController, public VokSingleton<VokLearnController>
{
    Q_OBJECT
    friend class VokSingleton<VokLearnController>;

public:
    enum Mode { LearnNew = 0, Review = 1, Mixed = 2, All = 3 };

    void start(int mode, const QString& bookId, int kbiid, int levelSelector, int wanted, int reviewCount);
    void nextPage();
    bool reload();
    bool next();
    bool setCurrentIndex(int i);
    void setIndex(int i);
    void answer(int result, uint seconds);
    void setLastOfBatch(bool last);
    void setMarkedLevel(int rank);
    int level();
    uint lastLearnTime();
    bool answeredInPage();
    int learnedCount() const;
    int remainingCount() const;
    void setKbaseIds(const std::vector<int>& ids) { m_kbaseIds = ids; }
    void finishPage();

    int mode() const { return m_mode; }
    // The last load of items could not read the study's list (a statement
    // that failed, a read that never answered): a page left empty by it
    // says nothing about what is left to learn.
    bool listReadFailed() const { return m_listReadFailed; }
    int total() const { return m_total; }
    int pageSize() const { return m_pageSize; }
    bool hasMore() const { return m_hasMore; }
    uint startTime() const { return m_startTime; }
    const VokBook& book() const { return m_book; }
    QMap<int, QString> levelNames() const { return m_levelNames; }
    VokLearnAlgorithm& algorithm() { return m_algorithm; }
    // Ids the user removed from this study (never loaded again).
    const std::vector<int>& excludedIds() const { return m_excludedIds; }
    // Counts the pages loaded: an index taken before a call that may change
    // the page belongs to the page only while this stays the same.
    int pageSerial() const { return m_pageSerial; }
    // The journal of the page on screen (see VokMemSave::keepAnswer).
    QString pageId() const { return m_pageId; }
    // The user the page on screen is learned by, taken when it was loaded.
    QString pageUid() const { return m_pageUid; }
    // Item i's entry as finishing the page now would write it.
    VokLearnEntry entryIfFinishedNow(int i) const;

signals:
    void kbaseChanged(int kbiid);
    void showKrecord(int first, int count);
    void removeKrecord(int index);
    void allLearned();
    void itemCountChanged(int total);
    void dataReset();
    void passed(uint index, int result);

public slots:
    void onPassed(uint index, int result, int failCount);
    void checkExternalFile();
    void onPageFinishLearn();
    void onLearnTimeAdded(uint seconds);
    void onAddItem(int first, int count);

private:
    VokLearnController();
    void resetStudy();
    void loadItems();
    void loadPage();
    void loadReview(QVector<VokKrecord>& into, int limit);
    void loadAll();
    int loadNewByIds(int order, int n, QVector<VokKrecord>& into);
    void loadNew(int order, int n, QVector<VokKrecord>& into);
    void loadMixed(int order);
    void loadMore();
    void loadIds(int order);
    // Asks the loader for the book's ids and waits (events flowing) for the
    // first page of them.
    void readBookIds(int order, int selector);
    void onIdsRead(int request, const QVector<int>& ids, bool complete);
    // Waits for the rest of the ids when fewer than count are known.
    void ensureIds(int count);
    void lowerTotalToIds();
    // Any thread: reads the texts of the ids.
    static void sortIdsByReversedText(const QString& bookId, bool byAnswer, QVector<int>& ids);
    void resortRemainingIds(int order);
    int studyOrder();
    void arrange(QVector<VokKrecord>& items, int from, int order);
    void pageLoaded();
    VokSqlCondition reviewCondition() const;
    void setShownKbase(int kbiid);
    void queueExternalFileCheck();
    // The level change of a pass (result and failures as the algorithm
    // reports them) written into the item's entry.
    static void settleLevel(const VokKrecord& item, VokLearnEntry& entry, int result, int failCount);
    // Hands item i to the journal as a page end now would write it.
    void keepAnswer(int i);

    int m_total = 0;
    int m_prevTotal = 0;
    int m_pageSize = 100;
    int m_finishedCount = 0;
    int m_doneBefore = 0;
    int m_mode = 0;
    int m_wanted = 0;
    VokBook m_book;
    QMap<int, QString> m_levelNames;
    uint m_startTime = 0;
    int m_shownKbiid = 0;
    VokLearnAlgorithm m_algorithm;
    std::vector<int> m_kbaseIds;
    bool m_hasMore = true;
    bool m_pageFinished = false;
    bool m_listReadFailed = false;
    QVector<int> m_ids;
    // All ids of the study are known (the loader's last answer came).
    bool m_idsComplete = false;
    // The loader's request whose answers are this study's.
    int m_idsRequest = 0;
    std::vector<int> m_excludedIds;
    int m_loadPos = 0;
    int m_levelSelector = -100;
    QString m_pageId;
    // The user who learns the page: its results go into that user's file.
    QString m_pageUid;
    int m_pageSerial = 0;
    // Set while the algorithm handles an answer; a page end it reports then
    // waits until it has finished (m_pageEndPending).
    bool m_answering = false;
    bool m_pageEndPending = false;
};
