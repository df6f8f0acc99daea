/*
 * Loads the kbases visible to this edition from the core database and answers questions about
 * their ranks, review schemes and views from memory. Queries by iid go through find(), which fills
 * an empty catalogue first and returns a copy. Where a kbase has no rule of its own, built-in
 * defaults apply. The read-write lock guards the catalogue: loadLocked() expects its caller to
 * hold it for writing, while readers take it themselves and so must not be called with it held for
 * writing. update() empties the catalogue, and the next reader loads it again.
 */
#include "vokkbases.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdbprefs.h"
#include "vokkalvo.h"
#include "vokmemrecord.h"
#include "voksqlutil.h"
#include "vokuserprefs.h"

namespace {
// Review intervals in seconds for levels 0 to 14 when a kbase has no row.
const int DefaultIntervals[VokMemRecord::TopLevel] = {0,       300,     900,     2700,     39600,
                                                      46800,   86400,   345600,  345600,   432000,
                                                      1296000, 2592000, 7776000, 15552000, 15552000};

// The editions that name their kbases by app key: the first by prefix, the
// others by the whole key.
const char* const FirstEditionKey = "kalvoen";
const char* const SingleKbaseEditionKeys[] = {"kalvoja", "kalvoko", "kalvofr", "kalvode", "kalvoes"};

// Entries that are not numbers become 0 instead of being dropped, because the position in the row
// stands for the level.
QVector<int> intRow(const QJsonArray& array)
{
    QVector<int> row;
    row.reserve(array.size());
    for (const QJsonValue& value : array)
        row << value.toInt();
    return row;
}

// Adds up the view bits of one level. choice_question counts when it is not 0, the other fields
// when they are 0: question 0, answer 1, notes 0 gives 1 + 8 = 9. A start of -1, the mark for "not
// given", counts as 0.
int viewFlags(const QJsonObject& fields, int start)
{
    int flags = start < 0 ? 0 : start;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        const int value = it.value().toInt();
        const QString& field = it.key();
        if (value != 0) {
            if (field == QLatin1String("choice_question"))
                flags += 16;
        } else if (field == QLatin1String("question")) {
            flags += 1;
        } else if (field == QLatin1String("answer")) {
            flags += 2;
        } else if (field == QLatin1String("notes1")) {
            flags += 4;
        } else if (field == QLatin1String("notes")) {
            flags += 8;
        }
    }
    return flags;
}

int reviewPattern()
{
    return VokUserPrefs::instance()->currentUserPref().review_pattern;
}
} // namespace

// The result is never negative, so callers need to check only the upper end of a scheme list.
int VokKbases::schemeRow(int pattern)
{
    return pattern >= 1 ? pattern - 1 : 0;
}

QVector<int> VokKbases::visibleIds(const QStringList& ids)
{
    // Only positive integers reach the statement; "1,,7," gives 1 and 7.
    QVector<int> result;
    for (const QString& id : ids) {
        bool ok = false;
        const int value = id.trimmed().toInt(&ok);
        if (ok && value > 0)
            result << value;
    }
    return result;
}

// The first source that answers wins: the kalvo row, then the app key, then the settings file. The
// ids are still raw text here; visibleIds() filters them.
QStringList VokKbases::visibleKbaseIds()
{
    QStringList ids = VokKalvo::instance()->kbiids();
    if (!ids.isEmpty())
        return ids;
    const QString key = AppPref::instance()->appKey();
    if (key.startsWith(QLatin1String(FirstEditionKey)))
        return {QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("29")};
    for (const char* edition : SingleKbaseEditionKeys) {
        if (key == QLatin1String(edition))
            return {QStringLiteral("5")};
    }
    // An INI value with commas reads back as a list.
    const QVariant listed = AppPref::instance()->settingsFileValue(QStringLiteral("kbiids"));
    if (listed.type() == QVariant::StringList)
        return listed.toStringList();
    // A single id comes back as plain text. Empty text splits into one empty entry, which
    // visibleIds() drops.
    return listed.toString().split(',');
}

// Reads the table again even when the catalogue is already filled. Returns 0, or -1 when the query
// fails.
int VokKbases::kbaseList()
{
    QWriteLocker lock(&m_lock);
    return loadLocked();
}

// The catalogue is emptied first, so after a failed query it stays empty and the next reader tries
// again. Building the id list takes the VokKalvo mutex while this lock is held; code that holds
// that mutex must not call in here.
int VokKbases::loadLocked()
{
    m_kbases.clear();
    QStringList numbers;
    for (int id : visibleIds(visibleKbaseIds()))
        numbers << QString::number(id);
    // Without a usable id there is no condition, and every kbase in the table is loaded.
    const QString condition = numbers.isEmpty() ? QString() : QStringLiteral(" where iid in(%1)").arg(numbers.join(','));
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("core")));
    if (!query.exec(QStringLiteral("SELECT _id, name, type, has_guide, pronounced, read_aided, dict_bkid, "
                                   "new_weight, review_weight, finish_weight, lang_code, settings, iid, "
                                   "rel_kbiid, voice_pkiid FROM kbases %1")
                        .arg(condition))) {
        qWarning() << "VokBooks::kbaseList" << query.lastError();
        return -1;
    }
    // The value numbers follow the column order of the SELECT above; a new column belongs at its
    // end, or the numbers must move with it.
    while (query.next()) {
        VokKbase k;
        k._id = query.value(0).toString();
        // The name is translated once, at load time, and keeps that language until the catalogue
        // is loaded again.
        k.name = ownKbaseName(query.value(1).toString());
        k.type = query.value(2).toInt();
        k.has_guide = query.value(3).toBool();
        k.pronounced = query.value(4).toInt();
        k.read_aided = query.value(5).toBool();
        k.dict_bkid = query.value(6).toString();
        // Weights of 0 or less, or missing ones, leave the defaults of VokKbase in place: 10, 5
        // and 20.
        if (query.value(7).toInt() > 0)
            k.new_weight = query.value(7).toInt();
        if (query.value(8).toInt() > 0)
            k.review_weight = query.value(8).toInt();
        if (query.value(9).toInt() > 0)
            k.finish_weight = query.value(9).toInt();
        k.lang_code = query.value(10).toString();
        parseSettings(query.value(11).toString().toUtf8(), k);
        k.iid = query.value(12).toInt();
        k.rel_kbiid = query.value(13).toInt();
        k.voice_pkiid = query.value(14).toInt();
        m_kbases.append(k);
    }
    return 0;
}

// The read lock cannot be turned into a write lock, so it is released first. The second check is
// needed because another thread may have loaded in between. An empty result is not remembered:
// each call then queries again.
void VokKbases::ensureLoaded()
{
    {
        QReadLocker lock(&m_lock);
        if (!m_kbases.isEmpty())
            return;
    }
    QWriteLocker lock(&m_lock);
    if (m_kbases.isEmpty())
        loadLocked();
}

QVector<VokKbase> VokKbases::kbases()
{
    ensureLoaded();
    QReadLocker lock(&m_lock);
    return m_kbases;
}

// An unknown iid gives a default record with iid 0, type 0 and no schemes, so the methods built on
// it fall back to their defaults.
VokKbase VokKbases::find(int iid)
{
    ensureLoaded();
    QReadLocker lock(&m_lock);
    for (const VokKbase& k : qAsConst(m_kbases)) {
        if (k.iid == iid)
            return k;
    }
    return VokKbase();
}

// The test for 0 is needed because the default record that find() returns for a miss has iid 0 and
// would match.
bool VokKbases::contains(int iid)
{
    return iid != 0 && find(iid).iid == iid;
}

VokKbase VokKbases::kbase(int iid)
{
    return find(iid);
}

// Appends to the list without clearing it; the result counts only the entries added here.
int VokKbases::evaluableKbases(QVector<VokKbase>& list)
{
    int count = 0;
    for (const VokKbase& k : kbases()) {
        if (k.pronounced == 1) {
            list.append(k);
            ++count;
        }
    }
    return count;
}

bool VokKbases::hasDictBook()
{
    for (const VokKbase& k : kbases()) {
        if (!k.dict_bkid.isEmpty())
            return true;
    }
    return false;
}

QString VokKbases::dictBookId(int iid)
{
    return kbase(iid).dict_bkid;
}

// Type 1 is split by pronounced, type 3 stands alone, and anything else, including an unknown
// kbase, gives -1.
int VokKbases::kbaseKind(int iid)
{
    const VokKbase k = kbase(iid);
    if (k.type == 1 && k.pronounced == 1)
        return 0;
    if (k.type == 1 && k.pronounced == 2)
        return 1;
    if (k.type == 3)
        return 2;
    return -1;
}

// If several kbases match, the first in load order wins; the query sets no order.
int VokKbases::kbaseIdByLanguage(const QString& languageCode, int subType)
{
    for (const VokKbase& k : kbases()) {
        if (k.lang_code == languageCode && k.pronounced == subType)
            return k.iid;
    }
    return 0;
}

// Each word is repeated as a literal inside tr() because lupdate collects only literals. Unlike
// the kbase name, rank names are translated at each call of levelNames().
QString VokKbases::ownRankName(const QString& name)
{
    // The program's own kbases name their ranks with the program's words:
    // those read in the edition's language like every other text.
    if (name == QLatin1String("Learning"))
        return tr("Learning");
    if (name == QLatin1String("Almost"))
        return tr("Almost");
    if (name == QLatin1String("Finished"))
        return tr("Finished");
    if (name == QLatin1String("Known"))
        return tr("Known");
    return name;
}

QString VokKbases::ownKbaseName(const QString& name)
{
    // The program's own word stock, named in the edition's language.
    if (name == QLatin1String("English"))
        return tr("English");
    return name;
}

// Maps rank numbers to names. The fixed entries are inserted last, so they replace a kbase rank
// that uses the same number, such as 0. The built-in ranks are 1, 3, 4 and 5, the same that
// rankOfLevel() gives; there is no 2.
QMap<int, QString> VokKbases::levelNames(int iid)
{
    QMap<int, QString> names;
    const VokKbase k = kbase(iid);
    for (const VokRank& rank : k.ranks)
        names.insert(rank.rank, ownRankName(rank.name));
    if (k.ranks.isEmpty()) {
        names.insert(1, tr("Learning"));
        names.insert(3, tr("Almost"));
        names.insert(4, tr("Finished"));
        names.insert(5, tr("Known"));
    }
    names.insert(-100, tr("All"));
    names.insert(0, tr("Tobe remember"));
    names.insert(-101, tr("NoLearned"));
    names.insert(-1, tr("Ignore"));
    names.insert(-2, tr("Emphasis"));
    names.insert(-3, tr("Unknown"));
    return names;
}

// A rank without a name gives an empty string.
QString VokKbases::levelName(int iid, int rank)
{
    return levelNames(iid).value(rank);
}

// The kbase's own ranks come first. A positive level that none of them lists falls through to the
// built-in split, where level 9 gives rank 3. Levels 0, -1 and -101 stand for themselves; whatever
// is left, such as -2 or 16, gives -3.
int VokKbases::rankOfLevel(int iid, int level)
{
    if (level >= 1) {
        for (const VokRank& rank : kbase(iid).ranks) {
            if (rank.levels.contains(level))
                return rank.rank;
        }
    }
    if (level == 0 || level == -1 || level == -101)
        return level;
    if (level >= 1 && level <= 7)
        return 1;
    if (level == 8 || level == 9)
        return 3;
    if (level >= 10 && level <= 14)
        return 4;
    if (level == VokMemRecord::TopLevel)
        return 5;
    return -3;
}

// Gives the lowest and highest level of a rank, both included. The levels of a kbase rank may be
// unsorted, and gaps are covered: 5, 1, 2 gives 1 to 5. A rank that is missing or lists no levels
// takes the built-in range, which must agree with the split in rankOfLevel().
QPair<int, int> VokKbases::levelRange(int iid, int rank)
{
    if (rank > 0) {
        for (const VokRank& entry : kbase(iid).ranks) {
            if (entry.rank != rank || entry.levels.isEmpty())
                continue;
            const int low = *std::min_element(entry.levels.begin(), entry.levels.end());
            const int high = *std::max_element(entry.levels.begin(), entry.levels.end());
            if (low <= VokMemRecord::TopLevel)
                return {low, high};
            break;
        }
    }
    switch (rank) {
    case -101:
    case 0:
        return {0, 0};
    case -1:
        return {-1, -1};
    case 1:
        return {1, 7};
    case 3:
        return {8, 9};
    case 4:
        return {10, 14};
    case 5:
        return {VokMemRecord::TopLevel, VokMemRecord::TopLevel};
    default:
        // Low lies above high on purpose of the result: no level fits an unknown rank, such as a
        // built-in 2.
        return {VokMemRecord::TopLevel, -1};
    }
}

int VokKbases::rankMinLevel(int iid, int rank)
{
    return levelRange(iid, rank).first;
}

// Each range ends at the top level; the mode only picks the lower end. With the built-in ranks
// mode 0 starts at 10, and modes 1 and 2 both start at 1. They differ once a kbase moves the start
// of its rank 1.
QPair<int, int> VokKbases::modeLevelRange(int iid, int mode)
{
    switch (mode) {
    case 0:
        return {rankMinLevel(iid, 4), VokMemRecord::TopLevel};
    case 1:
        return {1, VokMemRecord::TopLevel};
    case 2:
        return {rankMinLevel(iid, 1), VokMemRecord::TopLevel};
    default:
        return {VokMemRecord::IgnoredLevel, VokMemRecord::TopLevel};
    }
}

int VokKbases::currentReviewPattern()
{
    return reviewPattern();
}

int VokKbases::reviewInterval(int iid, int level)
{
    return reviewInterval(iid, level, reviewPattern());
}

// A scheme row of the kbase replaces the defaults as a whole: a level missing from it gives 0, not
// the default. The defaults apply only when the kbase has no row for the pattern, where level 3
// gives 2700 seconds, or 45 minutes. Level 0 and the top level give 0 either way.
int VokKbases::reviewInterval(int iid, int level, int pattern)
{
    const VokKbase k = kbase(iid);
    const int row = schemeRow(pattern);
    if (row < k.review_schemes.size()) {
        const QVector<int>& entries = k.review_schemes.at(row);
        return level >= 1 && level <= 14 && entries.size() > level ? entries.at(level) : 0;
    }
    return level >= 1 && level < VokMemRecord::TopLevel ? DefaultIntervals[level] : 0;
}

// The row is indexed by the level itself, from 0 to 14. Without an entry the step is 1.
int VokKbases::upgradeStep(int iid, int level)
{
    const VokKbase k = kbase(iid);
    const int row = schemeRow(reviewPattern());
    if (row >= k.upgrade_schemes.size() || level < 0 || level > 14)
        return 1;
    const QVector<int>& entries = k.upgrade_schemes.at(row);
    return entries.size() <= level ? 1 : entries.at(level);
}

// Unlike in upgradeStep(), entry 0 belongs to level 1, so level 15 reads entry 14. A missing entry
// and a stored -1 both give 0.
int VokKbases::downgradeStep(int iid, int level)
{
    const VokKbase k = kbase(iid);
    const int row = schemeRow(reviewPattern());
    if (row >= k.downgrade_schemes.size() || level < 1 || level > 15)
        return 0;
    const QVector<int>& entries = k.downgrade_schemes.at(row);
    if (entries.size() < level)
        return 0;
    return entries.at(level - 1) == -1 ? 0 : entries.at(level - 1);
}

int VokKbases::targetView(int iid, int level)
{
    const VokKbase k = kbase(iid);
    // For this kind of kbase the atoq preference goes before the kbase's own flags. Both values
    // contain the bit 16 that defaultQuestionType() tests.
    if (k.type == 1 && k.pronounced == 1) {
        const int atoq = VokDbPrefs::instance()->value(QStringLiteral("atoq")).toInt();
        if (atoq == 1)
            return 26;
        if (atoq == 2)
            return 29;
    }
    if (level < -1)
        return 10;
    const QVector<int>& flags = k.target_view_schemes;
    // Flags sit at index level + 1. A level that is not given takes the entry of level -1, and if
    // that is missing too, 10. With flags 9, -1, 3, level 1 gives 3, while levels 0 and 5 give 9.
    if (level + 1 < flags.size() && flags.at(level + 1) != -1)
        return flags.at(level + 1);
    if (flags.isEmpty())
        return 10;
    return flags.at(0) == -1 ? 10 : flags.at(0);
}

// Only kbases of kind 0 have a choice here. Preference 0 leaves the decision to the view flags of
// the level; the others are fixed and ignore the level.
int VokKbases::defaultQuestionType(int iid, int level)
{
    if (kbaseKind(iid) != 0)
        return 0;
    switch (VokUserPrefs::instance()->currentUserPref().def_qtype) {
    case 0:
        return (targetView(iid, level) & 16) ? 16 : 0;
    case 1:
        return 16;
    case 3:
        return 6;
    case 4:
        return 18;
    case 5:
        return 19;
    case 6:
        return 20;
    default:
        return 0;
    }
}

// Adds to the lists of k, so it needs a fresh record: a second call would append the schemes and
// ranks again. Text that is not a JSON object leaves k as it was, and unknown keys are ignored.
void VokKbases::parseSettings(const QByteArray& json, VokKbase& k)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString& key = it.key();
        const QJsonValue value = it.value();
        if (key == QLatin1String("answer_prefixes")) {
            for (const QJsonValue& prefix : value.toArray())
                k.answer_prefixes << prefix.toVariant().toString();
        } else if (key == QLatin1String("review_schemes")) {
            for (const QJsonValue& row : value.toArray())
                k.review_schemes << intRow(row.toArray());
        } else if (key == QLatin1String("downgrade_schemes")) {
            for (const QJsonValue& row : value.toArray())
                k.downgrade_schemes << intRow(row.toArray());
        } else if (key == QLatin1String("upgrade_schemes")) {
            for (const QJsonValue& row : value.toArray())
                k.upgrade_schemes << intRow(row.toArray());
        } else if (key == QLatin1String("target_view_schemes")) {
            const QJsonObject levels = value.toObject();
            for (auto level = levels.constBegin(); level != levels.constEnd(); ++level) {
                const int n = level.key().toInt();
                if (n < VokMemRecord::IgnoredLevel || n > VokMemRecord::TopLevel)
                    continue;
                // Levels can come in any order, since JSON object keys are sorted as text. The
                // list grows just far enough, with -1 for the gaps: level 1 needs three entries.
                while (k.target_view_schemes.size() < n + 2)
                    k.target_view_schemes << -1;
                k.target_view_schemes[n + 1] = viewFlags(level.value().toObject(), k.target_view_schemes.at(n + 1));
            }
        } else if (key == QLatin1String("ranks")) {
            for (const QJsonValue& entry : value.toArray()) {
                const QJsonObject rankObject = entry.toObject();
                VokRank rank;
                rank.rank = rankObject.value(QStringLiteral("rank")).toInt();
                rank.name = rankObject.value(QStringLiteral("name")).toString();
                for (const QJsonValue& level : rankObject.value(QStringLiteral("levels")).toArray()) {
                    const int n = level.toInt();
                    // Levels outside the range are dropped. A rank may end up with none; it keeps
                    // its name, but levelRange() passes over it.
                    if (n >= 1 && n <= VokMemRecord::TopLevel)
                        rank.levels << n;
                }
                k.ranks << rank;
            }
        } else if (key == QLatin1String("def_study_order")) {
            k.def_study_order = value.toInt();
        }
    }
}

// A failed row does not stop the others. The result is the negative number of failures: two failed
// rows out of five give -2.
int VokKbases::update(const QVariantList& rows)
{
    int failed = 0;
    {
        // Cleared and written under one lock: a reader that loaded between
        // the two would keep the old rows until the next update.
        QWriteLocker lock(&m_lock);
        m_kbases.clear();
        for (const QVariant& row : rows) {
            if (saveKbase(row.toMap()) < 0)
                ++failed;
        }
    }
    // Emitted after the lock is released, so a directly connected slot can read the catalogue
    // without a deadlock.
    emit catalogueChanged();
    return failed ? -failed : 0;
}

// Neither locks nor clears the catalogue; update() does both around it. It must not call the
// readers, which would wait for the lock that update() holds.
int VokKbases::saveKbase(const QVariantMap& serverRow)
{
    QVariantMap row = serverRow;
    // The loader takes the schemes, prefixes and ranks from the settings column, so separate
    // copies in the server's row are not written.
    for (const char* key : {"answer_prefixes", "review_schemes", "downgrade_schemes", "upgrade_schemes",
                            "target_view_schemes", "ranks", "jsondata"})
        row.remove(QLatin1String(key));
    const QVariant::Type settingsType = row.value(QStringLiteral("settings")).type();
    // Settings that arrive as a map or list are stored as compact JSON text, the form
    // parseSettings() reads. Text passes through unchanged.
    if (settingsType == QVariant::Map || settingsType == QVariant::List) {
        const QVariant settings = row.value(QStringLiteral("settings"));
        const QJsonDocument document = settings.type() == QVariant::List
                                           ? QJsonDocument(QJsonArray::fromVariantList(settings.toList()))
                                           : QJsonDocument(QJsonObject::fromVariantMap(settings.toMap()));
        row.insert(QStringLiteral("settings"), QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    }
    return VokSqlUtil::updateRow(QStringLiteral("kbases"), row, VokSqlCondition(),
                                 VokDatabase::instance()->connection(QStringLiteral("core")));
}
