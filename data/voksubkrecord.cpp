/*
 * Reduces the words of a sentence to base forms and collects the ref_ids a dictionary pack has for
 * them. subRefIds() takes the mutex, fills the rule lists and skip words on first use, then hands
 * word after word to lookUpWord(). That picks a rule list by the word's ending, tries the
 * candidates through findWord() and falls back on the word as written. The helpers read the shared
 * lists without locking, so they rely on subRefIds() having locked and loaded first.
 */
#include "voksubkrecord.h"

#include <algorithm>

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vokbooks.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokpackconnection.h"
#include "vokstatementcache.h"

namespace {
using Rules = QVector<QPair<QRegularExpression, QString>>;

// Keeps the order of the table, because applyRule() takes the first match and also goes by a
// rule's position.
Rules compile(const QVector<QPair<const char*, const char*>>& table)
{
    Rules rules;
    rules.reserve(table.size());
    for (const auto& entry : table)
        rules.append({QRegularExpression(QLatin1String(entry.first), QRegularExpression::CaseInsensitiveOption),
                      QLatin1String(entry.second)});
    return rules;
}

const QVector<QPair<const char*, const char*>>& singularTable()
{
    // Special endings stand before general ones, with the bare "s$" last: "boxes" becomes "box" by
    // the "(x|ch|ss|sh)es$" rule, where "s$" would leave "boxe". The "^(.*us)$" rule changes
    // nothing; it only keeps "virus" from reaching "s$".
    static const QVector<QPair<const char*, const char*>> table{
        {"(s)tatuses$", "\\1tatus"},
        {"^(.*)(menu)s$", "\\1\\2"},
        {"(quiz)zes$", "\\1"},
        {"(matr)ices$", "\\1ix"},
        {"(vert|ind)ices$", "\\1ex"},
        {"^(ox)en", "\\1"},
        {"(alias)(es)*$", "\\1"},
        {"(alumn|bacill|cact|foc|fung|nucle|radi|stimul|syllab|termin|viri?)i$", "\\1us"},
        {"([ftw]ax)es", "\\1"},
        {"(cris|ax|test)es$", "\\1is"},
        {"(shoe|slave)s$", "\\1"},
        {"(o)es$", "\\1"},
        {"ouses$", "ouse"},
        {"([^a])uses$", "\\1us"},
        {"([m|l])ice$", "\\1ouse"},
        {"(x|ch|ss|sh)es$", "\\1"},
        {"(m)ovies$", "\\1ovie"},
        {"(s)eries$", "\\1eries"},
        {"([^aeiouy]|qu)ies$", "\\1y"},
        {"([lr])ves$", "\\1f"},
        {"(tive)s$", "\\1"},
        {"(hive)s$", "\\1"},
        {"(drive)s$", "\\1"},
        {"([^fo])ves$", "\\1fe"},
        {"(^analy)ses$", "\\1sis"},
        {"(analy|diagno|^ba|(p)arenthe|(p)rogno|(s)ynop|(t)he)ses$", "\\1sis"},
        {"([ti])a$", "\\1um"},
        {"(p)eople$", "\\1erson"},
        {"(m)en$", "\\1an"},
        {"(c)hildren$", "\\1hild"},
        {"(n)ews$", "\\1ews"},
        {"eaus$", "eau"},
        {"^(.*us)$", "\\1"},
        {"s$", ""},
    };
    return table;
}

const QVector<QPair<const char*, const char*>>& pastTable()
{
    // The first rule keeps the double letter after a single leading one ("added" gives "add"); the
    // second keeps one of the two ("stopped" gives "stop"); the third restores the y ("studied"
    // gives "study").
    static const QVector<QPair<const char*, const char*>> table{
        {"^(.)(bb|dd|gg|mm|nn|pp|qq|rr|tt)ed$", "\\1\\2"},
        {"([bdgmnpqrt]){2}ed$", "\\1"},
        {"([bcdfghjklmnpqrstvwxz])ied$", "\\1y"},
    };
    return table;
}

const QVector<QPair<const char*, const char*>>& ingTable()
{
    // The third rule must stay third: it leaves the doubled consonant in place ("running" gives
    // "runn") and applyRule() cuts the last letter by that position. The fourth puts back a silent
    // e, as in "making" to "make".
    static const QVector<QPair<const char*, const char*>> table{
        {"(c)king$", "\\1"},
        {"ying$", "ie"},
        {"([bcdfghjklmnpqrstvwxz][aouei])(bb|dd|gg|mm|nn|pp|qq|rr|tt)ing$", "\\1\\2"},
        {"([aouei][bcdfghjklmnpqrstvwxz])ing$", "\\1e"},
    };
    return table;
}

const QVector<QPair<QString, QString>>& exceptionTable()
{
    // Whole words the inflection rules would get wrong: "toes" would become "to", "lies" would
    // become "ly". A word paired with itself is looked up unchanged, and one paired with an empty
    // string is not looked up at all.
    static const QVector<QPair<QString, QString>> table = [] {
        const char* const pairs[][2] = {
            {"aided", "aid"},     {"backing", "back"},   {"blocking", "block"}, {"bombed", "bomb"},
            {"boss", "boss"},     {"breed", "breed"},    {"canned", "can"},     {"changing", "change"},
            {"charred", "char"},  {"ching", "ching"},    {"chopped", "chop"},   {"crossed", "cross"},
            {"deed", "deed"},     {"discuss", "discuss"}, {"dotted", "dot"},    {"during", "during"},
            {"ferris", ""},       {"filled", "fill"},    {"gross", "gross"},    {"herring", "herring"},
            {"hing", "hing"},     {"jagged", "jag"},     {"jammed", "jam"},     {"king", "king"},
            {"landed", "land"},   {"lapsing", "lapse"},  {"lies", "lie"},       {"ling", "ling"},
            {"longed", "long"},   {"loss", "loss"},      {"mailing", "mail"},   {"manned", "man"},
            {"ming", ""},         {"moss", "moss"},      {"mowing", "mow"},     {"need", "need"},
            {"packing", "pack"},  {"pass", "pass"},      {"passed", "pass"},    {"patented", "patent"},
            {"picking", "pick"},  {"pied", "pie"},       {"popped", "pop"},     {"puss", "puss"},
            {"reed", "reed"},     {"ring", "ring"},      {"ripped", "rip"},     {"rocking", "rock"},
            {"seed", "seed"},     {"serves", "serve"},   {"shed", "shed"},      {"sing", "sing"},
            {"skimmed", "skim"},  {"skinned", "skin"},   {"soes", ""},          {"sting", "sting"},
            {"tagged", "tag"},    {"tanned", "tan"},     {"tapped", "tap"},     {"thing", "thing"},
            {"toes", "toe"},      {"touched", "touch"},  {"travelling", "travel"}, {"vegas", "vegas"},
            {"wedded", "wed"},    {"weed", "weed"},
        };
        QVector<QPair<QString, QString>> list;
        for (const auto& pair : pairs)
            list.append({QLatin1String(pair[0]), QLatin1String(pair[1])});
        return list;
    }();
    return table;
}
} // namespace

VokBook VokSubKrecord::referenceBook(int kbiid)
{
    VokKbases* kbases = VokKbases::instance();
    // Takes two steps: the kbase names its related kbase, and that one names the dictionary book.
    const int related = kbases->kbase(kbiid).rel_kbiid;
    if (related == 0)
        return VokBook();
    return VokBooks::instance()->bookById(kbases->dictBookId(related));
}

void VokSubKrecord::loadRules()
{
    // pluralRules stands for all four lists, so they have to be filled together.
    if (!pluralRules.isEmpty())
        return;
    pluralRules = compile(singularTable());
    pastRules = compile(pastTable());
    ingRules = compile(ingTable());
    exceptions = exceptionTable();
}

void VokSubKrecord::loadSkipWords()
{
    // When the book yields no records the set stays empty, and the next call reads the book again.
    if (!skipWords.isEmpty())
        return;
    QVector<VokKrecord> records;
    VokKrecords::instance()->getKrecords(skipWordBookId(), records, 0, -1, false, true);
    for (const VokKrecord& record : qAsConst(records))
        skipWords.insert(record.question);
}

bool VokSubKrecord::applyRule(const Rules& rules, QString& word, bool dropLastOnThird)
{
    for (int i = 0; i < rules.size(); ++i) {
        if (!rules.at(i).first.match(word).hasMatch())
            continue;
        // The word is changed in place; when no rule matches it stays as it was. Callers therefore
        // pass a copy if they still need the original.
        word.replace(rules.at(i).first, rules.at(i).second);
        if (dropLastOnThird && i == 2)
            word.chop(1);
        return true;
    }
    return false;
}

bool VokSubKrecord::findWord(int packId, const QString& word, QStringList& result)
{
    // A skip word counts as found but adds nothing to the result, which also stops lookUpWord()
    // from trying further forms.
    if (skipWords.contains(word))
        return true;
    VokPackConnection pack(packId);
    if (!pack.isOpen())
        return false;
    QSqlDatabase& db = pack.database();
    const QString sql = QStringLiteral("SELECT ref_id FROM krecords Where question = ? limit 1");
    QSqlQuery* query = VokStatementCache::query(db, sql);
    if (!query) {
        qWarning() << "VokSubKrecord::subRefIds" << db.lastError() << "," << sql;
        return false;
    }
    query->addBindValue(word);
    if (!query->exec()) {
        qWarning() << "VokSubKrecord::subRefIds" << query->lastError() << "," << sql;
        return false;
    }
    // At most one row comes back, so a question held by several krecords gives the ref_id of just
    // one of them.
    const bool found = query->next();
    if (found)
        result << query->value(0).toString();
    // The cached statement outlives this call, and left on its row it would keep a read open on
    // the pack. The value has to be taken before this.
    query->finish();
    return found;
}

void VokSubKrecord::lookUpWord(int packId, const QString& word, QStringList& result)
{
    bool found = false;
    auto lookUp = [&](const QString& candidate) { return findWord(packId, candidate, result); };
    const int apostrophe = word.indexOf('\'');
    if (apostrophe >= 0) {
        // Cutting these at the apostrophe would give other words: "haven", "don", "won".
        static const QStringList skipped{QStringLiteral("haven't"), QStringLiteral("don't"), QStringLiteral("won't")};
        // An apostrophe at the first or second place leaves too little to look up, as in "i'm".
        if (skipped.contains(word) || apostrophe <= 1)
            return;
        // A short ending is dropped first: "dog's" tries "dog" and "they're" tries "they". With
        // more than two letters after the apostrophe, only the whole word is tried.
        if (word.size() - apostrophe <= 3)
            found = lookUp(word.left(apostrophe));
        if (!found)
            lookUp(word);
        return;
    }
    // Also drops the empty strings that split() gives for double spaces.
    if (word.size() <= 1)
        return;
    // Exceptions come before the tests of length and ending, so a listed word never meets the
    // general rules.
    const auto exception = std::find_if(exceptions.constBegin(), exceptions.constEnd(),
                                        [&](const QPair<QString, QString>& pair) { return pair.first == word; });
    if (exception != exceptions.constEnd()) {
        if (exception->second.isEmpty())
            return;
        found = lookUp(exception->second);
    } else if (word.size() <= 3) {
        lookUp(word);
        return;
    } else if (word.endsWith(QLatin1String("s")) || word.endsWith(QLatin1String("en"))) {
        QString candidate = word;
        if (applyRule(pluralRules, candidate))
            found = lookUp(candidate);
    } else if (word.endsWith(QLatin1String("ed"))) {
        QString candidate = word;
        if (applyRule(pastRules, candidate))
            found = lookUp(candidate);
        else if (!(found = lookUp(word.left(word.size() - 1))))
            found = lookUp(word.left(word.size() - 2));
    } else if (word.endsWith(QLatin1String("ing"))) {
        QString candidate = word;
        if (applyRule(ingRules, candidate, true))
            found = lookUp(candidate);
        else
            found = lookUp(word.left(word.size() - 3));
    }
    // The word as written comes last, for entries that only look inflected: "morning" is tried as
    // "morn" first.
    if (!found)
        lookUp(word);
}

QStringList VokSubKrecord::subRefIds(const VokKrecord& sentence)
{
    // Held to the end, since the cache, the rule lists and the skip words are all filled and read
    // below.
    QMutexLocker lock(&m_mutex);
    const auto cached = refIdCache.constFind(sentence.ref_id);
    if (cached != refIdCache.constEnd())
        return cached.value();
    loadRules();
    loadSkipWords();
    const int packId = referenceBook(sentence.kbiid).usablePackId();
    // These early returns are not cached, so the sentence is examined again on the next call.
    if (VokKbases::instance()->kbaseKind(sentence.kbiid) != 1 || sentence.answer.isEmpty())
        return QStringList();
    static const QRegularExpression punctuation(QStringLiteral("[,.?!:;]+"));
    QString text = sentence.answer.toLower();
    // Marks are removed, not replaced by spaces, so "yes,no" becomes one word. Apostrophes stay,
    // because lookUpWord() needs them.
    text.remove(punctuation);
    QStringList result;
    for (const QString& word : text.split(' '))
        lookUpWord(packId, word, result);
    // An empty result is kept too, so a sentence without any match is not searched again.
    refIdCache.insert(sentence.ref_id, result);
    return result;
}
