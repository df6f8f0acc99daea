#pragma once

#include <QString>
#include <QVariantList>

// A piece of a WHERE clause written by the program, with "?" placeholders
// for every value that came from a user, a file, a pack or the server. The
// values are bound in order when the statement runs; they never become SQL
// text.
class VokSqlCondition
{
public:
    VokSqlCondition() = default;
    explicit VokSqlCondition(const QString& text, const QVariantList& values = QVariantList())
        : m_text(text), m_values(values)
    {
    }

    const QString& text() const { return m_text; }
    const QVariantList& values() const { return m_values; }
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }

    // "column in(?,?,...)" for a list of values; "0" (nothing) when empty.
    static VokSqlCondition in(const QString& column, const QVariantList& values);

private:
    QString m_text;
    QVariantList m_values;
};
