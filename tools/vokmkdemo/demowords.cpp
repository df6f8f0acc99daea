/*
 * Turns a tab-separated word list into items held in memory, giving up at the first line it cannot
 * use. load() passes each line with its number, counted from 1, to addLine(), which appends an
 * item or sets m_error. Repeated questions are looked for only after all lines are read. Words
 * read before a failure stay in m_words, so the result of load() decides whether they may be used.
 */
#include "demowords.h"

#include <QFile>
#include <QSet>

bool DemoWords::load(const QString& path)
{
    m_path = path;
    m_words.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (!addLine(lines.at(i), i + 1))
            return false;
    }
    // Questions are compared trimmed but case-sensitively: "May" and "may" count as two items.
    QSet<QString> seen;
    for (const DemoWord& word : qAsConst(m_words)) {
        if (seen.contains(word.question)) {
            m_error = QStringLiteral("%1: \"%2\" is listed twice").arg(path, word.question);
            return false;
        }
        seen.insert(word.question);
    }
    m_error.clear();
    return true;
}

bool DemoWords::addLine(const QString& line, int number)
{
    // A skipped line counts as success. The "#" must be the very first character; an indented one
    // is read as an item.
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
        return true;
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() < 3 || fields.size() > 4) {
        m_error = QStringLiteral("%1:%2: expected 3 or 4 tab-separated fields, found %3")
                      .arg(m_path)
                      .arg(number)
                      .arg(fields.size());
        return false;
    }
    DemoWord word;
    word.question = fields.at(0).trimmed();
    word.answer = fields.at(1).trimmed();
    word.notes = fields.at(2).trimmed();
    word.notes1 = fields.size() > 3 ? fields.at(3).trimmed() : QString();
    // The cards put the pronunciation in brackets themselves.
    if (word.notes1.size() > 1 && word.notes1.startsWith('/') && word.notes1.endsWith('/'))
        word.notes1 = word.notes1.mid(1, word.notes1.size() - 2);
    if (word.question.isEmpty() || word.answer.isEmpty()) {
        m_error = QStringLiteral("%1:%2: question and answer must not be empty")
                      .arg(m_path)
                      .arg(number);
        return false;
    }
    m_words.append(word);
    return true;
}
