#include "vokdict.h"

#include <memory>

#include <QRegularExpression>
#include <QThread>

#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokkrecords.h"
#include "vokpackconnection.h"
#include "vokworkerregistry.h"

namespace {

const QString QuestionOrder = QStringLiteral(" order by question COLLATE NOCASE");
const QString LikeTest = QStringLiteral("question like ? ESCAPE '\\'");

// ASCII letters folded the way SQLite's NOCASE collation and LIKE fold them;
// every other character stays as it is.
QString foldAscii(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

// Limits the rows to the case-blind range of questions that start with
// prefix, so the dictionary index is read from there on. The range holds
// every question the pattern after it can match; the pattern still decides.
void addPrefixRange(const QString& prefix, QStringList& terms, QVariantList& values)
{
    const QString low = foldAscii(prefix);
    if (low.isEmpty())
        return;
    terms << QStringLiteral("question COLLATE NOCASE >= ?");
    values << low;
    // Past the last character of the BMP below the surrogates there is no
    // simple successor: the range stays open upwards.
    const ushort last = low.at(low.size() - 1).unicode();
    if (last < 0xD7FF) {
        QString high = low;
        high[high.size() - 1] = QChar(ushort(last + 1));
        terms << QStringLiteral("question COLLATE NOCASE < ?");
        values << high;
    }
}

const QChar LikeEscape = QLatin1Char('\\');

// What the user typed as LIKE text: "%", "_" and the escape itself match
// only themselves.
QString likeLiteral(const QString& text)
{
    QString literal;
    literal.reserve(text.size());
    for (const QChar c : text) {
        if (c == LikeEscape || c == QLatin1Char('%') || c == QLatin1Char('_'))
            literal += LikeEscape;
        literal += c;
    }
    return literal;
}

// The literal start of a LIKE pattern (escapes resolved): everything before
// its first wildcard.
QString likePrefix(const QString& pattern)
{
    QString prefix;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == LikeEscape && i + 1 < pattern.size()) {
            prefix += pattern.at(++i);
            continue;
        }
        if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            break;
        prefix += c;
    }
    return prefix;
}

// The literal start every match of an expression anchored with "^" has; empty
// when the expression is not anchored or has alternatives.
QString expressionPrefix(const QString& expression)
{
    static const QString meta = QStringLiteral("\\.^$|?*+()[]{}");
    if (!expression.startsWith(QLatin1Char('^')) || expression.contains(QLatin1Char('|')))
        return QString();
    QString prefix;
    for (int i = 1; i < expression.size(); ++i) {
        const QChar c = expression.at(i);
        if (meta.contains(c)) {
            // "?", "*" and "{" may leave the character before them out.
            if (c == QLatin1Char('?') || c == QLatin1Char('*') || c == QLatin1Char('{'))
                prefix.chop(1);
            break;
        }
        prefix += c;
    }
    return prefix;
}

VokSqlCondition patternCondition(const QString& prefix, const QString& test, const QString& pattern)
{
    QStringList terms;
    QVariantList values;
    addPrefixRange(prefix, terms, values);
    terms << test;
    values << pattern;
    return VokSqlCondition(terms.join(QLatin1String(" and ")) + QuestionOrder, values);
}

} // namespace

VokDict::VokDict()
{
    QStringList ids = VokBooks::dictionaryBookIds().values();
    ids.removeAll(QString());
    ids.sort();
    if (!ids.isEmpty())
        m_dictBookId = ids.first();
}

int VokDict::kbiid()
{
    return m_dictBookId.isEmpty() ? 0 : VokBooks::instance()->bookById(m_dictBookId).kbiid;
}

VokDict::Form VokDict::formOf(const QString& text)
{
    if (text.startsWith(QLatin1Char('~')))
        return Form::Expression;
    if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')))
        return Form::Wildcard;
    return Form::Prefix;
}

QString VokDict::expressionError(const QString& text)
{
    if (formOf(text) != Form::Expression)
        return QString();
    const QRegularExpression expression(text.mid(1));
    return expression.isValid() ? QString() : expression.errorString();
}

bool VokDict::searchCondition(const QString& text, VokSqlCondition& condition)
{
    switch (formOf(text)) {
    case Form::Expression: {
        const QString expression = text.mid(1);
        // An invalid expression matches nothing; SQLite would only be asked
        // to fail on every row.
        if (!QRegularExpression(expression).isValid())
            return false;
        condition = patternCondition(expressionPrefix(expression), QStringLiteral("question REGEXP ?"), expression);
        return true;
    }
    case Form::Wildcard: {
        // Only "*" and "?" are wildcards here.
        QString pattern = likeLiteral(text);
        pattern.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
        condition = patternCondition(likePrefix(pattern), LikeTest, pattern);
        return true;
    }
    case Form::Prefix:
        break;
    }
    const QString pattern = likeLiteral(text) + QLatin1Char('%');
    condition = patternCondition(likePrefix(pattern), LikeTest, pattern);
    return true;
}

VokSqlCondition VokDict::exactCondition(const QString& text)
{
    return VokSqlCondition(QStringLiteral("question = ? COLLATE NOCASE"), {text});
}

void VokDict::search(const QString& text, QVector<VokKrecord>& out, int limit)
{
    out.clear();
    limit = qMax(limit, MinLimit);
    if (text.isEmpty() || m_dictBookId.isEmpty())
        return;
    VokSqlCondition condition;
    if (!searchCondition(text, condition))
        return;
    VokKrecords::instance()->getKrecords(m_dictBookId, out, 0, limit, true, true, condition, QString());
}

VokKrecord VokDict::exactMatch(const QString& text)
{
    if (text.isEmpty() || m_dictBookId.isEmpty())
        return VokKrecord();
    QVector<VokKrecord> found;
    VokKrecords::instance()->getKrecords(m_dictBookId, found, 0, 1, false, true, exactCondition(text), QString());
    return found.isEmpty() ? VokKrecord() : found.first();
}

// ---- The dictionary index ----

QStringList VokDict::indexStatements(const QStringList& columns)
{
    // The book column first, as the item look-ups select the book by it;
    // then the question, case-blind, in the order the results are listed.
    QStringList statements;
    for (const QString& book : {QStringLiteral("bkid"), QStringLiteral("bkiid")}) {
        if (columns.contains(book))
            statements << QStringLiteral("CREATE INDEX IF NOT EXISTS krecords_dict_%1 ON krecords (%1, question "
                                         "COLLATE NOCASE)")
                              .arg(book);
    }
    if (statements.isEmpty())
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS krecords_dict_question ON krecords (question "
                                     "COLLATE NOCASE)");
    return statements;
}

bool VokDict::createIndexesFor(const QString& bookId)
{
    if (bookId.isEmpty())
        return false;
    const int packId = VokBooks::instance()->bookById(bookId).usablePackId();
    if (packId <= 0)
        return false;
    QStringList columns;
    {
        VokPackConnection pack(packId);
        if (!pack.isOpen())
            return false;
        columns = VokKrecords::instance()->fieldsForQueryKrecord(pack.database());
    }
    if (!columns.contains(QLatin1String("question")))
        return false;
    return VokDatabase::instance()->createPackIndexes(packId, indexStatements(columns));
}

bool VokDict::createIndexes()
{
    const bool made = createIndexesFor(m_dictBookId);
    if (made)
        m_indexed = true;
    return made;
}

void VokDict::createIndexesInBackground()
{
    if (m_dictBookId.isEmpty() || m_indexed || m_indexing.exchange(true))
        return;
    const QString book = m_dictBookId;
    // The thread touches nothing of this object, which may go first.
    auto made = std::make_shared<std::atomic<bool>>(false);
    QThread* thread = QThread::create([book, made] { *made = createIndexesFor(book); });
    thread->setObjectName(QStringLiteral("dictionary index"));
    connect(thread, &QThread::finished, this, [this, made] {
        m_indexing = false;
        if (*made)
            m_indexed = true;
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    VokWorkerRegistry::instance()->addThread(thread, [] {});
    thread->start(QThread::LowPriority);
}

void VokDict::onPackInstalled(int packId)
{
    if (m_dictBookId.isEmpty() || VokBooks::instance()->bookById(m_dictBookId).usablePackId() != packId)
        return;
    m_indexed = false;
    createIndexesInBackground();
}
