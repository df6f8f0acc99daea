/*
 * Cuts SQL text into single statements and runs them one by one, as Qt's SQLite driver accepts
 * just one statement per call. split() walks the text once, turns comments into blanks, copies
 * quoted text whole and passes the characters to a StatementBuilder, which is emptied into the
 * result at each ";" and at the end. load() has to come before run(), which otherwise has nothing
 * to do and succeeds. No transaction is opened here: a caller that wants all or nothing must open
 * one around run().
 */
#include "sqlscript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Collects the characters of one statement and remembers where it began.
class StatementBuilder
{
public:
    void add(QChar c, int line)
    {
        // Zero means that no visible character has come yet. Blank lines and replaced comments are
        // skipped this way: for "\n\ncreate" the statement's line is 3.
        if (m_line == 0 && !c.isSpace())
            m_line = line;
        m_text += c;
    }
    void flushInto(QVector<SqlScript::Statement>& out)
    {
        const QString text = m_text.trimmed();
        if (!text.isEmpty())
            out.append({text, m_line});
        m_text.clear();
        m_line = 0;
    }

private:
    QString m_text;
    int m_line = 0;
};

QChar closingQuote(QChar open)
{
    return open == QLatin1Char('[') ? QLatin1Char(']') : open;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
        || c == QLatin1Char('[');
}

} // namespace

QVector<SqlScript::Statement> SqlScript::split(const QString& text)
{
    QVector<Statement> out;
    StatementBuilder current;
    int line = 1;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // Stops before the line break and leaves it to the main loop, which counts it.
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
            current.add(QLatin1Char(' '), line);
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i += 2;
            while (i < n
                && !(text.at(i) == QLatin1Char('*') && i + 1 < n
                    && text.at(i + 1) == QLatin1Char('/'))) {
                if (text.at(i) == QLatin1Char('\n'))
                    ++line;
                ++i;
            }
            i += 2;
            current.add(QLatin1Char(' '), line);
            continue;
        }
        if (isQuote(c)) {
            // A doubled quote inside quoted text closes and reopens it, which
            // this loop handles as two quoted pieces in a row.
            const QChar close = closingQuote(c);
            current.add(c, line);
            ++i;
            while (i < n && text.at(i) != close) {
                if (text.at(i) == QLatin1Char('\n'))
                    ++line;
                current.add(text.at(i), line);
                ++i;
            }
            // An unclosed quote has taken the rest of the text by now, so there is no closing
            // character to add.
            if (i < n)
                current.add(text.at(i++), line);
            continue;
        }
        if (c == QLatin1Char(';')) {
            current.flushInto(out);
        } else {
            if (c == QLatin1Char('\n'))
                ++line;
            current.add(c, line);
        }
        ++i;
    }
    // The last statement may lack its ";".
    current.flushInto(out);
    return out;
}

bool SqlScript::load(const QString& path)
{
    m_path = path;
    // Cleared before the file is opened, so a failed load leaves no statements of an earlier
    // script to run.
    m_statements.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return false;
    }
    m_statements = split(QString::fromUtf8(file.readAll()));
    m_error.clear();
    return true;
}

bool SqlScript::run(QSqlDatabase& db)
{
    for (const Statement& statement : qAsConst(m_statements)) {
        QSqlQuery query(db);
        if (!query.exec(statement.text)) {
            m_error = QStringLiteral("%1:%2: %3\n  in: %4")
                          .arg(m_path)
                          .arg(statement.line)
                          .arg(query.lastError().text(), statement.text.simplified());
            return false;
        }
    }
    m_error.clear();
    return true;
}
