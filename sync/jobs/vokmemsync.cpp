#include "vokmemsync.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include "apppref.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokdbprefs.h"
#include "vokkrecorddbguard.h"
#include "vokpackdatabases.h"
#include "vokreplycheck.h"
#include "voksession.h"
#include "voksyncreply.h"
#include "vokusers.h"

namespace {
const char* const MemTs = "mem_ts";
const char* const DynamicDataPath = "sync3/dynamicData";
} // namespace

VokMemSync::VokMemSync(QObject* parent)
    : VokDataSync(SyncType, parent)
{
}

void VokMemSync::reset()
{
    VokDataSync::reset();
    m_step = 0;
}

void VokMemSync::nextStep()
{
    if (m_step == 0)
        sendRequest();
    else
        readReply();
    if (isCancelled())
        m_step = 0;
}

QString VokMemSync::statisticsKey(int kind, bool perKbase)
{
    return QStringLiteral("%1%2").arg(perKbase ? "kms" : "ms").arg(kind);
}

QString VokMemSync::tableOfKind(const QString& kind)
{
    if (kind == QLatin1String("mem"))
        return QStringLiteral("mems");
    if (kind == QLatin1String("notes"))
        return QStringLiteral("notes");
    const bool perKbase = kind.startsWith(QLatin1String("kms"));
    if (!perKbase && !kind.startsWith(QLatin1String("ms")))
        return QString();
    bool number = false;
    const int period = kind.mid(perKbase ? 3 : 2).toInt(&number);
    return number ? VokMemStat::tableName(period, perKbase) : QString();
}

QByteArray VokMemSync::requestBody(const QString& uid)
{
    const VokUser user = VokUsers::instance()->localUser(uid);
    m_notebookId = user.userId == uid ? user.notebkid : QString();
    const uint lastSync = VokMem::instance()->lastSyncTime(QLatin1String(MemTs), uid);
    m_askedSince = lastSync;
    m_upload = Upload();
    QByteArray body = bodyPrefix() + "&last_sync_time=" + QByteArray::number(lastSync);
    if (lastSync != 0) {
        // An empty notebook here asks for all of the server's notes.
        const VokBook notebook = VokBooks::instance()->bookById(m_notebookId);
        if (notebook.itemCount(true) == 0)
            body += "&get_whole_notebook=1";
    }
    body += VokMem::instance()->dataForSync(uid, &m_upload.mems);
    bool statistics = false;
    for (bool perKbase : {false, true}) {
        for (int kind = 0; kind < 5; ++kind) {
            const QByteArray rows = VokMemStat::instance()->dirtyRows(uid, kind, perKbase);
            const VokMemStat::UploadedOffsets offsets = VokMemStat::uploadedOffsets(rows, perKbase);
            statistics = statistics || !offsets.isEmpty();
            m_upload.statistics.insert(statisticsKey(kind, perKbase), offsets);
            body += formField(QStringLiteral("%1[%2]").arg(perKbase ? "kbasememstats" : "memstats").arg(kind), rows);
        }
    }
    const QString uploadId = statistics ? statisticsUploadId() : QString();
    if (!uploadId.isEmpty())
        body += formField(QStringLiteral("stat_upload"), uploadId.toLatin1());
    const QByteArray notes = m_notebookId.isEmpty() ? QByteArray() : VokKrecords::instance()->dataForSync(m_notebookId);
    m_upload.notes = VokKrecords::uploadedNotes(notes);
    if (!notes.isEmpty())
        body += formField(QStringLiteral("notes"), notes);
    return body;
}

QString VokMemSync::statisticsUploadId()
{
    // The offsets go up again and again until a reply is applied. Under the
    // same id the server adds only what it has not added yet, so a reply
    // lost on the way (the program ended, the connection broke) does not
    // count those studies a second time. The id is kept in the user's file
    // before the request leaves.
    VokDbPrefs* prefs = VokDbPrefs::instance();
    QString id = prefs->value(VokMemStat::uploadIdKey());
    if (vokutils::isObjectId(id))
        return id;
    id = vokutils::newObjectId();
    return prefs->setValue(VokMemStat::uploadIdKey(), id, 1) ? id : QString();
}

void VokMemSync::transport(const QByteArray& body, QString& path, QByteArray& wire)
{
    path = QLatin1String(DynamicDataPath);
    if (body.size() <= PlainBodyLimit) {
        wire = body;
        return;
    }
    // qCompress writes the length first; the server reads a bare stream.
    wire = qCompress(body).mid(4);
    path += QLatin1String("?enc=zlib");
}

void VokMemSync::sendRequest()
{
    emit syncStarted(SyncType);
    qWarning() << "Syncing mems...";
    m_uid = AppPref::instance()->currentUserId();
    if (!vokutils::isObjectId(m_uid)) {
        qWarning() << "VokMemSync: nobody to sync for";
        failJob();
        return;
    }
    m_askedAgain = false;
    postRequest();
}

void VokMemSync::postRequest()
{
    m_step = 1;
    QString path;
    QByteArray wire;
    {
        // The body comes from this user's file even should someone else
        // sign in meanwhile.
        const VokDatabase::PinnedUser pinned(m_uid);
        transport(requestBody(m_uid), path, wire);
    }
    if (path != QLatin1String(DynamicDataPath))
        emit postBinaryDataUrl(path, wire, session());
    else
        emit postUrl(path, wire, session());
}

void VokMemSync::readReply()
{
    m_step = 0;
    if (isCancelled())
        return;
    const QByteArray body = session()->data();
    if (isCancelled())
        return;
    // The end is plain ASCII: a body without it, which may be tens of
    // megabytes of anything, is not converted to text at all.
    if (body.endsWith(VokSyncReply::End.toLatin1())) {
        const QString text = QString::fromUtf8(body);
        if (isCancelled())
            return;
        bool applied = false;
        {
            const VokDatabase::PinnedUser pinned(m_uid);
            applied = applyReply(text);
        }
        if (applied) {
            emit krecordCacheInvalidated();
            emit syncFinished(SyncType);
            return;
        }
        if (m_fileReplaced && !isCancelled()) {
            // The reply answers a file that is no longer there: the one in
            // its place (renewed after damage) asks for all of the server's
            // rows at once, not at some later sync. Once in a run: should it
            // be replaced again, the next sync asks.
            qWarning() << "VokMemSync: the user's file was replaced since the request";
            if (m_askedAgain) {
                failJob();
                return;
            }
            m_askedAgain = true;
            postRequest();
            return;
        }
        if (isCancelled()) {
            // The exit (or a stop of syncing) came while the reply was
            // checked or applied: nothing of it was kept, and "mem_ts" still
            // asks the server for all of it at the next sync.
            qWarning() << "VokMemSync: stopped; the reply was rolled back";
            return;
        }
        if (m_writeFailed) {
            failWrite();
            return;
        }
    } else if (endOnServerError(body)) {
        return;
    }
    qWarning() << "user mems  error.";
    failJob();
}

bool VokMemSync::checkReply(const QStringList& kinds, const QStringList& parts)
{
    VokReplyCheck check(m_uid, vokutils::serverNowSecs());
    check.setStop(cancelFlag());
    bool memSeen = false;
    for (int i = 1; i < parts.size() && i <= kinds.size(); ++i) {
        const QString& kind = kinds.at(i - 1);
        memSeen = memSeen || kind == QLatin1String("mem");
        if (kind == QLatin1String("sync_ts")) {
            if (!check.syncStamp(parts.at(i)))
                return false;
            continue;
        }
        const QString table = tableOfKind(kind);
        if (!table.isEmpty() && !check.textRows(table, parts.at(i)))
            return false;
    }
    if (!memSeen)
        qWarning() << "VokMemSync: the reply carries no mems";
    return memSeen;
}

QSqlDatabase VokMemSync::notebookConnection()
{
    QSqlDatabase notebook;
    bool existed = false;
    if (m_notebookId.isEmpty() || !VokDatabase::instance()->openNotebookDatabase(notebook, m_notebookId, existed))
        return QSqlDatabase();
    return notebook;
}

bool VokMemSync::applyReply(const QString& reply)
{
    QStringList kinds;
    QStringList parts;
    VokSyncReply::split(reply, kinds, parts);
    m_writeFailed = false;
    m_fileReplaced = false;
    if (!checkReply(kinds, parts))
        return false;
    VokDatabase* database = VokDatabase::instance();
    // The notebook's rows go through this thread's own connection to the
    // notebook, which stays open between syncs. Both files are written in
    // transactions of their own, and a reply that cannot be applied whole
    // rolls both back. The notebook commits first: should the user file's
    // commit fail after it, the notes it took are the server's own rows and
    // the user file's old "mem_ts" asks for them again next time.
    m_notebook = notebookConnection();
    const bool notebookOpen = m_notebook.isOpen();
    if (notebookOpen)
        VokPackDatabases::instance()->acquire(-1);
    const VokKrecordDbGuard notebookInUse(-1, notebookOpen);
    bool applied = false;
    const bool notebookBegun = notebookOpen && database->transaction(m_notebook);
    bool notebookPending = notebookBegun;
    if (notebookOpen && !notebookBegun) {
        qWarning() << "VokMemSync: no transaction on the notebook";
    } else if (!database->transaction()) {
        qWarning() << "VokMemSync: no transaction on the user database";
    } else {
        bool memSeen = false;
        applied = applyParts(kinds, parts, memSeen) && memSeen;
        if (applied && notebookBegun) {
            applied = database->commit(m_notebook);
            notebookPending = !applied;
        }
        applied = applied && database->commit();
        if (!applied)
            database->rollback();
    }
    if (notebookPending)
        database->rollback(m_notebook);
    m_notebook = QSqlDatabase();
    // The reply was sound: what failed was writing it here.
    m_writeFailed = !applied;
    if (applied) {
        // The server's mems may belong to any book: no kept learn count
        // stands once they are committed.
        VokKrecords::instance()->invalidateCounts(QString());
        VokKrecords::instance()->notebookChanged();
    }
    return applied;
}

bool VokMemSync::applyParts(const QStringList& kinds, const QStringList& parts, bool& memSeen)
{
    const QString& uid = m_uid;
    const uint lastSync = VokMem::instance()->lastSyncTime(QLatin1String(MemTs), uid);
    // The reply holds what the server changed since the "mem_ts" the request
    // sent, and it answers what that file sent. A file that no longer has
    // that "mem_ts" is not the one asked for (renewed since: the new file
    // has none), and would be marked as holding all of the server's rows
    // when it holds only these: nothing of the reply goes into it.
    if (lastSync != m_askedSince) {
        m_fileReplaced = true;
        return false;
    }
    const bool firstSync = lastSync == 0;
    uint syncTs = 0;
    int failures = 0;
    for (int i = 1; i < parts.size() && i <= kinds.size(); ++i) {
        // Stopped: the caller rolls back what was written.
        if (isCancelled())
            return false;
        const QString& kind = kinds.at(i - 1);
        const QString& part = parts.at(i);
        if (kind == QLatin1String("mem")) {
            memSeen = true;
            if (VokMem::instance()->update(part, firstSync, &m_upload.mems, uid, cancelFlag()) < 0)
                ++failures;
        } else if (kind.startsWith(QLatin1String("ms")) || kind.startsWith(QLatin1String("kms"))) {
            const bool perKbase = kind.startsWith(QLatin1String("kms"));
            bool number = false;
            const int period = kind.mid(perKbase ? 3 : 2).toInt(&number);
            if (!number || period < 0 || period > 4)
                continue;
            if (kind == QLatin1String("ms0"))
                qWarning() << "Syncing memstats...";
            const VokMemStat::UploadedOffsets sent = m_upload.statistics.value(statisticsKey(period, perKbase));
            failures += VokMemStat::instance()->update(period, perKbase, part, firstSync, &sent, cancelFlag());
        } else if (kind == QLatin1String("notes")) {
            qWarning() << "Syncing notebooks...";
            // Without the user's notebook its notes cannot be written.
            failures += VokKrecords::instance()->applyServerNotes(part, firstSync, m_notebook,
                                                                  QStringLiteral("krecords"), &m_upload.notes);
        } else if (kind == QLatin1String("sync_ts")) {
            syncTs = part.toUInt();
        }
    }
    if (failures > 0) {
        if (!isCancelled())
            qWarning() << "VokMemSync: rows of the reply could not be written:" << failures;
        return false;
    }
    // The offsets sent are the server's now: the next ones go under a new id.
    if (!VokDbPrefs::instance()->setValue(VokMemStat::uploadIdKey(), QString(), 1))
        return false;
    return !memSeen || VokMem::instance()->updateLastCommitTime(uid, syncTs, QLatin1String(MemTs));
}
