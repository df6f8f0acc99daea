#include "vokuserinfosync.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>

#include "apppref.h"
#include "vokbasedatasync.h"
#include "vokclock.h"
#include "vokdatabase.h"
#include "vokestvocabs.h"
#include "vokexams.h"
#include "vokfavbook.h"
#include "vokmem.h"
#include "voksession.h"
#include "voksqlutil.h"
#include "vokusedbook.h"
#include "vokusercurrentbook.h"
#include "vokuserprefs.h"
#include "vokusers.h"

namespace {

const char* const ExtInfoTs = "ext_info_ts";

bool isSuccess(const QJsonDocument& document)
{
    return document.isObject() && document.object().contains(QStringLiteral("error"))
           && document.object().value(QStringLiteral("error")).toVariant().toInt() == 0;
}

} // namespace

VokUserInfoSync::VokUserInfoSync(int syncType, QObject* parent)
    : VokDataSync(syncType, parent)
{
}

void VokUserInfoSync::reset()
{
    VokDataSync::reset();
    m_step = Start;
}

void VokUserInfoSync::nextStep()
{
    switch (m_step) {
    case Start:
        if (syncType() == UserInfoType) {
            emit syncStarted(UserInfoType);
            qWarning() << "getting user data ...";
            m_step = UserInfoReply;
            m_requestTime = static_cast<int>(VokClock::instance()->utcNow().toSecsSinceEpoch());
            emit postUrl(QStringLiteral("sync3/userInfo"), userInfoBody(), session());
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
    if (isCancelled())
        m_step = Start;
}

QByteArray VokUserInfoSync::userInfoBody()
{
    AppPref* pref = AppPref::instance();
    const QString uid = pref->currentUserId();
    QByteArray body = bodyPrefix() + formField(QStringLiteral("userpref"), VokUserPrefs::instance()->dataForSync(uid));
    if (pref->value(uid + QStringLiteral("/study_order_new_item")).toInt() == -1)
        body += "&support_study_order=1";
    return body + "&data_version=" + QByteArray::number(pref->dataVersion());
}

QByteArray VokUserInfoSync::extendedInfoBody()
{
    const QString uid = AppPref::instance()->currentUserId();
    const QSqlDatabase core = VokDatabase::instance()->connection(QStringLiteral("core"));
    QByteArray body = bodyPrefix() + "&last_sync_time="
                      + QByteArray::number(VokMem::instance()->lastSyncTime(QLatin1String(ExtInfoTs), uid));
    for (const char* table : {"estvocabbooks", "kbases", "hardranks"}) {
        const uint newest = VokSqlUtil::lastModified(QLatin1String(table), QStringLiteral("ts"), core);
        body += QStringLiteral("&%1[ts]=%2").arg(QLatin1String(table)).arg(newest).toUtf8();
    }
    const QList<QPair<QString, QByteArray>> rows{
        {QStringLiteral("favbooks"), VokFavBook::instance()->dataForSync(uid)},
        {QStringLiteral("usedbooks"), VokUsedBook::dirtyRows(uid)},
        {QStringLiteral("exams"), VokExams::instance()->dataForSync(uid)},
        {QStringLiteral("estvocabs"), VokEstvocabs::instance()->dataForSync(uid)},
    };
    for (const auto& kind : rows) {
        if (!kind.second.isEmpty())
            body += formField(kind.first, kind.second);
    }
    return body + formField(QStringLiteral("currentbook"), VokUserCurrentBook::instance()->load(uid));
}

void VokUserInfoSync::postExtendedInfo()
{
    m_step = ExtendedInfoReply;
    emit postUrl(QStringLiteral("sync3/userExtendInfo"), extendedInfoBody(), session());
}

bool VokUserInfoSync::readReply(bool (VokUserInfoSync::*apply)(const QVariantMap&), const char* failure)
{
    m_step = Start;
    if (isCancelled())
        return false;
    const QByteArray body = session()->data();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (isSuccess(document)) {
        if ((this->*apply)(document.object().toVariantMap()))
            return true;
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
    VokDatabase* database = VokDatabase::instance();
    if (!database->transaction())
        return false;
    const bool applied = VokUsers::instance()->saveFromServer(reply, m_requestTime) && database->commit();
    if (!applied)
        database->rollback();
    return applied;
}

void VokUserInfoSync::readExtendedInfo()
{
    if (readReply(&VokUserInfoSync::applyExtendedInfo, "user extend info error."))
        emit syncFinished(syncType());
}

bool VokUserInfoSync::applyExtendedInfo(const QVariantMap& reply)
{
    VokDatabase* database = VokDatabase::instance();
    QSqlDatabase core = database->connection(QStringLiteral("core"));
    if (!database->transaction())
        return false;
    if (!core.transaction()) {
        database->rollback();
        return false;
    }
    const QString uid = AppPref::instance()->currentUserId();
    bool applied = true;
    // In key order: "estvocabs" and "exams" land before "sync_ts" drops the
    // rows that were sent.
    for (auto it = reply.constBegin(); it != reply.constEnd() && applied; ++it) {
        applied = applyMember(it.key(), it.value(), uid);
        if (!applied)
            qWarning() << "VokUserInfoSync: the rows of" << it.key() << "were not written";
    }
    // The reference tables first: should the user's commit fail after
    // them, the newer kbases are simply there already.
    applied = applied && core.commit();
    if (!applied)
        core.rollback();
    applied = applied && database->commit();
    if (!applied)
        database->rollback();
    VokBaseDataSync::forgetCatalogues();
    return applied;
}

bool VokUserInfoSync::applyMember(const QString& key, const QVariant& value, const QString& uid)
{
    if (key == QLatin1String("currentBook"))
        return value.toMap().isEmpty() || VokUserCurrentBook::instance()->save(value.toMap());
    if (key == QLatin1String("estvocabs"))
        return VokEstvocabs::instance()->update(value) == 0;
    if (key == QLatin1String("exams"))
        return VokExams::instance()->update(value) == 0;
    if (key == QLatin1String("favbooks"))
        return VokFavBook::instance()->update(value) == 0;
    if (key == QLatin1String("usedbooks"))
        return VokUsedBook::updateFromServer(value) == 0;
    if (key == QLatin1String("estvocabbooks") || key == QLatin1String("hardranks") || key == QLatin1String("kbases"))
        return VokBaseDataSync::applyBaseTable(key, value);
    if (key == QLatin1String("sync_ts")) {
        if (!VokMem::instance()->updateLastCommitTime(uid, value.toUInt(), QLatin1String(ExtInfoTs)))
            return false;
        // The server holds the rows that were sent: its copies came above.
        VokExams::instance()->removeLocal();
        return VokEstvocabs::instance()->removeUnsynced();
    }
    return true;
}
