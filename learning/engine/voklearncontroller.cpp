#include "voklearncontroller.h"

#include <algorithm>
#include <climits>

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QTimer>

#include "apppref.h"
#include "vokbooks.h"
#include "vokclock.h"
#include "vokdatautils.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "voklearninghost.h"
#include "voklearnloader.h"
#include "vokmem.h"
#include "vokmemsave.h"
#include "vokrandom.h"
#include "vokuserprefs.h"
#include "vokusers.h"

namespace {
constexpr int LargePage = 100;
constexpr int SmallPage = 20;
constexpr int MixedNewItems = 10;
constexpr int OrderFromBook = 0;
constexpr int OrderReversedText = 3;
constexpr int OrderRandom = 4;
constexpr int WriterWaitRounds = 199;
// How long a load waits for the loader to answer with ids.
constexpr int IdsWaitMs = 60000;

// The study order of the previous load, for every study of the process: a
// changed order re-sorts the ids not loaded yet.
int g_previousOrder = -1000;

// Texts compared from their last character backwards, ignoring case; a text
// that is the tail of the other comes first.
int compareReversed(const QString& a, const QString& b)
{
    int i = a.size() - 1;
    int j = b.size() - 1;
    for (; i >= 0 && j >= 0; --i, --j) {
        const QChar ca = a.at(i).toUpper();
        const QChar cb = b.at(j).toUpper();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < 0 && j < 0)
        return 0;
    return i < 0 ? -1 : 1;
}

bool reversedLess(const QString& a, int idA, const QString& b, int idB)
{
    const int c = compareReversed(a, b);
    return c != 0 ? c < 0 : idA < idB;
}
} // namespace

VokLearnController::VokLearnController()
{
    connect(&m_algorithm, &VokLearnAlgorithm::passed, this, &VokLearnController::onPassed);
    connect(&m_algorithm, &VokLearnAlgorithm::addItem, this, &VokLearnController::onAddItem);
    connect(&m_algorithm, &VokLearnAlgorithm::removeItem, this, &VokLearnController::removeKrecord);
    connect(&m_algorithm, &VokLearnAlgorithm::finishStudy, this, &VokLearnController::onPageFinishLearn);
    m_pageSize = LargePage;
    m_levelSelector = -100;
    resetStudy();
}

void VokLearnController::resetStudy()
{
    m_current = -1;
    m_total = 0;
    m_prevTotal = 0;
    m_finishedCount = 0;
    m_items.clear();
    m_pool.clear();
    m_shownKbiid = 0;
    m_hasMore = true;
    m_pageFinished = false;
    m_linkedFetchOn = false;
}

void VokLearnController::start(int mode, const QString& bookId, int kbiid, int levelSelector, int wanted,
                               int reviewCount)
{
    resetStudy();
    m_doneBefore = 0;
    m_mode = mode;
    m_wanted = wanted;
    m_bookId = bookId;
    m_kbiid = kbiid;
    m_ids.clear();
    m_idsComplete = false;
    m_idsRequest = 0;
    m_excludedIds.clear();
    m_loadPos = 0;
    m_levelSelector = (levelSelector == -100 && mode == LearnNew) ? -101 : levelSelector;

    if (!bookId.isEmpty()) {
        m_book = VokBooks::instance()->bookById(bookId);
        if (m_kbiid == 0)
            m_kbiid = m_book.kbiid;
    } else {
        m_book = VokBook();
    }
    m_pageSize = (m_kbiid == 0 || VokKbases::instance()->kbaseKind(m_kbiid) == 1) ? SmallPage : LargePage;

    switch (mode) {
    case LearnNew:
        m_total = wanted;
        break;
    case Review:
        m_total = reviewCount;
        break;
    case Mixed:
        m_total = wanted + reviewCount;
        break;
    default:
        m_total = (!bookId.isEmpty() && m_levelSelector == -100) ? m_book.itemCount(false) : wanted;
        break;
    }
    emit itemCountChanged(m_total);

    loadPage();
    setShownKbase(m_kbiid);
    m_startTime = static_cast<uint>(VokClock::instance()->utcNow().toSecsSinceEpoch());
}

void VokLearnController::nextPage()
{
    finishPage();
    const int total = m_total;
    const int finished = m_finishedCount;
    resetStudy();
    m_doneBefore += finished;
    // The next page goes on with the same study: its size counts up from the
    // items done so far, and never falls below the size the study had. The
    // whole study's size (all items of a book) already holds the pages to
    // come; counting it as done before would count those pages twice.
    m_total = total;
    m_prevTotal = m_doneBefore;
    loadPage();
}

void VokLearnController::loadItems()
{
    m_listReadFailed = false;
    switch (m_mode) {
    case Review:
        loadReview(m_items, m_pageSize);
        break;
    case All:
        loadAll();
        break;
    default: {
        const int order = studyOrder();
        if (m_ids.isEmpty())
            loadIds(order);
        if (m_mode == LearnNew) {
            if (!m_bookId.isEmpty())
                loadNew(order, std::min(m_pageSize, m_wanted), m_items);
            else
                loadMore();
        } else {
            loadMixed(order);
        }
        break;
    }
    }
}

void VokLearnController::loadPage()
{
    loadItems();
    pageLoaded();
}

bool VokLearnController::reload()
{
    QVector<VokKrecord> previous;
    previous.swap(m_items);
    loadItems();
    if (m_items.isEmpty()) {
        m_items.swap(previous);
        m_hasMore = false;
        emit allLearned();
        return m_hasMore;
    }
    m_current = -1;
    m_pool.clear();
    pageLoaded();
    return m_hasMore;
}

VokSqlCondition VokLearnController::reviewCondition() const
{
    QStringList parts;
    QVariantList values;
    const QString level = VokMem::levelCondition(m_kbiid, m_levelSelector);
    if (!level.isEmpty())
        parts << level;
    parts << VokMem::dueCondition();
    if (!m_excludedIds.empty()) {
        QVariantList ids;
        for (int id : m_excludedIds)
            ids << id;
        const VokSqlCondition excluded = VokSqlCondition::in(
            m_bookId.isEmpty() ? QStringLiteral("Mem.id") : QStringLiteral("krecords.id"), ids);
        parts << "not (" + excluded.text() + ")";
        values += excluded.values();
    }
    return VokSqlCondition(parts.join(QLatin1String(" and ")), values);
}

void VokLearnController::loadReview(QVector<VokKrecord>& into, int limit)
{
    const VokSqlCondition condition = reviewCondition();
    const int before = into.size();
    int found = 0;
    if (!m_bookId.isEmpty() && QThread::currentThread() == thread()) {
        // A due page of a large book may read cold pages of its files: the
        // loader reads it while this thread serves its events.
        VokLearnLoader* loader = VokLearnLoader::instance();
        // Connected before the request: the loader may answer at once.
        int request = -1;
        bool answered = false;
        bool failed = false;
        const QMetaObject::Connection connection =
            connect(loader, &VokLearnLoader::duePageRead, this,
                    [&](int number, const QVector<VokKrecord>& items, bool failedRead) {
                        if (number != request)
                            return;
                        into += items;
                        failed = failedRead;
                        answered = true;
                    });
        request = loader->requestDuePage(m_bookId, m_kbiid, condition, limit);
        VokLearnLoader::waitFor([&answered] { return answered; }, IdsWaitMs);
        disconnect(connection);
        m_listReadFailed = m_listReadFailed || failed || !answered;
    } else if (!m_bookId.isEmpty() || m_kbiid != 0) {
        bool failed = false;
        VokKrecords::instance()->getKrecordsOfReview(m_bookId, m_kbiid, into, found, condition, 0, limit, &failed);
        m_listReadFailed = m_listReadFailed || failed;
    } else {
        for (int kbase : m_kbaseIds) {
            const int missing = limit - (into.size() - before);
            if (missing <= 0)
                break;
            bool failed = false;
            VokKrecords::instance()->getKrecordsOfReview(QString(), kbase, into, found, condition, 0, missing, &failed);
            m_listReadFailed = m_listReadFailed || failed;
        }
    }
    if (into.size() - before < limit)
        m_hasMore = false;
}

void VokLearnController::loadAll()
{
    if (m_levelSelector != -100) {
        loadMore();
        return;
    }
    int loaded = 0;
    if (m_bookId.isEmpty()) {
        int found = 0;
        loaded = VokKrecords::instance()->getKrecordsOfReview(
            QString(), m_kbiid, m_items, found, VokSqlCondition(QStringLiteral("Mem.kbiid=?"), {m_kbiid}), m_loadPos,
            m_pageSize);
    } else {
        loaded = VokKrecords::instance()->getKrecords(m_bookId, m_items, m_loadPos, m_pageSize, true, true);
    }
    if (loaded < m_pageSize || m_loadPos + loaded >= m_wanted)
        m_hasMore = false;
    m_loadPos += loaded;
}

int VokLearnController::studyOrder()
{
    // New items follow the learn settings' order of new items (kept in
    // skin_id: -1 auto, 0 the book's, 1 and 2 by text, 3 by text read
    // backwards, 4 shuffled), whose codes are the ones the loads take. The
    // review order is the due list's own and has other codes.
    int order = VokUserPrefs::instance()->currentUserPref().skin_id;
    if (!m_bookId.isEmpty() && m_bookId == VokUsers::instance()->currentNotebookId())
        return order == 0 ? 0 : OrderRandom;
    if (!m_bookId.isEmpty() && (m_kbiid == 29 || VokKbases::instance()->kbaseKind(m_kbiid) == 2))
        return OrderFromBook;
    if (order == -1)
        order = VokKbases::instance()->kbase(m_kbiid).def_study_order;
    return order;
}

void VokLearnController::loadIds(int order)
{
    if (m_bookId.isEmpty()) {
        QString text = QStringLiteral("kbiid = ?");
        const QString level = VokMem::levelCondition(m_kbiid, m_levelSelector);
        if (!level.isEmpty())
            text += " and " + level;
        text += QLatin1String(" order by ts desc");
        m_ids = VokMem::instance()->memIds(VokSqlCondition(text, {m_kbiid}));
        m_idsComplete = true;
        lowerTotalToIds();
        return;
    }
    readBookIds(order, m_mode == Mixed ? -101 : m_levelSelector);
}

void VokLearnController::readBookIds(int order, int selector)
{
    // A large book's ids take a while to read: the loader reads them on its
    // thread, the first page first, while this thread serves its events.
    m_ids.clear();
    m_idsComplete = false;
    if (QThread::currentThread() != thread()) {
        // A reload on a worker reads there: the loader answers on the
        // controller's own thread.
        VokKrecords::instance()->reviewCount(m_bookId, m_kbiid, m_ids, order, selector, false, false);
        if (order == OrderReversedText)
            sortIdsByReversedText(m_bookId, VokKbases::instance()->kbaseKind(m_kbiid) == 1, m_ids);
        m_idsComplete = true;
        lowerTotalToIds();
        return;
    }
    std::function<void(QVector<int>&)> arrange;
    if (order == OrderReversedText) {
        const QString book = m_bookId;
        const bool byAnswer = VokKbases::instance()->kbaseKind(m_kbiid) == 1;
        arrange = [book, byAnswer](QVector<int>& ids) { sortIdsByReversedText(book, byAnswer, ids); };
    }
    // The loader may have been made anew since the last study.
    VokLearnLoader* loader = VokLearnLoader::instance();
    connect(loader, &VokLearnLoader::idsRead, this, &VokLearnController::onIdsRead, Qt::UniqueConnection);
    m_idsRequest = loader->requestIds(m_bookId, m_kbiid, order, selector, m_pageSize, arrange);
    VokLearnLoader::waitFor([this] { return m_idsComplete || !m_ids.isEmpty(); }, IdsWaitMs);
}

void VokLearnController::onIdsRead(int request, const QVector<int>& ids, bool complete)
{
    if (request != m_idsRequest || m_idsComplete)
        return;
    if (m_ids.isEmpty() || (ids.size() >= m_ids.size() && std::equal(m_ids.cbegin(), m_ids.cend(), ids.cbegin()))) {
        // The whole list comes with the ids taken at its head, in the same
        // order: it is taken as it is, not merged id by id (a million ids
        // would hold the page up).
        m_ids = ids;
    } else {
        // Ids already taken keep their places; the rest follow.
        const QSet<int> known(m_ids.begin(), m_ids.end());
        for (int id : ids) {
            if (!known.contains(id))
                m_ids << id;
        }
    }
    m_idsComplete = complete;
    if (complete)
        lowerTotalToIds();
}

void VokLearnController::ensureIds(int count)
{
    if (!m_idsComplete && m_ids.size() < count)
        VokLearnLoader::waitFor([this] { return m_idsComplete; }, IdsWaitMs);
}

void VokLearnController::lowerTotalToIds()
{
    if (m_ids.size() < m_total && m_mode != Mixed) {
        m_total = m_ids.size();
        emit itemCountChanged(m_total);
    }
}

void VokLearnController::sortIdsByReversedText(const QString& bookId, bool byAnswer, QVector<int>& ids)
{
    QVector<QPair<int, QString>> pairs;
    VokKrecords::instance()->getKrecordsBySql(bookId, ids, pairs, byAnswer);
    std::stable_sort(pairs.begin(), pairs.end(), [](const QPair<int, QString>& a, const QPair<int, QString>& b) {
        return reversedLess(a.second, a.first, b.second, b.first);
    });
    QVector<int> sorted;
    sorted.reserve(ids.size());
    QSet<int> placed;
    for (const auto& pair : qAsConst(pairs)) {
        sorted << pair.first;
        placed.insert(pair.first);
    }
    // Ids without text stay, at the end, in their order.
    for (int id : qAsConst(ids)) {
        if (!placed.contains(id))
            sorted << id;
    }
    ids = sorted;
}

void VokLearnController::resortRemainingIds(int order)
{
    // The ids not loaded yet take the new order; the loaded ones keep theirs.
    ensureIds(INT_MAX);
    const QVector<int> remaining = m_ids.mid(m_loadPos);
    QVector<int> ordered;
    VokKrecords::instance()->reviewCount(m_bookId, m_kbiid, ordered, order, m_mode == Mixed ? -101 : m_levelSelector,
                                         false, false);
    QVector<int> resorted;
    for (int id : qAsConst(ordered)) {
        if (remaining.contains(id))
            resorted << id;
    }
    for (int id : remaining) {
        if (!resorted.contains(id))
            resorted << id;
    }
    if (order == OrderRandom)
        VokRandom::shuffle(resorted);
    m_ids = m_ids.mid(0, m_loadPos) + resorted;
}

int VokLearnController::loadNewByIds(int order, int n, QVector<VokKrecord>& into)
{
    if (m_loadPos != 0 && order != g_previousOrder)
        resortRemainingIds(order);
    const int before = into.size();
    int loaded = 0;
    ensureIds(m_loadPos + n);
    if (!m_bookId.isEmpty()) {
        loaded = VokKrecords::instance()->idInClause(m_bookId, m_ids, m_kbiid, into, m_loadPos, n, order);
    } else if (n > 0 && m_loadPos < m_ids.size()) {
        QVariantList ids;
        for (int i = m_loadPos; i < std::min(m_ids.size(), m_loadPos + n); ++i)
            ids << m_ids.at(i);
        int found = 0;
        loaded = VokKrecords::instance()->getKrecordsOfReview(QString(), m_kbiid, into, found,
                                                              VokSqlCondition::in(QStringLiteral("Mem.id"), ids), 0, n);
    }
    arrange(into, before, order);
    g_previousOrder = order;
    return loaded;
}

void VokLearnController::loadNew(int order, int n, QVector<VokKrecord>& into)
{
    const int loaded = loadNewByIds(order, n, into);
    if (loaded < n || m_loadPos + loaded >= m_wanted)
        m_hasMore = false;
    m_loadPos += n;
}

void VokLearnController::loadMixed(int order)
{
    int newItems = 0;
    if (m_finishedCount == 0) {
        const int n = std::min({MixedNewItems, m_pageSize, m_wanted});
        newItems = loadNewByIds(order, n, m_items);
        m_loadPos += n;
        if (newItems >= m_pageSize)
            return;
    }
    QVector<VokKrecord> review;
    loadReview(review, m_pageSize - newItems);
    if (VokKbases::instance()->kbaseKind(m_kbiid) == 2) {
        for (const VokKrecord& item : qAsConst(review)) {
            auto at = std::find_if(m_items.begin(), m_items.end(),
                                   [&](const VokKrecord& pageItem) { return pageItem.ord >= item.ord; });
            m_items.insert(at, item);
        }
        return;
    }
    // New and review items alternate; review items left over follow.
    QVector<VokKrecord> merged;
    merged.reserve(m_items.size() + review.size());
    for (int i = 0; i < std::max(m_items.size(), review.size()); ++i) {
        if (i < m_items.size())
            merged << m_items.at(i);
        if (i < review.size())
            merged << review.at(i);
    }
    m_items = merged;
}

void VokLearnController::loadMore()
{
    if (m_ids.isEmpty())
        loadIds(0);
    ensureIds(m_loadPos + m_pageSize);
    const int n = std::min(m_pageSize, m_ids.size() - m_loadPos);
    if (n < 1)
        return;
    if (m_bookId.isEmpty()) {
        QVariantList ids;
        for (int i = m_loadPos; i < m_loadPos + n; ++i)
            ids << m_ids.at(i);
        int found = 0;
        VokKrecords::instance()->getKrecordsOfReview(QString(), m_kbiid, m_items, found,
                                                     VokSqlCondition::in(QStringLiteral("Mem.id"), ids), 0, n);
    } else {
        VokKrecords::instance()->idInClause(m_bookId, m_ids, m_kbiid, m_items, m_loadPos, n, 0);
    }
    m_loadPos += n;
}

void VokLearnController::arrange(QVector<VokKrecord>& items, int from, int order)
{
    if (order == OrderRandom) {
        VokRandom::shuffle(items, from);
    } else if (order == OrderReversedText) {
        std::stable_sort(items.begin() + from, items.end(), [](const VokKrecord& a, const VokKrecord& b) {
            const bool byAnswerA = VokKbases::instance()->kbaseKind(a.kbiid) != 0;
            const bool byAnswerB = VokKbases::instance()->kbaseKind(b.kbiid) != 0;
            return reversedLess(byAnswerA ? a.answer : a.question, a.id, byAnswerB ? b.answer : b.question, b.id);
        });
    }
}

void VokLearnController::pageLoaded()
{
    if (m_items.isEmpty())
        return;
    // Each page keeps the answers that become final in a journal of its own,
    // in the file of the user who learns it.
    m_pageId = vokutils::newObjectId();
    m_pageUid = AppPref::instance()->currentUserId();
    ++m_pageSerial;
    emit dataReset();
    m_algorithm.setCount(m_items.size());
    m_algorithm.reset();
    m_pageFinished = false;
    const int atLeast = m_items.size() + m_finishedCount + m_prevTotal;
    if (atLeast > m_total) {
        m_total = atLeast;
        emit itemCountChanged(m_total);
    }
}

bool VokLearnController::next()
{
    m_current = m_algorithm.nextItem();
    if (m_current < 0)
        return false;
    loadLinked(m_current);
    setShownKbase(m_items.at(m_current).kbiid);
    queueExternalFileCheck();
    return true;
}

bool VokLearnController::setCurrentIndex(int i)
{
    if (i < 0 || i >= m_items.size())
        return false;
    m_current = i;
    loadLinked(i);
    m_algorithm.setCurrent(i);
    setShownKbase(m_items.at(i).kbiid);
    queueExternalFileCheck();
    return true;
}

void VokLearnController::setIndex(int i)
{
    if (i < 0 || i >= m_items.size())
        return;
    m_current = i;
    m_algorithm.setCurrent(i);
}

void VokLearnController::answer(int result, uint seconds)
{
    const bool valid = m_current >= 0 && m_current < m_items.size();
    if (seconds != 0 && valid)
        m_algorithm.entry(m_current).seconds += static_cast<int>(seconds);
    // The removed item is taken before the answer, which may end the page:
    // the next page is then loaded without it.
    if (result == VokLearnAlgorithm::Removed && valid) {
        const VokKrecord& item = m_items.at(m_current);
        const int id = m_bookId.isEmpty() ? item.mem.id : (item.linkerId != 0 ? item.linkerId : item.id);
        if (std::find(m_excludedIds.begin(), m_excludedIds.end(), id) == m_excludedIds.end())
            m_excludedIds.push_back(id);
    }
    // The algorithm finishes its own steps on this page before the page
    // changes: a page end it reports meanwhile is carried out afterwards.
    m_answering = true;
    const int answered = m_current;
    m_algorithm.answer(result);
    m_answering = false;
    // Every answer reaches the user's file at once, as the item would be
    // written if the page ended now: a failed item with the level it is
    // given up at, a skipped one as it stands. A page end reported by this
    // answer is carried out after, so the index still names this page.
    if (valid)
        keepAnswer(answered);
    if (m_pageEndPending) {
        m_pageEndPending = false;
        onPageFinishLearn();
    }
}

void VokLearnController::setLastOfBatch(bool last)
{
    m_algorithm.setHoldFinish(!last);
}

void VokLearnController::setMarkedLevel(int rank)
{
    if (m_current < 0 || m_current >= m_items.size())
        return;
    m_algorithm.entry(m_current).newLevel = VokKbases::instance()->rankMinLevel(m_items.at(m_current).kbiid, rank);
}

int VokLearnController::level()
{
    if (m_current < 0 || m_current >= m_items.size())
        return 0;
    const VokLearnEntry& entry = m_algorithm.entry(m_current);
    if (entry.newLevel > -2)
        return entry.newLevel;
    const VokKrecord& item = m_items.at(m_current);
    if (item.mem.id <= 0)
        return -101;
    return item.mem.level;
}

uint VokLearnController::lastLearnTime()
{
    if (m_current < 0 || m_current >= m_items.size())
        return 0;
    const uint answered = m_algorithm.entry(m_current).answeredAt;
    return answered != 0 ? answered : m_items.at(m_current).mem.ts;
}

bool VokLearnController::answeredInPage()
{
    if (m_current < 0 || m_current >= m_items.size())
        return false;
    return m_algorithm.entry(m_current).answeredAt > 0;
}

int VokLearnController::learnedCount() const
{
    // Once the page is finished its entries are in finishedCount; counting
    // its passed items as well would count them twice.
    const int onPage = m_pageFinished
        ? 0
        : static_cast<int>(m_algorithm.passedItems().size() + m_algorithm.removedItems().size());
    return onPage + m_doneBefore + m_finishedCount;
}

int VokLearnController::remainingCount() const
{
    return std::max(0, m_total - learnedCount());
}

void VokLearnController::finishPage()
{
    m_algorithm.giveUp();
    if (m_pageFinished)
        return;
    m_pageFinished = true;
    m_finishedCount += static_cast<int>(m_algorithm.entries().size());
    if (!m_dirty)
        return;
    const QVector<VokLearnEntry> entries =
        QVector<VokLearnEntry>(m_algorithm.entries().begin(), m_algorithm.entries().end());
    VokMemSave::saveItems(m_items, entries, m_pageId, m_pageUid);
    // The next page is selected from the mems this page writes, so wait for
    // the writer a bounded time, with the event loop running.
    VokMemSave* writer = VokMemSave::instance();
    for (int round = 0; round < WriterWaitRounds && writer->isBusy(); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        writer->waitUntilNotBusy(10);
    }
    // The save dropped the book's kept counts: they are read again in the
    // background, so that the study options opened next find them.
    if (!m_bookId.isEmpty() && !writer->isBusy())
        VokLearnLoader::instance()->requestLearnCounts(m_bookId, m_kbiid);
}

void VokLearnController::onPassed(uint index, int result, int failCount)
{
    const int i = static_cast<int>(index);
    if (i < 0 || i >= m_items.size())
        return;
    settleLevel(m_items.at(i), m_algorithm.entry(i), result, failCount);
    m_dirty = true;
    emit passed(index, result);
}

void VokLearnController::settleLevel(const VokKrecord& item, VokLearnEntry& entry, int result, int failCount)
{
    int level = item.mem.level;
    entry.oldLevel = level;
    if (result == VokLearnAlgorithm::Mastered) {
        entry.due = -1;
    } else {
        VokKbases* kbases = VokKbases::instance();
        if (result == VokLearnAlgorithm::Forgotten || failCount > 0) {
            level = std::max(1, level - kbases->downgradeStep(item.kbiid, level));
        } else if (result == VokLearnAlgorithm::Known && level < VokMemRecord::TopLevel) {
            level = std::min(VokMemRecord::TopLevel, level + kbases->upgradeStep(item.kbiid, level));
        }
        entry.newLevel = level;
        if (entry.due == -1)
            entry.due = 0;
    }
    entry.kbiid = item.kbiid;
}

VokLearnEntry VokLearnController::entryIfFinishedNow(int i) const
{
    VokLearnEntry entry = m_algorithm.entry(i);
    // A page end gives up the failed items that have not passed again.
    const std::vector<int>& active = m_algorithm.activeItems();
    if (entry.stage != -1 && std::find(active.begin(), active.end(), i) != active.end()) {
        entry.stage = -1;
        settleLevel(m_items.at(i), entry, VokLearnAlgorithm::Forgotten, entry.failCount);
    }
    return entry;
}

void VokLearnController::keepAnswer(int i)
{
    VokMemSave::instance()->keepAnswer(m_pageId, m_pageUid, i, m_items.at(i), entryIfFinishedNow(i));
}

void VokLearnController::queueExternalFileCheck()
{
    QTimer::singleShot(0, this, &VokLearnController::checkExternalFile);
}

void VokLearnController::checkExternalFile()
{
    if (m_current < 0)
        return;
    // The media layer is not linked here: the program fetches.
    VokLearningHost& media = VokLearningHost::get();
    const bool autoread =
        AppPref::instance()->value(QStringLiteral("%1/autoread").arg(AppPref::instance()->currentUserId()), true).toBool();
    for (int i = m_current; i < std::min(m_current + 3, m_items.size()); ++i) {
        const VokKrecord& item = m_items.at(i);
        if (item.qtype == 1)
            media.downloadImages(item);
        else if (autoread && !media.canPlay(item))
            media.downloadAudio(item, false);
    }
}

void VokLearnController::onPageFinishLearn()
{
    if (m_answering) {
        m_pageEndPending = true;
        return;
    }
    // The finished page goes to the writer before anything asks the user
    // how to go on.
    finishPage();
    if (!m_hasMore) {
        emit allLearned();
        return;
    }
    reload();
}

void VokLearnController::onLearnTimeAdded(uint seconds)
{
    if (seconds != 0 && m_current >= 0 && m_current < m_items.size())
        m_algorithm.entry(m_current).seconds += static_cast<int>(seconds);
}

void VokLearnController::onAddItem(int first, int count)
{
    if (m_linkedFetchOn) {
        for (int i = first; i < first + count && m_linkedFetchOn; ++i)
            loadLinked(i);
    }
    emit showKrecord(first, count);
}

void VokLearnController::setShownKbase(int kbiid)
{
    if (kbiid == m_shownKbiid)
        return;
    m_levelNames = VokKbases::instance()->levelNames(kbiid);
    m_shownKbiid = kbiid;
    emit kbaseChanged(kbiid);
}
