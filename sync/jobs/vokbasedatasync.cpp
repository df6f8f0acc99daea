/*
 * Fetches the reference data in a single request and writes it to the core database. The first
 * nextStep() call sends the request, the second reads the answer: checkReply() goes over the rows
 * before anything is written, then applyReply() hands each key to applyBaseTable() inside one
 * transaction. m_writeFailed separates the two ways to fail, a bad reply and a sound one that
 * could not be stored, because they are reported differently.
 */
#include "vokbasedatasync.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokestvocabbooks.h"
#include "vokhardrank.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "vokreplycheck.h"
#include "voksession.h"
#include "voksqlutil.h"

VokBaseDataSync::VokBaseDataSync(QObject* parent)
    : VokDataSync(SyncType, parent)
{
}

void VokBaseDataSync::reset()
{
    VokDataSync::reset();
    m_step = 0;
}

void VokBaseDataSync::nextStep()
{
    if (m_step == 0) {
        emit syncStarted(SyncType);
        qWarning() << "Syncing base data...";
        m_step = 1;
        emit getUrl(QStringLiteral("sync3/baseData?appId=%1").arg(AppPref::instance()->clientId()), session());
    } else {
        // Set back before anything else, so every way out of this branch, the early returns
        // included, leaves the job ready for a new run.
        m_step = 0;
        if (isCancelled())
            return;
        const QJsonDocument document = QJsonDocument::fromJson(session()->data());
        const QVariantMap reply = document.object().toVariantMap();
        m_writeFailed = false;
        // The "error" member has to be present: a missing one would also read as 0 and pass for
        // success.
        if (document.isObject() && reply.contains(QStringLiteral("error"))
            && reply.value(QStringLiteral("error")).toInt() == 0 && applyReply(reply)) {
            emit syncFinished(SyncType);
            return;
        }
        if (m_writeFailed) {
            failWrite();
            return;
        }
        qWarning() << "base data error.";
        failJob();
    }
    if (isCancelled())
        m_step = 0;
}

bool VokBaseDataSync::applyBaseTable(const QString& key, const QVariant& value)
{
    // The owners report success differently: kbases and estvocabbooks return 0, hardranks anything
    // not negative, and kalvo the number of rows written, so 3 rows sent must give 3.
    if (key == QLatin1String("kbases"))
        return VokKbases::instance()->update(value.toList()) == 0;
    if (key == QLatin1String("hardranks"))
        return VokHardrank::instance()->update(value) >= 0;
    if (key == QLatin1String("estvocabbooks"))
        return VokEstvocabBooks::instance()->update(value) == 0;
    if (key == QLatin1String("kalvo"))
        return VokKalvo::instance()->update(value) == value.toList().size();
    const QSqlDatabase core = VokDatabase::instance()->connection(QStringLiteral("core"));
    // Only a table the core database holds takes rows named by the server.
    if (VokSqlUtil::quotedTable(key, core).isEmpty()) {
        qWarning() << "VokBaseDataSync: no table for the key" << key;
        return true;
    }
    return VokSqlUtil::insertVariantRows(key, value.toList(), core) == 0;
}

void VokBaseDataSync::forgetCatalogues()
{
    // A reader that loaded kbases or grades while the transaction ran holds
    // the rows from before it: committed or rolled back, they are read anew.
    VokKalvo::instance()->forget();
    // An empty list is passed to drop the rows held in memory, not to write any.
    VokKbases::instance()->update(QVariantList());
    VokHardrank::instance()->update(QVariantList());
}

bool VokBaseDataSync::checkReply(const QVariantMap& reply)
{
    VokReplyCheck check(QString(), vokutils::serverNowSecs());
    const QSqlDatabase core = VokDatabase::instance()->connection(QStringLiteral("core"));
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        // Trimmed just as in applyReply(), so both see the same key and no table is written whose
        // rows went unchecked.
        const QString key = it.key().trimmed();
        if (key == QLatin1String("error"))
            continue;
        // A key that names no table is skipped when the reply is applied.
        const bool known = key == QLatin1String("kbases") || key == QLatin1String("hardranks")
                           || key == QLatin1String("estvocabbooks") || key == QLatin1String("kalvo");
        if ((known || !VokSqlUtil::quotedTable(key, core).isEmpty()) && !check.rows(key, it.value()))
            return false;
    }
    return true;
}

bool VokBaseDataSync::applyReply(const QVariantMap& reply)
{
    if (!checkReply(reply))
        return false;
    // From here on a failure is this computer's: the reply was sound.
    m_writeFailed = true;
    VokDatabase* database = VokDatabase::instance();
    QSqlDatabase core = database->connection(QStringLiteral("core"));
    if (!database->transaction(core)) {
        qWarning() << "VokBaseDataSync: no transaction on the core database";
        return false;
    }
    bool applied = true;
    // QVariantMap iterates in key order, not in the order the server sent, so estvocabbooks is
    // written before kbases. The first failure stops the loop.
    for (auto it = reply.constBegin(); it != reply.constEnd() && applied; ++it) {
        const QString key = it.key().trimmed();
        if (key == QLatin1String("error"))
            continue;
        applied = applyBaseTable(key, it.value());
        if (!applied)
            qWarning() << "VokBaseDataSync: the rows of" << key << "were not written";
    }
    applied = applied && database->commit(core);
    // A failed commit is rolled back too, so the connection is not left inside a transaction.
    if (!applied)
        database->rollback(core);
    // Has to follow the commit or rollback; dropped earlier, the catalogues could be loaded again
    // from rows that are about to change.
    forgetCatalogues();
    return applied;
}
