/*
 * Reads and writes one user's row of userprefs and exchanges it with the sync server.
 * userPrefById() returns the kept record while the change stamp, user and file name match;
 * otherwise readUserPref() lays the stored columns and key-value entries over the defaults.
 * Setters go through saveData(), which marks the row unsynced. dataForSync() builds the upload,
 * and saveFromServer() calls it again to see whether anything changed since the request.
 * m_keptMutex guards the kept record, which forget() drops when a user file is opened.
 */
#include "vokuserprefs.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokdbprefs.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"

namespace {
void logFailure(const char* what, const QSqlQuery& query)
{
    qWarning() << what << query.lastQuery() << ";" << query.lastError();
}
} // namespace

// The map is also the list of entries fetched from VokDbPrefs and of keys stripped from the
// server's row, so a key added here takes part in reading, upload and merge.
QMap<QString, QString> VokUserPrefs::defaults()
{
    static const QMap<QString, QString> values{{QStringLiteral("atoq"), QStringLiteral("0")},
                                               {QStringLiteral("qtype"), QStringLiteral("0")}};
    return values;
}

// A failed query, a missing row and a NULL or non-numeric column all end in the struct's own
// default, 0. The key-value entries and the kept record are not consulted.
int VokUserPrefs::reviewPattern(const QString& uid, const QSqlDatabase& db)
{
    VokUserPref pref;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select review_pattern from userprefs where uid = ?"));
    query.addBindValue(uid);
    if (!query.exec()) {
        logFailure("VokUserPrefs::reviewPattern ", query);
        return pref.review_pattern;
    }
    bool ok = false;
    const int pattern = query.next() ? query.value(0).toString().trimmed().toInt(&ok) : 0;
    return ok ? pattern : pref.review_pattern;
}

VokUserPrefs::VokUserPrefs()
{
    // Another file under the same connection name starts its own counts.
    connect(VokDatabase::instance(), &VokDatabase::userFileOpened, this, &VokUserPrefs::forget, Qt::DirectConnection);
}

void VokUserPrefs::forget()
{
    QMutexLocker lock(&m_keptMutex);
    m_kept = false;
}

VokUserPref VokUserPrefs::userPrefById(const QString& uid)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    // Other threads read afresh: the change stamp below can be compared only within one
    // connection, and the kept record belongs to the owner thread's.
    if (!db.isOpen() || !VokDatabase::instance()->isOwnerThread())
        return readUserPref(uid, db);
    // The file's data version changes with every write of another
    // connection, the connection's count of changes with every write of its
    // own, whichever code made it.
    qint64 version = -1;
    const QString versionSql =
        QStringLiteral("SELECT (SELECT data_version FROM pragma_data_version()), total_changes()");
    if (QSqlQuery* query = VokStatementCache::query(db, versionSql)) {
        // The data version fills the bits from 40 up and the change count those below, so a step
        // in either gives a new stamp: version 3 with 5 changes gives 3298534883333. If the query
        // yields nothing, version stays -1 and the record is neither used nor kept.
        if (query->exec() && query->next())
            version = (query->value(0).toLongLong() << 40) ^ query->value(1).toLongLong();
        query->finish();
    }
    {
        QMutexLocker lock(&m_keptMutex);
        if (m_kept && version >= 0 && m_keptVersion == version && m_keptUid == uid && m_keptFile == db.databaseName())
            return m_keptPref;
        m_kept = false;
    }
    // The stamp was taken before this read. A write that lands in between leaves the record filed
    // under the older stamp, so the next call reads again instead of returning stale values.
    const VokUserPref pref = readUserPref(uid, db);
    if (version >= 0) {
        QMutexLocker lock(&m_keptMutex);
        m_kept = true;
        m_keptUid = uid;
        m_keptFile = db.databaseName();
        m_keptVersion = version;
        m_keptPref = pref;
    }
    return pref;
}

// Starts from the defaults and replaces what is stored, so a closed database or a failed query
// still gives a usable record. Without a row the key-value entries are still applied.
VokUserPref VokUserPrefs::readUserPref(const QString& uid, const QSqlDatabase& db)
{
    VokUserPref pref;
    pref.extras = defaults();
    if (!db.isOpen())
        return pref;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select skin_id, review_order, review_pattern, easyread, show_new_answer,def_qtype,"
                                 "pause_yes, pause_no from userprefs where uid = ?"));
    query.addBindValue(uid);
    if (!query.exec()) {
        logFailure("VokUserPrefs::userPrefById ", query);
        return pref;
    }
    if (query.next()) {
        // A column left empty (NULL, or "" as the server sends an unset
        // value) keeps the default: an empty pause is no pause of 0 ms.
        auto read = [&query](int column, int& value) {
            const QVariant stored = query.value(column);
            bool ok = false;
            // Stored text 500 sets pause_yes to 500; NULL, an empty string or abc leaves it at
            // 1000.
            const int number = stored.toString().trimmed().toInt(&ok);
            if (!stored.isNull() && ok)
                value = number;
        };
        read(0, pref.skin_id);
        read(1, pref.review_order);
        read(2, pref.review_pattern);
        read(3, pref.easyread);
        read(4, pref.show_new_answer);
        read(5, pref.def_qtype);
        read(6, pref.pause_yes);
        read(7, pref.pause_no);
    }
    // The read ends here, not when the function returns: the prefs below are
    // another statement, and the row is read whole.
    query.finish();
    // This follows the columns so that a stored qtype wins: a def_qtype column of 2 with an entry
    // of 1 gives 1. Keys that values() does not return keep their default.
    const QMap<QString, QString> stored = VokDbPrefs::instance()->values(defaults().keys());
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        pref.extras.insert(it.key(), it.value());
        if (it.key() == QLatin1String("qtype"))
            pref.def_qtype = it.value().toInt();
    }
    return pref;
}

VokUserPref VokUserPrefs::currentUserPref()
{
    return userPrefById(AppPref::instance()->currentUserId());
}

// Looks the row up by uid first, because a missing row needs an insert while an existing one is
// updated by its id. A closed database or a failed statement gives false.
bool VokUserPrefs::saveData(const QString& uid, const QString& column, int value)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return false;
    QSqlQuery select(db);
    select.prepare(QStringLiteral("select id from userprefs where uid = ?"));
    select.addBindValue(uid);
    if (!select.exec())
        return false;
    if (!select.next())
        return insertDefaults(uid, column, value);
    const int id = select.value(0).toInt();
    select.finish();
    // The column is a name from the caller: only a real column is written.
    if (!VokDatabase::instance()->isValidField(QStringLiteral("userprefs"), column, db))
        return false;
    QSqlQuery update(db);
    // A column name cannot be a bound parameter, so it is quoted into the text after the check
    // above. With sync = 0 dataForSync() picks the row up for the next upload.
    update.prepare(QStringLiteral("UPDATE userprefs SET %1 = ?, ts = ?, sync = 0 WHERE id = ?")
                       .arg(VokSqlUtil::quoted(column)));
    update.addBindValue(value);
    update.addBindValue(vokutils::serverNowSecs());
    update.addBindValue(id);
    if (!update.exec()) {
        logFailure("VokUserPrefs::saveData ", update);
        return false;
    }
    return true;
}

// Here column selects a field of the default record and does not enter the SQL text. For pause_no
// with 500 the new row gets pause_no 500, pause_yes 1000 and skin_id -1.
bool VokUserPrefs::insertDefaults(const QString& uid, const QString& column, int value)
{
    VokUserPref pref;
    if (column == QLatin1String("show_new_answer"))
        pref.show_new_answer = value;
    else if (column == QLatin1String("skin_id"))
        pref.skin_id = value;
    else if (column == QLatin1String("review_order"))
        pref.review_order = value;
    else if (column == QLatin1String("review_pattern"))
        pref.review_pattern = value;
    else if (column == QLatin1String("def_qtype"))
        pref.def_qtype = value;
    else if (column == QLatin1String("pause_yes"))
        pref.pause_yes = value;
    else if (column == QLatin1String("pause_no"))
        pref.pause_no = value;
    QSqlDatabase db = VokDatabase::instance()->connection();
    QSqlQuery insert(db);
    // easyread and sync take the table's defaults.
    insert.prepare(QStringLiteral("insert into userprefs (id, uid, skin_id, show_new_answer, review_order, "
                                  "review_pattern, def_qtype, pause_yes, pause_no, ts) values(?,?,?,?,?,?,?,?,?,?)"));
    for (const QVariant& bound :
         QVariantList{VokSqlUtil::lastId(QStringLiteral("userprefs"), db), uid, pref.skin_id, pref.show_new_answer,
                      pref.review_order, pref.review_pattern, pref.def_qtype, pref.pause_yes, pref.pause_no,
                      vokutils::serverNowSecs()})
        insert.addBindValue(bound);
    if (!insert.exec()) {
        logFailure("VokUserPrefs::saveData ", insert);
        return false;
    }
    return true;
}

void VokUserPrefs::setShowNewAnswer(int value, const QString& uid)
{
    saveData(uid, QStringLiteral("show_new_answer"), value);
}

void VokUserPrefs::setSkinId(int value, const QString& uid)
{
    saveData(uid, QStringLiteral("skin_id"), value);
}

void VokUserPrefs::setReviewOrder(int value, const QString& uid)
{
    saveData(uid, QStringLiteral("review_order"), value);
}

void VokUserPrefs::setReviewPattern(int value, const QString& uid)
{
    saveData(uid, QStringLiteral("review_pattern"), value);
}

void VokUserPrefs::setPause(bool known, int milliseconds, const QString& uid)
{
    saveData(uid, known ? QStringLiteral("pause_yes") : QStringLiteral("pause_no"), milliseconds);
}

void VokUserPrefs::migrateStudyOrder()
{
    migrateStudyOrder(AppPref::instance()->currentUserId());
}

void VokUserPrefs::migrateStudyOrder(const QString& uid)
{
    AppPref* pref = AppPref::instance();
    const QString key = QStringLiteral("%1/study_order_new_item").arg(uid);
    // In the settings -1 marks the move as done. A user without this setting reads as 4, so the
    // first call writes skin_id 4 and later calls return at the check.
    const int value = pref->value(key, 4).toInt();
    if (value <= -1)
        return;
    pref->setValue(key, -1);
    saveData(uid, QStringLiteral("skin_id"), value);
}

QByteArray VokUserPrefs::dataForSync(const QString& uid)
{
    int allSynced = 1;
    const QMap<QString, QString> extras = VokDbPrefs::instance()->values(defaults().keys(), &allSynced);
    QJsonObject object;
    for (auto it = extras.constBegin(); it != extras.constEnd(); ++it)
        object.insert(it.key(), it.value().toInt());
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return QByteArray();
    QSqlQuery query(db);
    // When all key-value entries are synced, the row qualifies only if it is unsynced itself. With
    // an unsynced entry the sync test is left out, so the row travels along even at sync 1.
    query.prepare(QStringLiteral("select skin_id, review_order, review_pattern, easyread, show_new_answer, def_qtype, "
                                 "pause_yes, pause_no, ts from userprefs where uid = ?%1")
                      .arg(allSynced == 1 ? QStringLiteral(" and sync != 1") : QString()));
    query.addBindValue(uid);
    if (!query.exec()) {
        logFailure("VokUserPrefs::dataForSync ", query);
        return QByteArray();
    }
    if (!query.next())
        return QByteArray();
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        object.insert(record.fieldName(i), QJsonValue::fromVariant(query.value(i)));
    // QJsonObject keeps its keys sorted, so unchanged preferences give the same bytes again; the
    // comparison in saveFromServer() relies on that.
    return QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Compact);
}

// Builds the upload again and compares it with sent. If pause_no went out as 1000 and is 500 now,
// the bytes differ and the server's copy is not applied. An empty result means no local change is
// waiting, so the merge goes ahead.
int VokUserPrefs::saveFromServer(QVariantMap& prefs, const QString& uid, const QByteArray& sent)
{
    const QByteArray local = dataForSync(uid);
    if (!local.isEmpty() && local != sent) {
        qWarning() << "VokUserPrefs::saveFromServer keeps the preferences changed since the request";
        return 0;
    }
    // The row is about to match the server's, and sync 1 keeps dataForSync() from sending it back
    // on its own account.
    prefs.insert(QStringLiteral("sync"), 1);
    if (prefs.contains(QStringLiteral("skin_id")) && prefs.value(QStringLiteral("skin_id")).toString() == "00")
        prefs.insert(QStringLiteral("skin_id"), QStringLiteral("-1"));
    prefs.insert(QStringLiteral("uid"), uid);
    // The keys of the key-value store (written below) and the study orders
    // of the applications (read into skin_id by the caller) are no columns
    // of userprefs.
    QVariantMap row = prefs;
    // Only the copy is stripped; prefs keeps these keys, because the loop below reads them from
    // it.
    for (const QString& key : defaults().keys())
        row.remove(key);
    row.remove(QStringLiteral("study_order"));
    const int result = VokSqlUtil::updateRow(QStringLiteral("userprefs"), row, VokSqlCondition("uid = ?", {uid}));
    QMap<QString, QString> values;
    VokDbPrefs* dbPrefs = VokDbPrefs::instance();
    for (const QString& key : defaults().keys()) {
        if (!prefs.contains(key))
            continue;
        // A local "atoq" is the user's own choice on this computer.
        if (key == QLatin1String("atoq") && !dbPrefs->value(key).isEmpty())
            continue;
        values.insert(key, prefs.value(key).toString());
    }
    if (!values.isEmpty())
        dbPrefs->setValues(values, 1);
    return result;
}
