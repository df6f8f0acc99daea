/*
 * Runs the user sync as a small state machine: nextStep() posts a request and returns, and its
 * next call reads the answer that request left in the session. Type 8 chains two rounds, the user
 * record and then the extended information; any other type starts at the second. Both replies go
 * through readReply(), which takes the matching apply method and turns its result into success, a
 * write failure or a job failure. Building a request stores what was sent in m_sentPrefs or
 * m_upload, and applying the reply compares against that, so a body must be built before its reply
 * is applied.
 */
#include "vokuserinfosync.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>

#include "apppref.h"
#include "vokbasedatasync.h"
#include "vokclock.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokestvocabs.h"
#include "vokexams.h"
#include "vokfavbook.h"
#include "vokmem.h"
#include "vokreplycheck.h"
#include "voksession.h"
#include "voksqlutil.h"
#include "vokusedbook.h"
#include "vokusercurrentbook.h"
#include "vokuserprefs.h"
#include "vokusers.h"

namespace {

// The VokMem key of the extended sync's time stamp: extendedInfoBody() sends the stored value as
// last_sync_time, and applyMember() replaces it with the reply's sync_ts.
const char* const ExtInfoTs = "ext_info_ts";
const char* const SyncTs = "sync_ts";
const char* const CurrentBook = "currentBook";

// A body that is no JSON object, or an object without an "error" member, is no success. The value
// goes through QVariant, so 0 and "0" both count as success.
bool isSuccess(const QJsonDocument& document)
{
    return document.isObject() && document.object().contains(QStringLiteral("error"))
           && document.object().value(QStringLiteral("error")).toVariant().toInt() == 0;
}

// These tables live on the core connection and are shared by users. Mind the near twins:
// "estvocabbooks" is a reference table, "estvocabs" holds the user's own rows.
bool isReferenceTable(const QString& key)
{
    return key == QLatin1String("estvocabbooks") || key == QLatin1String("hardranks") || key == QLatin1String("kbases");
}

// The user table of a member of the extended reply that carries the
// user's rows; empty for any other member.
QString userTableOf(const QString& key)
{
    for (const char* table : {"estvocabs", "exams", "favbooks", "usedbooks"}) {
        if (key == QLatin1String(table))
            return key;
    }
    return QString();
}

} // namespace

VokUserInfoSync::VokUserInfoSync(int syncType, QObject* parent)
    : VokDataSync(syncType, parent)
{
}

void VokUserInfoSync::reset()
{
    // The other members can stay as they are: the Start step takes the user anew, and each request
    // body overwrites its record of what was sent.
    VokDataSync::reset();
    m_step = Start;
}

void VokUserInfoSync::nextStep()
{
    switch (m_step) {
    case Start:
        // Taken once per run; later steps use m_uid and don't ask for the current user again, so a
        // change of user between request and reply can't redirect the writes.
        m_uid = AppPref::instance()->currentUserId();
        if (!vokutils::isObjectId(m_uid)) {
            qWarning() << "VokUserInfoSync: nobody to sync for";
            failJob();
            break;
        }
        if (syncType() == UserInfoType) {
            emit syncStarted(UserInfoType);
            qWarning() << "getting user data ...";
            m_step = UserInfoReply;
            // Noted before the preferences are read and the request leaves, so it is no later than
            // either; saveFromServer() gets it together with the preferences sent.
            m_requestTime = static_cast<int>(VokClock::instance()->utcNow().toSecsSinceEpoch());
            // Has to live until the body is built, since userInfoBody() reads the user's data
            // while the arguments of the emit are evaluated.
            const VokDatabase::PinnedUser pinned(m_uid);
            emit postUrl(QStringLiteral("sync3/userInfo"), userInfoBody(m_uid), session());
        } else {
            postExtendedInfo();
        }
        break;
    case UserInfoReply:
        readUserInfo();
        break;
    default:
        readExtendedInfo();
        break;
    }
    // Covers a cancel that came during the step, after m_step had moved on to a reply: without it
    // the next call would read an answer instead of starting a run.
    if (isCancelled())
        m_step = Start;
}

QByteArray VokUserInfoSync::userInfoBody(const QString& uid)
{
    AppPref* pref = AppPref::instance();
    // Kept byte for byte as sent, so that applyUserInfo() can hand it to saveFromServer() for
    // comparison.
    m_sentPrefs = VokUserPrefs::instance()->dataForSync(uid);
    QByteArray body = bodyPrefix() + formField(QStringLiteral("userpref"), m_sentPrefs);
    if (pref->value(uid + QStringLiteral("/study_order_new_item")).toInt() == -1)
        body += "&support_study_order=1";
    return body + "&data_version=" + QByteArray::number(pref->dataVersion());
}

QByteArray VokUserInfoSync::extendedInfoBody(const QString& uid)
{
    const QSqlDatabase core = VokDatabase::instance()->connection(QStringLiteral("core"));
    QByteArray body = bodyPrefix() + "&last_sync_time="
                      + QByteArray::number(VokMem::instance()->lastSyncTime(QLatin1String(ExtInfoTs), uid));
    for (const char* table : {"estvocabbooks", "kbases", "hardranks"}) {
        // Tells the server how new each local reference table is. A newest ts of 1700 in kbases,
        // for example, adds "&kbases[ts]=1700".
        const uint newest = VokSqlUtil::lastModified(QLatin1String(table), QStringLiteral("ts"), core);
        body += QStringLiteral("&%1[ts]=%2").arg(QLatin1String(table)).arg(newest).toUtf8();
    }
    // Clears the kinds of an earlier run; left in place, they would make checkExtendedInfo()
    // demand answers to rows this request doesn't carry.
    m_upload = Upload();
    // The order matters: the rows.at(0) to rows.at(3) below pick the kinds by position, so a kind
    // added or moved here needs the same change there.
    const QList<QPair<QString, QByteArray>> rows{
        {QStringLiteral("favbooks"), VokFavBook::instance()->dataForSync(uid)},
        {QStringLiteral("usedbooks"), VokUsedBook::dirtyRows(uid)},
        {QStringLiteral("exams"), VokExams::instance()->dataForSync(uid)},
        {QStringLiteral("estvocabs"), VokEstvocabs::instance()->dataForSync(uid)},
    };
    for (const auto& kind : rows) {
        if (kind.second.isEmpty())
            continue;
        body += formField(kind.first, kind.second);
        m_upload.kinds << kind.first;
    }
    m_upload.favbooks = VokUploadedRows(rows.at(0).second);
    m_upload.usedbooks = VokUploadedRows(rows.at(1).second);
    m_upload.exams = VokUploadedRows(rows.at(2).second);
    m_upload.estvocabs = VokUploadedRows(rows.at(3).second);
    const QByteArray currentBook = VokUserCurrentBook::instance()->load(uid).toUtf8();
    m_upload.currentBook = VokUploadedRows(currentBook);
    // The field itself is sent even when empty, but it counts as an upload, and so requires a
    // sync_ts in the reply, only when it has content.
    if (!currentBook.isEmpty())
        m_upload.kinds << QStringLiteral("currentbook");
    return body + formField(QStringLiteral("currentbook"), currentBook);
}

void VokUserInfoSync::postExtendedInfo()
{
    // Set before the emit, so that an answer delivered while postUrl is still being handled finds
    // the right step.
    m_step = ExtendedInfoReply;
    const VokDatabase::PinnedUser pinned(m_uid);
    emit postUrl(QStringLiteral("sync3/userExtendInfo"), extendedInfoBody(m_uid), session());
}

bool VokUserInfoSync::readReply(bool (VokUserInfoSync::*apply)(const QVariantMap&), const char* failure)
{
    // Returning to Start first means every way out of here leaves the job ready for a new run;
    // after a good user record, postExtendedInfo() moves the step on again.
    m_step = Start;
    if (isCancelled())
        return false;
    const QByteArray body = session()->data();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (isSuccess(document)) {
        const VokDatabase::PinnedUser pinned(m_uid);
        // Cleared for each reply, so that a false from apply with the flag still down means the
        // reply was rejected by its check, and one with the flag up means the write failed.
        m_writeFailed = false;
        if ((this->*apply)(document.object().toVariantMap()))
            return true;
        if (m_writeFailed) {
            failWrite();
            return false;
        }
    } else if (endOnServerError(body)) {
        return false;
    }
    qWarning() << failure;
    failJob();
    return false;
}

void VokUserInfoSync::readUserInfo()
{
    if (readReply(&VokUserInfoSync::applyUserInfo, "user base info error."))
        postExtendedInfo();
}

bool VokUserInfoSync::applyUserInfo(const QVariantMap& reply)
{
    VokReplyCheck check(m_uid, vokutils::serverNowSecs());
    if (!check.userInfo(reply))
        return false;
    VokDatabase* database = VokDatabase::instance();
    // From here on a failure is this computer's: the reply was sound.
    m_writeFailed = true;
    if (!database->transaction())
        return false;
    const bool applied = VokUsers::instance()->saveFromServer(reply, m_requestTime, m_sentPrefs) && database->commit();
    if (!applied)
        database->rollback();
    m_writeFailed = !applied;
    return applied;
}

void VokUserInfoSync::readExtendedInfo()
{
    if (readReply(&VokUserInfoSync::applyExtendedInfo, "user extend info error."))
        emit syncFinished(syncType());
}

// Looks at the whole reply before applyExtendedInfo() opens a transaction. If favbooks rows were
// sent, for example, a reply with sync_ts but no favbooks member is rejected. Members with unknown
// names pass here and are ignored by applyMember().
bool VokUserInfoSync::checkExtendedInfo(const QVariantMap& reply)
{
    VokReplyCheck check(m_uid, vokutils::serverNowSecs());
    // The server acknowledges the rows it took with its time, and answers
    // each kind that was sent.
    if (!m_upload.kinds.isEmpty() && !reply.contains(QLatin1String(SyncTs))) {
        qWarning() << "VokUserInfoSync: the reply to the rows sent has no sync_ts";
        return false;
    }
    for (const QString& kind : m_upload.kinds) {
        if (kind != QLatin1String("currentbook") && !reply.contains(kind)) {
            qWarning() << "VokUserInfoSync: the reply does not answer the" << kind << "sent";
            return false;
        }
    }
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        const QString& key = it.key();
        bool valid = true;
        if (key == QLatin1String(SyncTs))
            valid = check.syncStamp(it.value());
        else if (key == QLatin1String(CurrentBook))
            valid = (it.value().type() == QVariant::Map && it.value().toMap().isEmpty())
                    || check.row(QStringLiteral("current_books"), it.value());
        else if (!userTableOf(key).isEmpty() || isReferenceTable(key))
            valid = check.rows(key, it.value());
        if (!valid)
            return false;
    }
    return true;
}

bool VokUserInfoSync::applyExtendedInfo(const QVariantMap& reply)
{
    if (!checkExtendedInfo(reply))
        return false;
    // From here on a failure is this computer's: the reply was sound.
    m_writeFailed = true;
    VokDatabase* database = VokDatabase::instance();
    QSqlDatabase core = database->connection(QStringLiteral("core"));
    if (!database->transaction())
        return false;
    // Both transactions must be open before the first row is written; if the second can't start,
    // the first is rolled back so it isn't left open.
    if (!database->transaction(core)) {
        database->rollback();
        return false;
    }
    bool applied = true;
    bool bookChosen = false;
    // The map runs in key order, not in the order of the reply, so sync_ts comes before usedbooks.
    // That does no harm because the commits wait for the whole loop, which stops at the first
    // member that fails.
    for (auto it = reply.constBegin(); it != reply.constEnd() && applied; ++it) {
        applied = applyMember(it.key(), it.value(), bookChosen);
        if (!applied)
            qWarning() << "VokUserInfoSync: the rows of" << it.key() << "were not written";
    }
    // The reference tables first: should the user's commit fail after
    // them, the newer kbases are simply there already.
    applied = applied && database->commit(core);
    if (!applied)
        database->rollback(core);
    applied = applied && database->commit();
    if (!applied)
        database->rollback();
    // Done after success and failure alike, since the core tables may have been committed even
    // when the user's commit failed.
    VokBaseDataSync::forgetCatalogues();
    m_writeFailed = !applied;
    // Waits for the user's commit, so that a choice which was rolled back is not adopted.
    // bookChosen is set by save() in applyMember().
    if (applied && bookChosen)
        VokUserCurrentBook::adoptServerChoice(m_uid, reply.value(QLatin1String(CurrentBook)).toMap());
    return applied;
}

// Writes one member inside the transactions opened by applyExtendedInfo(). The update calls return
// 0 for success, hence the comparisons; each gets the rows sent for its kind, to tell rows changed
// since then.
bool VokUserInfoSync::applyMember(const QString& key, const QVariant& value, bool& bookChosen)
{
    if (key == QLatin1String(CurrentBook))
        return value.toMap().isEmpty()
               || VokUserCurrentBook::instance()->save(value.toMap(), m_uid, m_upload.currentBook, &bookChosen);
    if (key == QLatin1String("estvocabs"))
        return VokEstvocabs::instance()->update(value, m_uid, m_upload.estvocabs) == 0;
    if (key == QLatin1String("exams"))
        return VokExams::instance()->update(value, m_uid, m_upload.exams) == 0;
    if (key == QLatin1String("favbooks"))
        return VokFavBook::instance()->update(value, m_uid, m_upload.favbooks) == 0;
    if (key == QLatin1String("usedbooks"))
        return VokUsedBook::updateFromServer(value, m_uid, m_upload.usedbooks) == 0;
    if (isReferenceTable(key))
        return VokBaseDataSync::applyBaseTable(key, value);
    // The server holds the rows that were sent; what it answered came above.
    if (key == QLatin1String(SyncTs))
        return VokMem::instance()->updateLastCommitTime(m_uid, value.toUInt(), QLatin1String(ExtInfoTs));
    return true;
}
