/*
 * Runs one reusable dialog that offers ways to study or play a set of items. setup() stores the
 * request, lets modeList() pick the options, has one of the count methods fill in numbers and
 * texts, and then either shows the dialog or acts at once on the single option with items. Counts
 * of a large book may arrive later through onLearnCountsRead(). A choice goes through
 * onButtonClicked(), which closes the dialog and emits learn() or play(); any other closing emits
 * cancelLearn().
 */
#include "studyoptionsheet.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "tovmessagebox.h"
#include "tovwidgethelper.h"
#include "vokbook.h"
#include "vokbooks.h"
#include "vokkrecords.h"
#include "voklearnloader.h"
#include "vokmem.h"

namespace {
// Upper limit of new items in one study, used both for the number shown on the mixed option and
// for the number emitted with learn().
constexpr int NewItemsPerStudy = 10;
// How long the dialog waits for counts read in the background before it
// shows without them.
constexpr int DefaultCountsWaitMs = 60;
int g_countsWaitMs = DefaultCountsWaitMs;
// Books of more items than this are counted by the learn loader: counting
// them here would hold the event loop up.
constexpr int DefaultLargeBookItems = 5000;
int g_largeBookItems = DefaultLargeBookItems;
// The order of this list is the order of the buttons from top to bottom. A code missing here gets
// no button, and the loops that dereference button(code) depend on each one existing.
const int Codes[] = {StudyOptionSheet::LearnNew, StudyOptionSheet::Review, StudyOptionSheet::LearnAndReview,
                     StudyOptionSheet::All, StudyOptionSheet::PlayLearned};

bool isRankSelector(int selector)
{
    return selector >= 1 && selector <= 4;
}

} // namespace

StudyOptionSheet::StudyOptionSheet()
{
    setObjectName(QStringLiteral("StudyOptionSheet"));
    buildUi();
}

// The buttons are made once for the life of the dialog; setup() only changes their texts,
// visibility and enabled state.
void StudyOptionSheet::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 16);
    outer->setSpacing(12);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("studyOptionFrame"));
    auto* column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_buttons = new QButtonGroup(this);
    for (int code : Codes) {
        auto* option = new QPushButton(m_frame);
        option->setObjectName(QStringLiteral("studyOption%1").arg(code));
        option->setFocusPolicy(Qt::NoFocus);
        option->setMinimumWidth(320);
        column->addWidget(option);
        // The code doubles as the group id, so idClicked() hands onButtonClicked() the code
        // directly.
        m_buttons->addButton(option, code);
    }
    outer->addWidget(m_frame);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("dialog_no"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(m_cancel);
    outer->addLayout(bottom);

    connect(m_buttons, &QButtonGroup::idClicked, this,
            &StudyOptionSheet::onButtonClicked);
    // Cancel merely closes; closeEvent() then reports the cancellation.
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
}

// Decides from its arguments alone. In this dialog only membership counts, since the buttons keep
// their fixed order. Selector 2 shows how the book matters: without a book it gives All and
// Review, with a book to learn it falls to the default and gives All only.
QList<int> StudyOptionSheet::modeList(bool noBook, bool play, int levelSelector)
{
    if (noBook) {
        if (play)
            return {All};
        QList<int> codes{All};
        if (levelSelector == -102 || levelSelector == -2 || isRankSelector(levelSelector))
            codes << Review;
        return codes;
    }
    if (play) {
        QList<int> codes{All};
        if (levelSelector == -100)
            codes << PlayLearned << LearnNew;
        return codes;
    }
    switch (levelSelector) {
    case -101:
    case 0:
        return {LearnNew};
    case -100:
        return {All, Review, LearnNew, LearnAndReview};
    case -2:
    case 1:
    case 3:
    case 4:
        return {All, Review};
    default:
        return {All};
    }
}

// Gives null for a code without a button, which setCodeText() checks for.
QAbstractButton* StudyOptionSheet::button(int code) const
{
    return m_buttons->button(code);
}

void StudyOptionSheet::setCodeText(int code, const QString& text)
{
    if (QAbstractButton* option = button(code))
        option->setText(text);
}

// The order matters: the stored request and m_offered must be set before counting, because the
// count methods read them, and m_enabled must be empty, because they append to it.
void StudyOptionSheet::setup(const QString& bookId, int kbiid, int levelSelector, int count, bool play)
{
    m_bookId = bookId;
    m_kbiid = kbiid;
    m_levelSelector = levelSelector;
    m_count = count;
    m_playMode = play;
    // The dialog still holds the numbers of its previous use. countBookPlay() adds to
    // m_reviewCount, so it has to start from zero, and clearing the pending flag makes an answer
    // to an earlier request be ignored.
    m_newCount = 0;
    m_reviewCount = 0;
    m_countsPending = false;
    // An earlier setup that was left waiting for counts may have disabled some options.
    for (int code : Codes)
        button(code)->setEnabled(true);
    m_offered = modeList(bookId.isEmpty(), play, levelSelector);
    m_enabled.clear();

    if (bookId.isEmpty())
        countNoBook();
    else if (play)
        countBookPlay();
    else if (!readLearnCounts())
        m_countsPending = true;
    else
        countBookLearn();
    // A caller may pass a count below 1 for a book and gets the book's own item count instead.
    // Without a book the count stays as passed.
    if (!bookId.isEmpty() && m_count < 1)
        m_count = VokBooks::instance()->bookById(bookId).itemCount(false);

    helper()->setWindowTitle(play ? tr("Please choose the option of play") : tr("Please choose the option of learn"));
    if (play)
        setCodeText(All, tr("play all items(%1)").arg(m_count));
    else if (levelSelector == -100)
        setCodeText(All, tr("learn all items(%1)").arg(m_count));
    else
        setCodeText(All, tr("review all items(%1) of rank").arg(m_count));
    // Only an offered option counts, or a study of new items alone would
    // never be chosen at once.
    if (m_count != 0 && m_offered.contains(All))
        m_enabled << All;

    // Pending is tested first because m_enabled can then hold All alone simply because the others
    // are not counted yet; it must not be chosen at once for that.
    if (m_countsPending) {
        showPendingCounts();
    } else if (m_enabled.size() == 1) {
        // Example: a book with selector 0 offers only LearnNew; with 25 new items it is chosen
        // here and learn() goes out asking for 10.
        onButtonClicked(m_enabled.first());
        return;
    }
    // An offered option without items stays visible and answers a click with a message. The size
    // is adjusted after this, as the number of visible buttons changes.
    for (int code : Codes)
        button(code)->setVisible(m_offered.contains(code));
    adjustSizeLater();
    showDialog();
}

void StudyOptionSheet::setCountsWait(int ms)
{
    g_countsWaitMs = ms < 0 ? DefaultCountsWaitMs : ms;
}

void StudyOptionSheet::setLargeBookItems(int items)
{
    // Zero is a valid limit: any book with items and no kept counts then goes to the loader.
    g_largeBookItems = items < 0 ? DefaultLargeBookItems : items;
}

// True means that countBookLearn() may run now, either because m_learnCounts is filled or because
// these counts are not needed for the request.
bool StudyOptionSheet::readLearnCounts()
{
    // Only the counts of every level are kept; the others are read here.
    const bool shown = m_offered.contains(Review) || m_offered.contains(LearnNew) || m_offered.contains(LearnAndReview);
    if (!shown || m_levelSelector != -100)
        return true;
    VokKrecords* krecords = VokKrecords::instance();
    if (krecords->keptLearnCount(m_bookId, m_kbiid, m_learnCounts))
        return true;
    // A small book is counted at once.
    if (VokBooks::instance()->bookById(m_bookId).itemCount(false) <= g_largeBookItems) {
        // The limit is inclusive: with the default, a book of 5000 items is counted here and one
        // of 5001 goes to the loader.
        m_learnCounts = krecords->krecordsLearnCount(m_bookId, m_kbiid, m_levelSelector);
        return true;
    }
    // Counting a large book takes a while: the loader counts it, and the
    // dialog waits a moment for the answer before it shows the counts
    // still to come.
    VokLearnLoader* loader = VokLearnLoader::instance();
    // Connecting before the request keeps the answer from being missed, and the unique connection
    // keeps repeated setups from handling one answer several times.
    connect(loader, &VokLearnLoader::learnCountsRead, this, &StudyOptionSheet::onLearnCountsRead, Qt::UniqueConnection);
    loader->requestLearnCounts(m_bookId, m_kbiid);
    // Success is judged by the kept counts, not by the signal. During this wait m_countsPending is
    // still false, so onLearnCountsRead() would ignore a signal that came now.
    return VokLearnLoader::waitFor([&] { return krecords->keptLearnCount(m_bookId, m_kbiid, m_learnCounts); },
                                   g_countsWaitMs);
}

void StudyOptionSheet::showPendingCounts()
{
    // The options that show a count wait for it; the others can be chosen.
    const QString pending = QStringLiteral("\u2026");
    setCodeText(Review,
                (m_levelSelector == -100 ? tr("review the items (%1)") : tr("review the items to be reviewed(%1)"))
                    .arg(pending));
    setCodeText(LearnAndReview, tr("learn new and review(%1)").arg(pending));
    setCodeText(LearnNew, tr("learn new items(%1)").arg(pending));
    // While the counts are zero, hasItems() would refuse these options with a "no item" message,
    // so they are disabled until the numbers are in.
    for (int code : {Review, LearnAndReview, LearnNew})
        button(code)->setEnabled(false);
}

// Accepts only an answer for the book and kbiid now waited for. The flag is cleared on the first
// match, so a repeated answer changes nothing.
void StudyOptionSheet::onLearnCountsRead(const QString& uid, const QString& bookId, int kbiid, int newCount,
                                         int dueCount)
{
    Q_UNUSED(uid)
    if (!m_countsPending || bookId != m_bookId || kbiid != m_kbiid)
        return;
    m_countsPending = false;
    m_learnCounts = {newCount, dueCount};
    for (int code : {Review, LearnAndReview, LearnNew})
        button(code)->setEnabled(true);
    // All is taken out and appended again after the counted codes, which gives the same order as
    // in setup() and avoids a duplicate.
    m_enabled.removeAll(All);
    countBookLearn();
    if (m_count != 0 && m_offered.contains(All))
        m_enabled << All;
    // Closing the dialog does not clear the pending flag, so the answer may come after the user
    // has cancelled; the visibility test keeps a study from starting then.
    if (m_enabled.size() == 1 && isVisible())
        onButtonClicked(m_enabled.first());
}

// Only Review needs a count here, as All uses the number the caller passed.
void StudyOptionSheet::countNoBook()
{
    if (!m_offered.contains(Review))
        return;
    m_reviewCount = VokMem::instance()->dueCount(m_kbiid, m_levelSelector);
    setCodeText(Review, tr("review the items to be reviewed(%1)").arg(m_reviewCount));
    if (m_reviewCount != 0)
        m_enabled << Review;
}

// In play mode m_reviewCount holds the learned items. With 100 items and level rows {-1: 5, 0: 10,
// 2: 20}, 35 have a row, 30 are learned and 65 are unlearned; the 5 below level 0 belong to
// neither.
void StudyOptionSheet::countBookPlay()
{
    QMap<int, int> levels;
    int difficult = 0;
    VokMem::instance()->bookLevelCount(levels, m_bookId, difficult);
    int withRow = 0;
    for (auto it = levels.constBegin(); it != levels.constEnd(); ++it) {
        withRow += it.value();
        if (it.key() >= 0)
            m_reviewCount += it.value();
    }
    // The store counts mem rows only; the items without one are the rest of
    // the book.
    const int items = VokBooks::instance()->bookById(m_bookId).itemCount(false);
    // The lower bound covers a store that has more rows than the book has items.
    m_newCount = std::max(0, items - withRow);
    setCodeText(LearnNew, tr("play unlearned items(%1)").arg(m_newCount));
    if (m_offered.contains(LearnNew) && m_newCount != 0)
        m_enabled << LearnNew;
    setCodeText(PlayLearned, tr("play learned items(%1)").arg(m_reviewCount));
    if (m_offered.contains(PlayLearned) && m_reviewCount != 0)
        m_enabled << PlayLearned;
}

void StudyOptionSheet::countBookLearn()
{
    // The counts are read whenever an option shows one of them, so that a
    // study offering only new items still counts them.
    if (m_offered.contains(Review) || m_offered.contains(LearnNew) || m_offered.contains(LearnAndReview)) {
        // Under selector -100 the pair must already be in m_learnCounts, from readLearnCounts() or
        // from the loader's answer; for other selectors it is read on the spot.
        const QPair<int, int> counts =
            m_levelSelector == -100 ? m_learnCounts
                                    : VokKrecords::instance()->krecordsLearnCount(m_bookId, m_kbiid, m_levelSelector);
        m_newCount = counts.first;
        m_reviewCount = counts.second;
    }
    if (m_offered.contains(Review)) {
        const QString text = m_levelSelector == -100 ? tr("review the items (%1)")
                                                     : tr("review the items to be reviewed(%1)");
        setCodeText(Review, text.arg(m_reviewCount));
        if (m_reviewCount != 0)
            m_enabled << Review;
    }
    if (m_offered.contains(LearnAndReview)) {
        // What this way asks: the new items of one study and every review.
        setCodeText(LearnAndReview, tr("learn new and review(%1)").arg(mixedCount()));
        if (m_newCount != 0 || m_reviewCount != 0)
            m_enabled << LearnAndReview;
    }
    if (m_offered.contains(LearnNew)) {
        setCodeText(LearnNew, tr("learn new items(%1)").arg(m_newCount));
        if (m_newCount != 0)
            m_enabled << LearnNew;
    }
}

int StudyOptionSheet::mixedCount() const
{
    // With 25 new and 7 due items this gives 10 + 7 = 17; with 4 new ones, 11.
    return std::min(m_newCount, NewItemsPerStudy) + m_reviewCount;
}

// A book with a count of zero has nothing for any code, while without a book that count is not
// tested. Review and PlayLearned share m_reviewCount; All and LearnAndReview have no test of their
// own.
bool StudyOptionSheet::hasItems(int code) const
{
    return (m_bookId.isEmpty() || m_count != 0) && ((code != Review && code != PlayLearned) || m_reviewCount != 0)
           && (code != LearnNew || m_newCount != 0);
}

void StudyOptionSheet::onButtonClicked(int code)
{
    // Set while the "no item" message is open, so that further choices are ignored until
    // onMsgClicked() clears it.
    if (property("skipAction").toBool())
        return;
    if (!hasItems(code)) {
        setProperty("skipAction", true);
        TovMessageBox* box = TovMessageBox::information(m_playMode ? tr("no item for play.") : tr("no item for learn."));
        connect(box, &TovMessageBox::clicked, this, &StudyOptionSheet::onMsgClicked);
        return;
    }
    // Must be set before close(), because closeEvent() runs inside that call and would otherwise
    // emit cancelLearn(). It is reset after the signal so that the next real cancellation is
    // reported.
    setProperty("learn", true);
    close();
    emitLearnOrPlay(code);
    setProperty("learn", false);
}

void StudyOptionSheet::emitLearnOrPlay(int code)
{
    if (m_playMode) {
        // Playing only new or only learned items is passed on by replacing the selector; All keeps
        // the one from setup().
        int selector = m_levelSelector;
        if (code == LearnNew)
            selector = -101;
        else if (code == PlayLearned)
            selector = -102;
        emit play(code, m_bookId, m_kbiid, selector, m_count);
        return;
    }
    // For a book the wanted number is the new items up to the limit, whatever the code: 25 gives
    // 10, 4 gives 4.
    const int n = m_bookId.isEmpty() ? m_count : std::min(m_newCount, NewItemsPerStudy);
    emit learn(code, m_bookId, m_kbiid, m_levelSelector, n, m_reviewCount);
}

void StudyOptionSheet::onMsgClicked(int /*button*/)
{
    setProperty("skipAction", false);
    if (auto* box = qobject_cast<TovMessageBox*>(sender())) {
        box->close();
        // The box is the sender of the signal being handled, so it is deleted later, once control
        // is back in the event loop.
        box->deleteLater();
    }
}

// Leaves the dialog's state alone. The number goes out as the review count for Review and as the
// wanted count for other codes, and it is not limited here.
void StudyOptionSheet::emitChoice(int code, int n, const QString& bookId, int kbiid)
{
    if (code == Review)
        emit learn(Review, bookId, kbiid, -100, 0, n);
    else
        emit learn(code, bookId, kbiid, -101, n, 0);
}

void StudyOptionSheet::closeEvent(QCloseEvent* event)
{
    TovDialog::closeEvent(event);
    // Reached by Cancel and by the window's own close alike; only a close made by
    // onButtonClicked() finds the property set.
    if (!property("learn").toBool())
        emit cancelLearn();
}
