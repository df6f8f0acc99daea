/*
 * Checks the rows and values of a server reply against a table of rules before they are used. Rows
 * arrive as maps through row() and rows() or as comma-separated text through textRows(); both look
 * up the rules of their table and pass the columns these name to value(), which judges one value
 * by its kind and range. userInfo() checks the user reply with its nested groups, and syncStamp()
 * a single time. A check stops at the first value that does not fit, and fail() keeps the first
 * message in m_failure. userInfo() may raise m_now, the clock that later time checks are measured
 * by, so it matters whether it runs before them.
 */
#include "vokreplycheck.h"

#include <cmath>

#include <QDebug>
#include <QMap>
#include <QPair>
#include <QVector>

#include "vokdatautils.h"
#include "vokmemrecord.h"

namespace {

// The largest signed 32-bit number. It bounds the counts and, through userInfo() and syncStamp(),
// the server's times in seconds as well.
constexpr qint64 MaxInt = 2147483647;
// Codes of a handful of choices (orders, patterns, question kinds).
constexpr qint64 MaxCode = 1000;
// The largest integer a double holds exactly.
constexpr double MaxExact = 9007199254740992.0;

// Tells what value() treats as not filled in: an invalid or null value, an empty string, or a map
// whose one entry is an empty "$id", so {"$id": ""} counts as empty just as "" does. The number 0
// and false are values, not empty ones.
bool isEmptyValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    if (value.type() == QVariant::String)
        return value.toString().isEmpty();
    if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        return map.size() == 1 && map.contains(QStringLiteral("$id")) && isEmptyValue(map.value(QStringLiteral("$id")));
    }
    return false;
}

// An integer as a JSON number, or as the decimal text of one; nothing else
// (not "x1y", not "1e+30", not 1.5).
bool integerOf(const QVariant& value, qint64& result)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        result = value.toLongLong();
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Compared while still unsigned: a number above the signed range would turn negative in
        // toLongLong() and could slip past the limit.
        if (value.toULongLong() > quint64(MaxExact))
            return false;
        result = value.toLongLong();
        return true;
    case QMetaType::Double: {
        const double number = value.toDouble();
        // The finite test comes first because infinity equals its own floor. 3.0 passes as 3,
        // while 1.5 is refused, and so is a number beyond 2^53, where neighbouring integers can no
        // longer be told apart.
        if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > MaxExact)
            return false;
        result = static_cast<qint64>(number);
        return true;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        // The largest qint64, 9223372036854775807, has 19 digits, so longer text is refused at
        // once. Text of 19 digits can still overflow, as 9999999999999999999 does; that is left to
        // toLongLong(), which then clears ok.
        if (text.isEmpty() || text.size() > 19)
            return false;
        for (int i = 0; i < text.size(); ++i) {
            // Lets through digits and one leading minus that has something after it, so "-5"
            // passes while "-", "+5" and " 5" do not. toLongLong() alone would be more lenient.
            if (!text.at(i).isDigit() && !(i == 0 && text.at(i) == QLatin1Char('-') && text.size() > 1))
                return false;
        }
        bool ok = false;
        result = text.toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// Tries the strict integer reading first and falls back to a fraction, as a double or as text: "7"
// gives 7 and "7.5" gives 7.5. Booleans, lists and maps are refused. The last test drops infinity
// and NaN, whichever way they came in.
bool numberOf(const QVariant& value, double& result)
{
    qint64 whole = 0;
    if (integerOf(value, whole)) {
        result = static_cast<double>(whole);
        return true;
    }
    bool ok = false;
    if (value.type() == QVariant::Double)
        result = value.toDouble();
    else if (value.type() == QVariant::String)
        result = value.toString().toDouble(&ok);
    else
        return false;
    return (ok || value.type() == QVariant::Double) && std::isfinite(result);
}

// A scalar is a value that fits one column: nothing, a boolean, a number or a string. Lists and
// maps are not, but a null value of any other type passes, since it holds nothing.
bool isScalar(const QVariant& value)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    default:
        return value.isNull();
    }
}

// The text of an id: a string, or the "$id" of a server map.
bool idTextOf(const QVariant& value, QString& id)
{
    if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        if (map.size() != 1 || !map.contains(QStringLiteral("$id")))
            return false;
        // Follows the "$id" inwards, so a nested map is unwrapped until a string or something else
        // turns up. A map with a second entry beside "$id" is refused above. Whether the text has
        // the form of an id is left to value().
        return idTextOf(map.value(QStringLiteral("$id")), id);
    }
    if (value.type() != QVariant::String)
        return false;
    id = value.toString();
    return true;
}

} // namespace

// uid is the user whose rows the reply may hold: OwnId columns must equal it. now is in seconds
// and sets the upper limit of the times, together with FutureSlackSecs.
VokReplyCheck::VokReplyCheck(const QString& uid, qint64 now)
    : m_uid(uid)
    , m_now(now)
{ }

// Builds the rules once, on the first call, and shares them afterwards; C++ makes the
// initialisation of a local static safe between threads. The outer key is the table and the inner
// key the column. A new column needs a rule here only if a plain value is not check enough, as
// row() accepts scalars under unknown names.
const QHash<QString, VokReplyCheck::Rules>& VokReplyCheck::tableRules()
{
    static const QHash<QString, Rules> rules = [] {
        // The last member of a Rule, optional, is about an empty value and not about a missing
        // column: a row without "kbiid" passes here, but one with an empty "kbiid" fails where the
        // rule is not optional. Which columns must be present is the matter of requiredColumns().
        const auto id = [](bool optional = false) { return Rule{Id, 0, 0, optional}; };
        const Rule own{OwnId, 0, 0, false};
        const auto integer = [](qint64 min, qint64 max, bool optional = false) {
            return Rule{Integer, min, max, optional};
        };
        const Rule count = integer(0, MaxInt);
        const Rule flag{Flag, 0, 1, false};
        const Rule optionalFlag{Flag, 0, 1, true};
        // A stamp must be at least 1, so a time of 0 is refused, while an optional stamp may be 0
        // or empty. The 0 in the place of the maximum is not read for times: value() takes the
        // upper limit from the clock.
        const Rule stamp{Time, 1, 0, false};
        const Rule optionalStamp{Time, 0, 0, true};
        const Rule text{Text, 0, 0, true};
        // value() accepts whatever a Structure column holds. The ones whose content is checked are
        // taken apart in userInfo(), so a new structure needs its own check there.
        const Rule structure{Structure, 0, 0, true};
        // The columns a program row keeps locally: a server's copy may name
        // them, they are not written from it.
        const Rules local{{QStringLiteral("id"), integer(0, MaxInt, true)}, {QStringLiteral("sync"), optionalFlag}};

        QHash<QString, Rules> tables;
        tables.insert(QStringLiteral("mems"),
                      {{QStringLiteral("_id"), id()},
                       {QStringLiteral("uid"), own},
                       {QStringLiteral("kbiid"), count},
                       {QStringLiteral("krid"), id()},
                       {QStringLiteral("level"), integer(VokMemRecord::IgnoredLevel, VokMemRecord::TopLevel)},
                       {QStringLiteral("ts"), stamp},
                       {QStringLiteral("df"), count},
                       {QStringLiteral("bkid"), id(true)},
                       {QStringLiteral("krid1"), id(true)},
                       {QStringLiteral("bkid1"), id(true)},
                       {QStringLiteral("nrt"), integer(0, MaxInt)},
                       {QStringLiteral("failed"), count},
                       {QStringLiteral("offset_failed"), integer(0, MaxInt, true)},
                       {QStringLiteral("memo"), text}});
        // "ts0" has to be filled in but may be 0, unlike the stamps of the other tables. Together
        // with "uid" it is what finds a statistics row.
        Rules statistics{{QStringLiteral("_id"), id(true)},
                         {QStringLiteral("uid"), own},
                         {QStringLiteral("kbiid"), integer(0, MaxInt, true)},
                         {QStringLiteral("ts0"), Rule{Time, 0, 0, false}},
                         {QStringLiteral("ts"), optionalStamp}};
        // Each counter gets two rules: "score", for example, must hold a number from 0 up, while
        // "offset_score" may also be empty.
        for (const char* counter : {"time", "score", "new", "rvw", "fin"}) {
            statistics.insert(QLatin1String(counter), count);
            statistics.insert(QStringLiteral("offset_") + QLatin1String(counter), integer(0, MaxInt, true));
        }
        tables.insert(QStringLiteral("statistics"), statistics);
        tables.insert(QStringLiteral("notes"), {{QStringLiteral("_id"), id()},
                                                {QStringLiteral("ref_id"), id(true)},
                                                {QStringLiteral("link_id"), id(true)},
                                                {QStringLiteral("link_bkid"), id(true)},
                                                {QStringLiteral("bkid"), id(true)},
                                                {QStringLiteral("kbiid"), integer(0, MaxInt, true)},
                                                {QStringLiteral("qtype"), integer(0, MaxCode, true)},
                                                {QStringLiteral("decoration"), integer(0, MaxCode, true)},
                                                {QStringLiteral("audio"), optionalFlag},
                                                {QStringLiteral("del"), optionalFlag},
                                                {QStringLiteral("ord"), integer(0, MaxInt, true)},
                                                {QStringLiteral("ts"), stamp},
                                                {QStringLiteral("question"), text},
                                                {QStringLiteral("answer"), text},
                                                {QStringLiteral("notes"), text},
                                                {QStringLiteral("notes1"), text}});
        // Items and books of other books, kept in the cache for links: an
        // item as a note is, a book by its id and kbase.
        Rules linked = tables.value(QStringLiteral("notes"));
        // The copy of the rules of notes must be taken after that table has been inserted, or it
        // would be empty. insert() replaces the copied rule for "ts", so a linked item may lack
        // its time where a note may not.
        linked.insert(QStringLiteral("ts"), optionalStamp);
        tables.insert(QStringLiteral("krecords"), linked);
        tables.insert(QStringLiteral("books"), {{QStringLiteral("_id"), id()},
                                                {QStringLiteral("kbiid"), integer(0, MaxInt, true)},
                                                {QStringLiteral("item_count"), integer(0, MaxInt, true)},
                                                {QStringLiteral("name"), text},
                                                {QStringLiteral("ts"), optionalStamp}});
        tables.insert(QStringLiteral("exams"), {{QStringLiteral("_id"), id(true)},
                                                {QStringLiteral("uid"), own},
                                                {QStringLiteral("kbiid"), count},
                                                {QStringLiteral("bkid"), id()},
                                                {QStringLiteral("count"), count},
                                                {QStringLiteral("score"), count},
                                                {QStringLiteral("elapsed"), count},
                                                {QStringLiteral("ts"), stamp}});
        tables.insert(QStringLiteral("estvocabs"), {{QStringLiteral("_id"), id(true)},
                                                    {QStringLiteral("uid"), own},
                                                    {QStringLiteral("kbiid"), count},
                                                    {QStringLiteral("finish"), count},
                                                    {QStringLiteral("quantity"), count},
                                                    {QStringLiteral("elapsed"), count},
                                                    {QStringLiteral("ts"), stamp}});
        tables.insert(QStringLiteral("favbooks"), {{QStringLiteral("_id"), id(true)},
                                                   {QStringLiteral("uid"), own},
                                                   {QStringLiteral("bkid"), id()},
                                                   {QStringLiteral("kbiid"), count},
                                                   {QStringLiteral("ts"), stamp},
                                                   {QStringLiteral("del"), flag}});
        tables.insert(QStringLiteral("usedbooks"), {{QStringLiteral("_id"), id(true)},
                                                    {QStringLiteral("uid"), own},
                                                    {QStringLiteral("bkid"), id()},
                                                    {QStringLiteral("kbiid"), count},
                                                    {QStringLiteral("ts"), stamp},
                                                    {QStringLiteral("reading"), optionalFlag},
                                                    {QStringLiteral("del"), flag}});
        tables.insert(QStringLiteral("current_books"), {{QStringLiteral("_id"), id(true)},
                                                        {QStringLiteral("uid"), own},
                                                        {QStringLiteral("vokid"), id()},
                                                        // A choice of no book is a choice too (it clears nothing).
                                                        {QStringLiteral("bkid"), id(true)},
                                                        {QStringLiteral("ts"), stamp}});
        // The user's own row carries the user id in "_id", so that column has the OwnId rule here,
        // where the other tables have it in "uid".
        tables.insert(QStringLiteral("users"), {{QStringLiteral("_id"), own},
                                                {QStringLiteral("username"), text},
                                                {QStringLiteral("email"), text},
                                                {QStringLiteral("grpid"), integer(0, MaxInt, true)},
                                                {QStringLiteral("vip"), integer(0, MaxInt, true)},
                                                {QStringLiteral("notebkid"), id(true)},
                                                {QStringLiteral("role"), structure},
                                                {QStringLiteral("prefs"), structure},
                                                {QStringLiteral("exts"), structure},
                                                {QStringLiteral("infos"), structure},
                                                {QStringLiteral("schedules"), structure}});
        // The user id may be empty in this group, as in the three tables after it, but one that is
        // filled in must still be the user's own. "skin_id" and "pause_no" may go down to -1, so a
        // common lower limit of 0 would refuse valid rows.
        tables.insert(QStringLiteral("userprefs"), {{QStringLiteral("_id"), id(true)},
                                                    {QStringLiteral("uid"), Rule{OwnId, 0, 0, true}},
                                                    {QStringLiteral("skin_id"), integer(-1, MaxCode, true)},
                                                    {QStringLiteral("show_new_answer"), integer(0, MaxCode, true)},
                                                    {QStringLiteral("review_order"), integer(0, MaxCode, true)},
                                                    {QStringLiteral("review_pattern"), integer(0, MaxCode, true)},
                                                    {QStringLiteral("easyread"), integer(0, MaxCode, true)},
                                                    {QStringLiteral("def_qtype"), integer(0, MaxCode, true)},
                                                    {QStringLiteral("atoq"), integer(0, MaxCode, true)},
                                                    {QStringLiteral("qtype"), integer(0, MaxCode, true)},
                                                    {QStringLiteral("pause_yes"), integer(0, MaxInt, true)},
                                                    {QStringLiteral("pause_no"), integer(-1, MaxInt, true)},
                                                    {QStringLiteral("ts"), optionalStamp},
                                                    {QStringLiteral("study_order"), structure}});
        tables.insert(QStringLiteral("userexts"), {{QStringLiteral("uid"), Rule{OwnId, 0, 0, true}},
                                                   {QStringLiteral("market_code"), text},
                                                   {QStringLiteral("auto_renew"), optionalFlag}});
        tables.insert(QStringLiteral("userinfos"), {{QStringLiteral("uid"), Rule{OwnId, 0, 0, true}},
                                                    {QStringLiteral("avatar"), text},
                                                    {QStringLiteral("gender"), integer(0, 2, true)},
                                                    {QStringLiteral("isintegrity"), optionalFlag}});
        // "time" is the one column of kind Number: it takes fractions, so 7.5 passes and 24.5 does
        // not. "kbiid" starts at 1 here, which makes 0 a failure and not a way to say none.
        tables.insert(QStringLiteral("schedules"), {{QStringLiteral("uid"), Rule{OwnId, 0, 0, true}},
                                                    {QStringLiteral("kbiid"), integer(1, MaxInt)},
                                                    {QStringLiteral("bkid"), id(true)},
                                                    {QStringLiteral("count"), integer(0, MaxInt, true)},
                                                    {QStringLiteral("time"), Rule{Number, 0, 24, true}}});
        // "name" must hold a string with something other than blanks in it. The Text rule used for
        // names elsewhere would let an empty one through.
        tables.insert(QStringLiteral("kbases"), {{QStringLiteral("_id"), id()},
                                                 {QStringLiteral("iid"), integer(1, MaxInt)},
                                                 {QStringLiteral("name"), Rule{NonEmptyText, 0, 0, false}},
                                                 {QStringLiteral("type"), integer(0, MaxCode, true)},
                                                 {QStringLiteral("has_guide"), optionalFlag},
                                                 {QStringLiteral("pronounced"), integer(0, MaxCode, true)},
                                                 {QStringLiteral("read_aided"), optionalFlag},
                                                 {QStringLiteral("has_dict"), optionalFlag},
                                                 {QStringLiteral("has_notes1"), optionalFlag},
                                                 {QStringLiteral("dict_bkid"), id(true)},
                                                 {QStringLiteral("new_weight"), integer(0, MaxInt, true)},
                                                 {QStringLiteral("review_weight"), integer(0, MaxInt, true)},
                                                 {QStringLiteral("finish_weight"), integer(0, MaxInt, true)},
                                                 {QStringLiteral("lang_code"), text},
                                                 {QStringLiteral("settings"), structure},
                                                 {QStringLiteral("rel_kbiid"), integer(0, MaxInt, true)},
                                                 {QStringLiteral("voice_pkiid"), integer(0, MaxInt, true)},
                                                 {QStringLiteral("ts"), optionalStamp}});
        // "id" is a column of the table itself, with a narrower range than the local one, so this
        // table is left out of the list that receives the local columns below.
        tables.insert(QStringLiteral("hardranks"), {{QStringLiteral("_id"), id(true)},
                                                    {QStringLiteral("id"), integer(1, MaxCode)},
                                                    {QStringLiteral("hours"), integer(1, MaxInt)},
                                                    {QStringLiteral("ord"), integer(0, MaxInt, true)},
                                                    {QStringLiteral("ts"), optionalStamp}});
        tables.insert(QStringLiteral("estvocabbooks"), {{QStringLiteral("_id"), id(true)},
                                                        {QStringLiteral("kbiid"), integer(1, MaxInt)},
                                                        {QStringLiteral("book1_id"), id(true)},
                                                        {QStringLiteral("book2_id"), id(true)},
                                                        {QStringLiteral("book3_id"), id(true)},
                                                        {QStringLiteral("book4_id"), id(true)},
                                                        {QStringLiteral("ts"), optionalStamp}});
        tables.insert(QStringLiteral("kalvo"), {{QStringLiteral("_id"), id()},
                                                {QStringLiteral("id"), integer(0, MaxInt, true)},
                                                {QStringLiteral("name"), text},
                                                {QStringLiteral("kbiid"), integer(0, MaxInt, true)},
                                                {QStringLiteral("app_key"), text},
                                                {QStringLiteral("bkid"), id(true)},
                                                {QStringLiteral("bookapp_id"), id(true)},
                                                {QStringLiteral("version"), integer(0, MaxInt, true)},
                                                {QStringLiteral("kbiids"), text},
                                                {QStringLiteral("jsondata"), structure},
                                                {QStringLiteral("vok_id"), integer(0, MaxInt, true)},
                                                {QStringLiteral("ts"), optionalStamp}});
        tables.insert(QStringLiteral("groups"),
                      {{QStringLiteral("grpid"), integer(0, MaxInt)}, {QStringLiteral("name"), text}});
        tables.insert(QStringLiteral("vip_indexes"),
                      {{QStringLiteral("grade"), integer(0, MaxInt)}, {QStringLiteral("name"), text}});
        // Rows the program keeps locally may come back with their local
        // columns; rows of the reference tables carry their own "id".
        for (const QString& table :
             {QStringLiteral("mems"), QStringLiteral("statistics"), QStringLiteral("notes"), QStringLiteral("exams"),
              QStringLiteral("estvocabs"), QStringLiteral("favbooks"), QStringLiteral("usedbooks"),
              QStringLiteral("current_books"), QStringLiteral("userprefs"), QStringLiteral("schedules"),
              QStringLiteral("krecords"), QStringLiteral("books")}) {
            for (auto it = local.constBegin(); it != local.constEnd(); ++it) {
                // Only names the table has no rule for are added, so a table's own rule for "id"
                // or "sync" wins over the local one.
                if (!tables[table].contains(it.key()))
                    tables[table].insert(it.key(), it.value());
            }
        }
        return tables;
    }();
    return rules;
}

// The lists are looked up by the merged name, so row() and textRows() turn a table ending in
// "memstats" into "statistics" first. A table without an entry, such as "userprefs" or "groups",
// asks for no column.
const QHash<QString, QStringList>& VokReplyCheck::requiredColumns()
{
    // The columns a row is found by: without them a row lands anywhere.
    static const QHash<QString, QStringList> columns{
        {QStringLiteral("mems"), {QStringLiteral("uid"), QStringLiteral("krid"), QStringLiteral("level")}},
        {QStringLiteral("statistics"), {QStringLiteral("uid"), QStringLiteral("ts0")}},
        {QStringLiteral("notes"), {QStringLiteral("_id")}},
        {QStringLiteral("krecords"), {QStringLiteral("_id")}},
        {QStringLiteral("books"), {QStringLiteral("_id")}},
        {QStringLiteral("exams"), {QStringLiteral("uid"), QStringLiteral("bkid"), QStringLiteral("ts")}},
        {QStringLiteral("estvocabs"), {QStringLiteral("uid"), QStringLiteral("kbiid"), QStringLiteral("ts")}},
        {QStringLiteral("favbooks"), {QStringLiteral("uid"), QStringLiteral("bkid")}},
        {QStringLiteral("usedbooks"), {QStringLiteral("uid"), QStringLiteral("bkid")}},
        {QStringLiteral("current_books"), {QStringLiteral("uid"), QStringLiteral("vokid")}},
        {QStringLiteral("users"), {QStringLiteral("_id")}},
        {QStringLiteral("schedules"), {QStringLiteral("kbiid")}},
        {QStringLiteral("kbases"), {QStringLiteral("_id"), QStringLiteral("iid"), QStringLiteral("name")}},
        {QStringLiteral("hardranks"), {QStringLiteral("id"), QStringLiteral("hours")}},
        {QStringLiteral("estvocabbooks"), {QStringLiteral("kbiid")}},
        {QStringLiteral("kalvo"), {QStringLiteral("_id")}},
    };
    return columns;
}

// An unknown table gets an empty set of rules and not a failure: row() then asks only that its
// columns hold plain values, and textRows() only that its lines fit their header.
VokReplyCheck::Rules VokReplyCheck::mergedRules(const QString& table)
{
    // The ten statistics tables share one set of columns.
    if (table.endsWith(QLatin1String("memstats")))
        return tableRules().value(QStringLiteral("statistics"));
    return tableRules().value(table);
}

// Returns false in every case, so that a check can report and leave in one statement. The first
// message stays in m_failure, as the likeliest cause, while later ones are only logged.
bool VokReplyCheck::fail(const QString& what)
{
    if (m_failure.isEmpty())
        m_failure = what;
    qWarning().noquote() << "VokReplyCheck:" << what;
    return false;
}

// Judges one value by its rule. Emptiness is settled first, so the cases below can expect
// something to be there; only Structure goes past that test, since it accepts everything anyway.
// The names of table and column serve the message alone.
bool VokReplyCheck::value(const QString& table, const QString& column, const QVariant& value, const Rule& rule)
{
    // Cuts the value to 40 characters, so that a huge one does not fill the log. A map or a list
    // has no text form and shows as nothing.
    const auto wrong = [&] {
        return fail(QStringLiteral("%1.%2 holds %3").arg(table, column, value.toString().left(40)));
    };
    // Text may be empty whatever its optional flag says. For the other kinds an empty value passes
    // only where the rule allows it, so an optional OwnId may be left out without being compared
    // with the user.
    if (isEmptyValue(value) && rule.kind != Structure)
        return rule.optional || rule.kind == Text ? true : wrong();
    switch (rule.kind) {
    case Id:
    case OwnId: {
        QString id;
        if (!idTextOf(value, id) || !vokutils::isObjectId(id))
            return wrong();
        // The comparison comes after the check of the form and is exact, so an id differing only
        // in the case of its letters counts as another user's.
        if (rule.kind == OwnId && id != m_uid)
            return fail(QStringLiteral("%1.%2 names another user").arg(table, column));
        return true;
    }
    case Integer: {
        qint64 number = 0;
        return integerOf(value, number) && number >= rule.min && number <= rule.max ? true : wrong();
    }
    case Flag: {
        if (value.type() == QVariant::Bool)
            return true;
        const QString text = value.toString();
        // The words are taken in lower case only: "true" passes, "TRUE" does not. Text such as "0"
        // or "1" goes on to the integer test below, which also limits numbers to these two.
        if (value.type() == QVariant::String && (text == QLatin1String("true") || text == QLatin1String("false")))
            return true;
        qint64 number = 0;
        return integerOf(value, number) && (number == 0 || number == 1) ? true : wrong();
    }
    case Time: {
        // A server time may come wrapped as {"sec": 1700000000} and is then judged by the number
        // inside. A map of one entry under another name gives an invalid value, and a map of
        // several entries stays a map; integerOf() refuses both.
        const QVariant seconds = value.type() == QVariant::Map && value.toMap().size() == 1
                                     ? value.toMap().value(QStringLiteral("sec"))
                                     : value;
        qint64 time = 0;
        // The upper limit moves with m_now, which leaves room for clocks that differ by up to
        // FutureSlackSecs. For a stamp later than that the whole row is refused, not corrected.
        if (!integerOf(seconds, time) || time < rule.min || time > m_now + FutureSlackSecs)
            return wrong();
        return true;
    }
    case Number: {
        double number = 0;
        return numberOf(value, number) && number >= rule.min && number <= rule.max ? true : wrong();
    }
    case Text:
        return isScalar(value) ? true : wrong();
    case NonEmptyText:
        return value.type() == QVariant::String && !value.toString().trimmed().isEmpty() ? true : wrong();
    case Structure:
        return true;
    }
    // Reached only by a kind that has no case above: it fails instead of passing unchecked.
    return wrong();
}

// Checks one row given as a map: first that the required columns are there, then each column it
// holds. Presence and content are separate tests, so a required column that is there but empty is
// judged by its rule in value().
bool VokReplyCheck::row(const QString& table, const QVariant& element)
{
    if (element.type() != QVariant::Map)
        return fail(QStringLiteral("a row of %1 is no object").arg(table));
    const QVariantMap map = element.toMap();
    const Rules rules = mergedRules(table);
    const QString kind = table.endsWith(QLatin1String("memstats")) ? QStringLiteral("statistics") : table;
    for (const QString& column : requiredColumns().value(kind)) {
        if (!map.contains(column))
            return fail(QStringLiteral("a row of %1 has no %2").arg(table, column));
    }
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const auto found = rules.constFind(it.key());
        if (found != rules.constEnd()) {
            if (!value(table, it.key(), it.value(), found.value()))
                return false;
            continue;
        }
        // A column no rule names is a plain value, a server id or a time.
        const QVariant plain = it.value().type() == QVariant::Map && it.value().toMap().size() == 1
                                   ? it.value().toMap().first()
                                   : it.value();
        if (!isScalar(plain))
            return fail(QStringLiteral("%1.%2 is no plain value").arg(table, it.key()));
    }
    return true;
}

// An empty list passes, as there is nothing in it to refuse. The first bad row ends the check, so
// the caller has to drop the whole list and not just that row.
bool VokReplyCheck::rows(const QString& table, const QVariant& value)
{
    if (value.type() != QVariant::List)
        return fail(QStringLiteral("%1 is no list of rows").arg(table));
    for (const QVariant& element : value.toList()) {
        if (!row(table, element))
            return false;
    }
    return true;
}

// Checks a table sent as text, with the column names in the first line and one row in each line
// after it. The fields are strings, so numbers and flags take the text paths of value(). The work
// that depends on the header alone is done once, before the loop over the rows.
bool VokReplyCheck::textRows(const QString& table, const QString& part)
{
    QStringList lines = part.split(QLatin1Char('\n'));
    // A line break at the end leaves an empty last line after the split, which would otherwise
    // count as a row of one field. Empty lines between rows are kept and must fit the header like
    // any other.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A header without rows passes even when it lacks required columns, since there is no row to
    // store.
    if (lines.size() < 2)
        return true;
    const QStringList header = lines.first().split(QLatin1Char(','));
    // What a row of the header is checked by, found once for all its rows:
    // the required columns it lacks, and the rule of each column a rule
    // names, in the order of the names; a repeated name is checked by its
    // last value, as row() of the row's map would check it. A column no rule
    // names holds text, which is a plain value.
    const QString kind = table.endsWith(QLatin1String("memstats")) ? QStringLiteral("statistics") : table;
    QString missing;
    for (const QString& column : requiredColumns().value(kind)) {
        if (!header.contains(column)) {
            missing = column;
            break;
        }
    }
    // The map sorts the names and keeps the last place of a repeated one. The header "uid,ts,uid"
    // gives ts 1 and uid 2, so field 1 is checked first and then field 2, while field 0 is
    // skipped. This is also the order in which row() walks its map, so both name the same column
    // when several are wrong.
    QMap<QString, int> lastField;
    for (int c = 0; c < header.size(); ++c)
        lastField.insert(header.at(c), c);
    const Rules rules = mergedRules(table);
    QVector<QPair<int, Rule>> checks;
    for (auto it = lastField.constBegin(); it != lastField.constEnd(); ++it) {
        const auto found = rules.constFind(it.key());
        if (found != rules.constEnd())
            checks.append({it.value(), found.value()});
    }
    for (int i = 1; i < lines.size(); ++i) {
        // Asked before every row, so that a long table can be given up quickly. Being stopped
        // counts as a failure: the rows not yet looked at must not pass as checked.
        if (stopped())
            return fail(QStringLiteral("stopped at line %1 of %2").arg(i).arg(table));
        // There is no quoting: a comma inside a text makes one field too many, and the line fails
        // the size test. That test also keeps the lookups by column number below within the list.
        const QStringList fields = lines.at(i).split(QLatin1Char(','));
        if (fields.size() != header.size())
            return fail(QStringLiteral("line %1 of %2 does not fit its header").arg(i).arg(table));
        if (!missing.isEmpty())
            return fail(QStringLiteral("a row of %1 has no %2").arg(table, missing));
        for (const auto& check : qAsConst(checks)) {
            if (!value(table, header.at(check.first), fields.at(check.first), check.second))
                return false;
        }
    }
    return true;
}

// Checks the reply about the user in a fixed order: the server time first, because it can move the
// limit for the times in the rows, then the user's row, then the structures which that row lets
// through unread.
bool VokReplyCheck::userInfo(const QVariantMap& reply)
{
    if (reply.contains(QStringLiteral("serverTime"))) {
        qint64 time = 0;
        if (!integerOf(reply.value(QStringLiteral("serverTime")), time) || time < EarliestServerTime || time > MaxInt)
            return fail(QStringLiteral("the server time is no time"));
        // The server's clock is the one its times are stamped by; this
        // computer's may lag behind it until the reply has been applied.
        m_now = qMax(m_now, time);
    }
    const QVariant user = reply.value(QStringLiteral("user"));
    // A reply without "user" gives an invalid value here, which row() refuses as no object, so the
    // user is required although no separate test says so.
    if (!row(QStringLiteral("users"), user))
        return false;
    const QVariantMap map = user.toMap();
    const QList<QPair<QString, QString>> groups{{QStringLiteral("prefs"), QStringLiteral("userprefs")},
                                                {QStringLiteral("exts"), QStringLiteral("userexts")},
                                                {QStringLiteral("infos"), QStringLiteral("userinfos")}};
    for (const auto& group : groups) {
        // A group that is missing is skipped, but one that is there has to be an object, so a null
        // under "prefs" fails the reply.
        if (map.contains(group.first) && !row(group.second, map.value(group.first)))
            return false;
    }
    const QVariant studyOrder = map.value(QStringLiteral("prefs")).toMap().value(QStringLiteral("study_order"));
    // If "prefs" or the order within it is missing, the lookups give an invalid value and the
    // check is skipped. The rule for "study_order" is Structure, so this is where its shape and
    // entries are looked at.
    if (studyOrder.isValid()) {
        if (studyOrder.type() != QVariant::Map)
            return fail(QStringLiteral("the study order is no object"));
        const QVariantMap orders = studyOrder.toMap();
        for (auto it = orders.constBegin(); it != orders.constEnd(); ++it) {
            // The keys of the map are not checked, only their values: whole numbers from -1 to
            // MaxCode, with an empty one refused because the rule is not optional.
            if (!value(QStringLiteral("userprefs"), QStringLiteral("study_order"), it.value(),
                       Rule{Integer, -1, MaxCode, false}))
                return false;
        }
    }
    if (map.contains(QStringLiteral("schedules"))
        && !rows(QStringLiteral("schedules"), map.value(QStringLiteral("schedules"))))
        return false;
    if (map.contains(QStringLiteral("role"))) {
        if (map.value(QStringLiteral("role")).type() != QVariant::List)
            return fail(QStringLiteral("the user's roles are no list"));
        for (const QVariant& role : map.value(QStringLiteral("role")).toList()) {
            // Only the type is asked for: an empty list of roles passes, and so does a name not
            // known here.
            if (role.type() != QVariant::String)
                return fail(QStringLiteral("a role is no name"));
        }
    }
    for (const char* key : {"md5s", "md5smd5"}) {
        const QVariant md5s = reply.value(QLatin1String(key));
        // A missing or null md5 is allowed, as the server need not name a list. Only the type is
        // checked, so the text may still be something other than an md5, and whoever uses it must
        // test that.
        if (md5s.isValid() && !md5s.isNull() && md5s.type() != QVariant::String)
            return fail(QStringLiteral("the md5 list's md5 is no text"));
    }
    return true;
}

// Checks the time that a sync is stamped with, as a number or as decimal text. It must lie between
// EarliestServerTime and the clock plus the slack, and must also fit 32 bits. The clock is m_now,
// so a server time accepted by userInfo() beforehand widens the limit.
bool VokReplyCheck::syncStamp(const QVariant& stamp)
{
    qint64 time = 0;
    if (!integerOf(stamp, time) || time < EarliestServerTime || time > m_now + FutureSlackSecs || time > MaxInt)
        return fail(QStringLiteral("the sync time %1 is no plausible time").arg(stamp.toString().left(40)));
    return true;
}
