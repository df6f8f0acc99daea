/*
 * Runs an exam over items drawn from a book: it keeps the position, the answers and the results,
 * and computes the score. The results, user answers and right options are parallel lists indexed
 * by the current position, so start() sizes them all from the items drawn. Counts are recomputed
 * from the results whenever they are asked for, and score() and saveHistory() build on them.
 */
#include "vokexamcontroller.h"

#include <algorithm>

#include "vokbooks.h"
#include "vokexams.h"
#include "vokkrecords.h"
#include "voklog.h"
#include "vokrandom.h"

namespace {
// Positions a choice question offers its right answer at.
constexpr int ChoicePositions = 4;
} // namespace

// The range and question type are left as they were; start() overwrites both right after calling
// this.
void VokExamController::reset()
{
    m_kbiid = 0;
    m_current = 0;
    m_score = 0;
    m_rightCount = 0;
    m_wrongCount = 0;
    m_pointsPerItem = 0;
    m_bookId.clear();
    m_results.clear();
    m_rightOptions.clear();
    m_userAnswers.clear();
    m_items.clear();
    m_pool.clear();
    m_optionTexts.clear();
    m_linkedFetchOn = false;
    m_historySaved = false;
}

void VokExamController::start(const QString& bookId, int kbiid, int range, int count, int questionType)
{
    reset();
    m_bookId = bookId;
    // The history and a restart need the kbase the items were drawn from.
    m_kbiid = kbiid != 0 ? kbiid : VokBooks::instance()->bookById(bookId).kbiid;
    m_range = range;
    m_questionType = questionType;
    if (count > 0)
        VokKrecords::instance()->getKrecordsByLevel(bookId, m_kbiid, range, count, m_items);
    // The draw may return fewer items than requested, so the lists and the points per item follow
    // this number, not count.
    const int drawn = m_items.size();
    m_results.fill(Unanswered, drawn);
    m_userAnswers.fill(-1, drawn);
    m_rightOptions.resize(drawn);
    // Each position is drawn once here, so going back to a question finds its right answer in the
    // same place.
    for (int& option : m_rightOptions)
        option = VokRandom::bounded(ChoicePositions);
    m_pointsPerItem = drawn >= 1 ? 100.0f / float(drawn) : 0.0f;
}

bool VokExamController::movePrevious()
{
    if (m_current <= 0) {
        emit firstExam();
        return false;
    }
    --m_current;
    return true;
}

bool VokExamController::moveNext()
{
    // An empty exam also ends here, since 0 + 1 >= 0.
    if (m_current + 1 >= count()) {
        emit lastExam();
        return false;
    }
    ++m_current;
    return true;
}

bool VokExamController::setCurrent(int index)
{
    // Choosing the item already shown returns false as well, so false can simply mean that nothing
    // changed.
    if (index < 0 || index >= count() || index == m_current)
        return false;
    m_current = index;
    return true;
}

void VokExamController::setResult(int result)
{
    if (!hasCurrent())
        return;
    // Overwriting the entry and recounting lets an answer change from wrong to right without being
    // counted twice.
    m_results[m_current] = result;
    rightCount();
    wrongCount();
}

void VokExamController::markRight()
{
    setResult(Right);
}

void VokExamController::markWrong()
{
    setResult(Wrong);
}

void VokExamController::setUserAnswer(int answer)
{
    if (hasCurrent())
        m_userAnswers[m_current] = answer;
}

int VokExamController::userAnswer() const
{
    return hasCurrent() ? m_userAnswers.at(m_current) : -1;
}

int VokExamController::rightOption() const
{
    return hasCurrent() ? m_rightOptions.at(m_current) : -1;
}

int VokExamController::result() const
{
    return hasCurrent() ? m_results.at(m_current) : Unanswered;
}

int VokExamController::rightCount()
{
    m_rightCount = int(std::count(m_results.cbegin(), m_results.cend(), int(Right)));
    return m_rightCount;
}

int VokExamController::wrongCount()
{
    m_wrongCount = int(std::count(m_results.cbegin(), m_results.cend(), int(Wrong)));
    return m_wrongCount;
}

bool VokExamController::isAllAnswered()
{
    // Only marked results count; an answer stored by setUserAnswer() alone leaves its item
    // unanswered. An exam without items counts as all answered.
    return rightCount() + wrongCount() == count();
}

int VokExamController::score()
{
    // All right gives exactly 100, free of float error. Otherwise adding 0.5 rounds to the nearest
    // point: 2 of 3 right is 66.67, saved as 67.
    const int right = rightCount();
    if (count() > 0 && right == count())
        m_score = 100;
    else
        m_score = int(m_pointsPerItem * float(right) + 0.5f);
    return m_score;
}

void VokExamController::setOptionTexts(const QStringList& texts)
{
    if (hasCurrent())
        m_optionTexts.insert(m_current, texts);
}

QStringList VokExamController::optionTexts() const
{
    return m_optionTexts.value(m_current);
}

bool VokExamController::saveHistory(int elapsedSeconds)
{
    if (m_historySaved) {
        VokLog::info(QStringLiteral("VokExamController::saveHistory the exam of book %1 is saved already.")
                         .arg(m_bookId));
        return false;
    }
    const int written = VokExams::instance()->saveHistory(m_kbiid, m_bookId, count(), score(),
                                                          uint(qMax(0, elapsedSeconds)));
    // A return of 0 means the write succeeded. Any other value keeps the flag false, so a later
    // call can try again.
    m_historySaved = written == 0;
    return m_historySaved;
}
