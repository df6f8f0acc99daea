#pragma once

#include <QString>
#include <QVector>

// A version text read as a list of numbers, so that "1.10" comes after "1.9"
// and "2.0" equals "2.0.0". Leading text before the first digit is skipped
// ("V2.1" is 2.1); a part that does not start with a digit ends the list; a
// text without any digit cannot be read.
class VokVersionNumber
{
public:
    explicit VokVersionNumber(const QString& text);

    bool isValid() const { return m_valid; }
    QVector<quint64> parts() const { return m_parts; }
    // Negative, zero or positive as this version is older than, equal to or
    // newer than the other; missing parts count as 0.
    int compare(const VokVersionNumber& other) const;

    // True only when both texts can be read and the first is the newer one.
    static bool newer(const QString& candidate, const QString& running);

private:
    QVector<quint64> m_parts;
    bool m_valid = false;
};
