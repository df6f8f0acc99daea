/*
 * Answers questions about users from the database and applies the sync server's user reply to it.
 * localUser() keeps the last record found and the last id found missing, both tied to their file
 * and guarded by m_mutex. A reply goes from saveFromServer() to saveUser(), which spreads the
 * nested groups over their own tables, writes the rest to users and then calls clearCache(). A
 * lookup that overlaps such a clear returns its result without keeping it.
 */
#include "vokusers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "apppref.h"
#include "vokclock.h"
#include "vokdatabase.h"
#include "vokdatahost.h"
#include "vokdbprefs.h"
#include "voklog.h"
#include "vokschedules.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"
#include "vokuserprefs.h"

namespace {
// Keys of the user map's groups that are kept as database preferences.
const QMap<QString, QString>& preferenceKeys()
{
    static const QMap<QString, QString> keys{{QStringLiteral("exts"), QStringLiteral("market_code")},
                                             {QStringLiteral("infos"), QStringLiteral("avatar")}};
    return keys;
}
} // namespace

void VokUsers::clearCache()
{
    // Emptying the two ids is enough to miss both checks in localUser(), which demand a non-empty
    // uid. The new generation stops a lookup already under way from storing what it read.
    QMutexLocker lock(&m_mutex);
    m_cache.userId.clear();
    m_absentUid.clear();
    ++m_cacheGeneration;
}

VokUser VokUsers::localUser(const QString& uid)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    const QString file = db.databaseName();
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The file is part of the match because the same uid can have a different row, or none, in
        // another user file.
        if (!uid.isEmpty() && uid == m_cache.userId && file == m_cacheFile)
            return m_cache;
        if (!uid.isEmpty() && uid == m_absentUid && file == m_absentFile)
            return absentUser();
        generation = m_cacheGeneration;
    }
    if (!db.isOpen() || uid.isEmpty()) {
        // No lookup is possible here, so the kept record comes back whoever it belongs to. A
        // caller that needs uid's own record must compare userId, as currentNotebookId() does.
        QMutexLocker lock(&m_mutex);
        return m_cache;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT username, email, grpid, vip, notebkid from users where _id = ? LIMIT 1"));
    query.addBindValue(uid);
    if (!query.exec()) {
        qWarning() << "VokUsers::localUser:" << query.lastError();
        QMutexLocker lock(&m_mutex);
        return m_cache;
    }
    if (!query.next()) {
        QMutexLocker lock(&m_mutex);
        // A clear since the start means the row may have been written meanwhile. With generation 7
        // at the start and 8 now, the absence is not recorded and the next call queries again.
        if (generation == m_cacheGeneration) {
            m_absentUid = uid;
            m_absentFile = file;
        }
        return absentUser();
    }
    VokUser user;
    {
        QMutexLocker lock(&m_mutex);
        user = m_cache;
    }
    user.userId = uid;
    user.username = query.value(0).toString();
    user.email = query.value(1).toString();
    user.grpid = query.value(2).toInt();
    user.vip = query.value(3).toInt();
    user.notebkid = query.value(4).toString();
    // The group names live in the reference database, which may not be open
    // yet: the name then stays empty and the next read fills it.
    const QSqlDatabase core = VokDatabase::instance()->connection(QStringLiteral("core"));
    if (core.isOpen()) {
        QSqlQuery group(core);
        group.prepare(QStringLiteral("SELECT name from groups where grpid = ? LIMIT 1"));
        group.addBindValue(user.grpid);
        if (!group.exec())
            qWarning() << "VokUsers::localUser.groups:" << group.lastError();
        else if (group.next())
            user.groupName = group.value(0).toString();
    }
    QMutexLocker lock(&m_mutex);
    if (generation == m_cacheGeneration) {
        m_cache = user;
        m_cacheFile = file;
    }
    return user;
}

VokUser VokUsers::absentUser()
{
    // A user without a row (the visitor on a fresh installation) gets the
    // empty record: the kept record is another user's, whose name and
    // notebook are not this user's to show.
    return VokUser();
}

QString VokUsers::currentNotebookId()
{
    const QString uid = AppPref::instance()->currentUserId();
    if (uid.isEmpty())
        return QString();
    // The kept record may be another user's: only the current user's own
    // row names the current notebook.
    const VokUser user = localUser(uid);
    return user.userId == uid ? user.notebkid : QString();
}

// The column name becomes part of the SQL text, because an identifier cannot be bound, so callers
// pass fixed names. A closed database, a failed query, a missing row and a NULL all give an empty
// string.
QString VokUsers::columnById(const char* column, const char* logName, const QString& uid) const
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return QString();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %1 from users where users._id = ?").arg(QLatin1String(column)));
    query.addBindValue(uid);
    if (!query.exec()) {
        qWarning() << logName << query.lastError();
        return QString();
    }
    return query.next() ? query.value(0).toString() : QString();
}

QString VokUsers::nameById(const QString& uid) const
{
    return columnById("username", "VokUsers::nameById:", uid);
}

QString VokUsers::emailById(const QString& uid) const
{
    return columnById("email", "VokUsers::emailById:", uid);
}

QString VokUsers::idByEmail(const QString& email, const QSqlDatabase& connection) const
{
    QSqlQuery query(VokSqlUtil::resolve(connection));
    // There is no ORDER BY, so if several users share the address, the database decides which one
    // is returned. An empty result stands for no match and for a failed query alike.
    query.prepare(QStringLiteral("SELECT _id from users where users.email = ?"));
    query.addBindValue(email);
    if (!query.exec()) {
        qWarning() << "VokUsers::idByEmail:" << query.lastQuery() << "," << query.lastError();
        return QString();
    }
    return query.next() ? query.value(0).toString() : QString();
}

// Grade 0 falls back to the translated Normal User when the core database is closed, the query
// fails or the name is empty. Other grades give an empty string in those cases.
QString VokUsers::vipNameByindex(int grade) const
{
    const QSqlDatabase core = VokDatabase::instance()->connection(QStringLiteral("core"));
    QString name;
    if (!core.isOpen())
        return grade == 0 ? QCoreApplication::translate("VokUsers", "Normal User") : name;
    QSqlQuery query(core);
    query.prepare(QStringLiteral("SELECT name from vip_indexes where grade = ?"));
    query.addBindValue(grade);
    if (!query.exec())
        qWarning() << "VokUsers::vipNameByindex:" << query.lastError() << "," << query.lastQuery();
    else if (query.next())
        name = query.value(0).toString();
    // No row is no error: the visitor and users without a grade have none.
    if (grade == 0 && name.isEmpty())
        return QCoreApplication::translate("VokUsers", "Normal User");
    return name;
}

int VokUsers::studyOrder(const QString& uid) const
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return 0;
    // Asked for every due page: prepared once per connection.
    QSqlQuery* query = VokStatementCache::query(db, QStringLiteral("SELECT review_order from userprefs where uid = ?"));
    if (!query)
        return 0;
    query->addBindValue(uid);
    if (!query->exec()) {
        qWarning() << "VokUsers::studyOrder:" << query->lastError();
        return 0;
    }
    const int order = query->next() ? query->value(0).toInt() : 0;
    // The statement stays in the cache after this call, so the value is copied out first and
    // finish() then ends the read instead of leaving it open on the file.
    query->finish();
    return order;
}

bool VokUsers::userRole(const QString& uid) const
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return false;
    // Callers pass the user's object id, so the row is found by _id (the
    // integer id column never equals an object id).
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT grpid,role from users where users._id = ?"));
    query.addBindValue(uid);
    if (!query.exec() || !query.next())
        return false;
    if (query.value(0).toInt() == 1)
        return true;
    // saveUser() joins the roles with this same separator. Whole entries are compared without
    // regard to case: editor|Admin counts, administrator alone does not.
    const QStringList roles = query.value(1).toString().split('|');
    return roles.contains(QStringLiteral("admin"), Qt::CaseInsensitive)
           || roles.contains(QStringLiteral("manager"), Qt::CaseInsensitive);
}

QVariantMap VokUsers::data() const
{
    QVariantMap row;
    QSqlDatabase db = VokDatabase::instance()->connection();
    const QString uid = AppPref::instance()->currentUserId();
    if (!db.isOpen() || uid.isEmpty())
        return row;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select * from users where _id = ?"));
    query.addBindValue(uid);
    if (!query.exec()) {
        qWarning() << "VokUsers::data:" << query.lastQuery();
        return row;
    }
    if (!query.next())
        return row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), record.value(i));
    return row;
}

// The id sits one level down: an _id holding a map whose $id is abc gives abc. A missing _id, or
// one that is plain text, gives an empty string.
QString VokUsers::objectIdOf(const QVariantMap& map)
{
    return map.value(QStringLiteral("_id")).toMap().value(QStringLiteral("$id")).toString();
}

// The clock offset and the md5 value are applied even when the reply has no user map or its write
// failed; the return value and the study-order move depend on that write. An empty reply changes
// nothing.
bool VokUsers::saveFromServer(const QVariant& reply, int requestTime, const QByteArray& sentPrefs)
{
    const QVariantMap map = reply.toMap();
    if (map.isEmpty())
        return false;
    QVariantMap user = map.value(QStringLiteral("user")).toMap();
    bool result = false;
    if (!user.isEmpty()) {
        if (saveUser(user, sentPrefs) < 0) {
            qWarning() << "update user table failed.";
            VokLog::error(QStringLiteral("update user table failed."));
        } else {
            result = true;
        }
    }
    if (requestTime != 0) {
        const int serverTime = map.value(QStringLiteral("serverTime")).toInt();
        if (serverTime > 0) {
            // The formula needs requestTime in seconds from this same clock. Sent at 1000 and
            // answered at 1010 with serverTime 1205, the midpoint is 1005 and the offset is 1205 +
            // 5 - 1010 = 200.
            const qint64 now = VokClock::instance()->utcNow().toSecsSinceEpoch();
            // The server read its clock half-way between request and reply.
            AppPref::instance()->setTimeOffset(static_cast<int>(serverTime + (now - requestTime) / 2 - now));
        }
    }
    // The server names the md5 of its pack md5 list "md5s"; older servers
    // sent it as "md5smd5" only.
    const QVariant md5s = map.value(QStringLiteral("md5s"));
    // The fallback depends on md5s being present, not on its content: an empty md5s is passed on
    // as it is.
    VokDataHost::get().setMd5s(md5s.isValid() ? md5s.toString() : map.value(QStringLiteral("md5smd5")).toString());
    // This has to follow saveUser(): a study order still waiting in the settings then replaces the
    // skin_id just merged, and saveData() marks the row unsynced for upload.
    if (result)
        VokUserPrefs::instance()->migrateStudyOrder(objectIdOf(user));
    return result;
}

// Writes one nested group of the reply to its own table under the user's id. The value of key is
// put aside in prefs, so that saveUser() can store the collected values together. A group left out
// of the reply leaves its table untouched.
void VokUsers::mergeGroup(QVariantMap& user, const QString& member, const QString& table, const QString& key,
                          QMap<QString, QString>& prefs)
{
    if (!user.contains(member))
        return;
    QVariantMap group = user.value(member).toMap();
    group.insert(QStringLiteral("uid"), user.value(QStringLiteral("_id")));
    const QString uid = vokutils::variantMapToString(group.value(QStringLiteral("uid")));
    VokSqlUtil::updateRow(table, group, VokSqlCondition(QStringLiteral("uid = ?"), {uid}));
    if (group.contains(key))
        prefs.insert(key, group.value(key).toString());
}

// Changes user in place: the nested groups are stored and removed, role becomes text, and what is
// left is written as the users row. The result is that of this last write, which saveFromServer()
// tests for a negative value.
int VokUsers::saveUser(QVariantMap& user, const QByteArray& sentPrefs)
{
    const QString uid = objectIdOf(user);
    QMap<QString, QString> prefs;
    mergeGroup(user, QStringLiteral("exts"), QStringLiteral("userexts"), preferenceKeys().value("exts"), prefs);
    mergeGroup(user, QStringLiteral("infos"), QStringLiteral("userinfos"), preferenceKeys().value("infos"), prefs);
    if (user.contains(QStringLiteral("schedules")))
        VokSchedules::instance()->saveFromServer(user.value(QStringLiteral("schedules")), uid);
    if (user.contains(QStringLiteral("prefs"))) {
        QVariantMap userPrefs = user.value(QStringLiteral("prefs")).toMap();
        // study_order holds values by application key. With an entry of 3 under this program's
        // appKey(), skin_id becomes 3 before the merge; without one, a skin_id in the reply stays
        // as sent.
        const QVariantMap studyOrder = userPrefs.value(QStringLiteral("study_order")).toMap();
        const QString appKey = AppPref::instance()->appKey();
        if (studyOrder.contains(appKey))
            userPrefs.insert(QStringLiteral("skin_id"), studyOrder.value(appKey));
        VokUserPrefs::instance()->saveFromServer(userPrefs, uid, sentPrefs);
    }
    // The list is flattened to one string, so admin and editor are stored as admin|editor, the
    // form that userRole() splits again.
    if (user.contains(QStringLiteral("role"))) {
        QStringList roles;
        for (const QVariant& role : user.value(QStringLiteral("role")).toList())
            roles << role.toString();
        user.insert(QStringLiteral("role"), roles.join('|'));
    }
    if (!prefs.isEmpty())
        VokDbPrefs::instance()->setValues(prefs, 1);
    // Those groups are kept in their own tables above; they are no columns
    // of the users row.
    for (const char* group : {"exts", "infos", "schedules", "prefs"})
        user.remove(QLatin1String(group));
    const int updated = VokSqlUtil::updateRow(QStringLiteral("users"), user, VokSqlCondition());
    // Cleared after the write: a read between a clear and the write would
    // keep the old row.
    clearCache();
    return updated;
}
