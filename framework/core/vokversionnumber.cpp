/*
 * Turns a version text into a list of numbers in the constructor, then compares two lists from the
 * left. newer() builds both sides and trusts compare() only when each text gave a number.
 */
#include "vokversionnumber.h"

#include <limits>

#include <QStringList>

namespace {
// The leading digits of a part; a number too long for 64 bits stays at the
// largest value instead of wrapping round to a small one.
quint64 leadingNumber(const QString& part)
{
    constexpr quint64 largest = std::numeric_limits<quint64>::max();
    quint64 value = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const quint64 digit = static_cast<quint64>(c.unicode() - '0');
        // Checked before multiplying, as the product itself could wrap: with digit 5 a value of
        // 1844674407370955161 still fits, with digit 6 it does not.
        if (value > (largest - digit) / 10)
            return largest;
        value = value * 10 + digit;
    }
    return value;
}

bool startsWithDigit(const QString& part)
{
    return !part.isEmpty() && part.at(0) >= QLatin1Char('0') && part.at(0) <= QLatin1Char('9');
}
} // namespace

VokVersionNumber::VokVersionNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    int first = 0;
    while (first < trimmed.size() && !startsWithDigit(trimmed.mid(first, 1)))
        ++first;
    if (first == trimmed.size())
        return;
    const QStringList pieces = trimmed.mid(first).split(QLatin1Char('.'));
    for (const QString& piece : pieces) {
        // An empty piece ends the list too: "1..2" gives 1, while "1.2-beta.3" gives 1, 2, 3.
        if (!startsWithDigit(piece))
            break;
        m_parts.append(leadingNumber(piece));
    }
    m_valid = !m_parts.isEmpty();
}

int VokVersionNumber::compare(const VokVersionNumber& other) const
{
    const int count = qMax(m_parts.size(), other.m_parts.size());
    for (int i = 0; i < count; ++i) {
        // value() yields 0 past the end, so "2.0" against "2.0.1" compares 0 with 1.
        const quint64 mine = m_parts.value(i, 0);
        const quint64 theirs = other.m_parts.value(i, 0);
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    return 0;
}

bool VokVersionNumber::newer(const QString& candidate, const QString& running)
{
    const VokVersionNumber a(candidate);
    const VokVersionNumber b(running);
    // Without the validity checks an unreadable text would compare as 0, older than "1.0".
    return a.isValid() && b.isValid() && a.compare(b) > 0;
}
