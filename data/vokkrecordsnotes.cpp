#include "vokkrecordsnotes.h"

#include <QDebug>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokstorespace.h"
#include "vokusers.h"

namespace {
void logFailure(const char* what, const QSqlQuery& query)
{
    qWarning() << what << query.lastError() << query.lastQuery();
}

bool run(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

// The folder of the notebook when the failed statement met a disk (or a
// database) without room; empty when it failed for another reason.
QString roomlessFolder(const QSqlDatabase& db, const QSqlError& error)
{
    const bool full = VokStoreSpace::failedForRoom(db, error.nativeErrorCode().toInt()) || VokStoreSpace::isFull(db);
    return full ? QFileInfo(db.databaseName()).absolutePath() : QString();
}

// The data folder when the notebook could not be opened or made for want of
// room there; empty otherwise.
QString roomlessDataFolder()
{
    const QString dataDir = AppPref::instance()->dataDir();
    return VokStoreSpace::isFolderFull(dataDir) ? dataDir : QString();
}
} // namespace

VokKrecordsNotes::VokKrecordsNotes(VokKrecords& krecords)
    : m_krecords(krecords)
{ }

bool VokKrecordsNotes::notebook(QSqlDatabase& db, QString& notebookId)
{
    notebookId = VokUsers::instance()->currentNotebookId();
    bool existed = false;
    return !notebookId.isEmpty() && VokDatabase::instance()->openNotebookDatabase(db, notebookId, existed);
}

VokKrecords::NoteAdd VokKrecordsNotes::notAdded(const char* what, const QSqlDatabase& db, const QSqlQuery& query)
{
    logFailure(what, query);
    m_noRoomFolder = roomlessFolder(db, query.lastError());
    emit m_krecords.noteNotAdded(m_noRoomFolder);
    return VokKrecords::NoteAdd::Failed;
}

void VokKrecordsNotes::noteChanged(const QString& notebookId)
{
    m_krecords.invalidateCounts(notebookId);
    emit m_krecords.krecordChanged(notebookId);
}

bool VokKrecordsNotes::isNoteExists(const QString& linkId)
{
    QSqlDatabase db;
    QString notebookId;
    if (!notebook(db, notebookId))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT id FROM krecords where link_id = ? and del = 0 limit 1"));
    if (!run(query, {linkId})) {
        logFailure("VokKrecords::isNoteExists", query);
        return false;
    }
    return query.next();
}

VokKrecords::NoteAdd VokKrecordsNotes::addNote(const VokKrecord& krecord)
{
    QSqlDatabase db;
    QString notebookId;
    if (!notebook(db, notebookId)) {
        if (notebookId.isEmpty()) {
            emit m_krecords.notebookMissing();
            return VokKrecords::NoteAdd::NoNotebook;
        }
        m_noRoomFolder = roomlessDataFolder();
        emit m_krecords.noteNotAdded(m_noRoomFolder);
        return VokKrecords::NoteAdd::Failed;
    }
    const uint now = vokutils::serverNowSecs();
    // The item's live row comes first: after two computers noted it, the
    // note that lost the merge is a removed row of the same item.
    QSqlQuery own(db);
    own.prepare(QStringLiteral("SELECT id, del FROM krecords where link_id = ? order by del limit 1"));
    // Only a row whose removal the server holds is taken for another item:
    // a removal still to go up stays, or the other computers would keep
    // that note for ever.
    QSqlQuery removed(db);
    removed.prepare(QStringLiteral("SELECT id FROM krecords where del = 1 and sync = 1 limit 1"));
    if (!run(own, {krecord._id}))
        return notAdded("VokKrecords::addNote", db, own);
    QSqlQuery write(db);
    bool written = false;
    bool noted = false;
    if (own.next()) {
        noted = own.value(1).toInt() == 0;
        written = noted;
        if (!noted) {
            write.prepare(QStringLiteral("update krecords set del = 0, ts = ?, sync = 0 where id = ?"));
            written = run(write, {now, own.value(0)});
        }
    } else if (run(removed, {}) && removed.next()) {
        // A removed note is reused for this krecord under a new object id:
        // every computer that synced holds the same removed rows, and two of
        // them giving their new notes the old id would have the server keep
        // only one of the two. The old id stays removed on the server.
        // The row becomes what a new row is (the insert below leaves these
        // columns at the table's defaults): a server's row carries the
        // removed note's own word, meaning, notes and type, which would
        // stand in for the noted krecord's content everywhere it is listed.
        write.prepare(QStringLiteral("update krecords set _id = ?, link_id = ?, ref_id = ?, kbiid = ?, link_bkid = ?, "
                                     "bkid = null, qtype = 0, question = null, answer = null, notes = null, "
                                     "notes1 = null, ord = 0, del = 0, ts = ?, sync = 0 where id = ?"));
        written = run(write, {vokutils::newObjectId(), krecord._id, krecord.ref_id, krecord.kbiid, krecord.bkid, now,
                              removed.value(0)});
    } else {
        QSqlQuery count(db);
        if (!count.exec(QStringLiteral("select count(*), total(del = 1) from krecords")) || !count.next())
            return notAdded("VokKrecords::addNote:getcount", db, count);
        if (count.value(0).toInt() >= VokKrecords::NotebookLimit) {
            // Any removed row here waits for its removal to go up (one that
            // went up would have been taken): the user sees fewer notes
            // than the limit, and a sync makes room.
            m_removedAwaitSync = count.value(1).toDouble() > 0;
            emit m_krecords.noteCountExceeded(m_removedAwaitSync);
            return VokKrecords::NoteAdd::NotebookFull;
        }
        // The local id is taken inside the insert, so a sync writing the
        // notebook at the same time cannot hand out the same id.
        write.prepare(QStringLiteral("insert into krecords(id, _id, link_id, ref_id, kbiid, link_bkid, del, ts, sync) "
                                     "select ifnull(max(id), 0) + 1, ?, ?, ?, ?, ?, 0, ?, 0 from krecords"));
        written = run(write, {vokutils::newObjectId(), krecord._id, krecord.ref_id, krecord.kbiid, krecord.bkid, now});
    }
    if (!written)
        return notAdded("VokKrecords::addNote", db, write);
    noteChanged(notebookId);
    if (AppPref::instance()->currentUserId() == AppPref::visitorUserId())
        VokDatabase::instance()->setHasVisitorData(true);
    return noted ? VokKrecords::NoteAdd::AlreadyNoted : VokKrecords::NoteAdd::Added;
}

VokKrecords::NoteBatch VokKrecordsNotes::addNotes(const QVector<VokKrecord>& krecords)
{
    VokKrecords::NoteBatch batch;
    if (krecords.isEmpty())
        return batch;
    QSqlDatabase db;
    QString notebookId;
    if (!notebook(db, notebookId)) {
        batch.noNotebook = notebookId.isEmpty();
        batch.failed = !batch.noNotebook;
        if (batch.noNotebook)
            emit m_krecords.notebookMissing();
        else
            emit m_krecords.noteNotAdded(roomlessDataFolder());
        return batch;
    }
    if (!db.transaction()) {
        qWarning() << "VokKrecords::addNotes: no transaction" << db.lastError();
        emit m_krecords.noteNotAdded(roomlessFolder(db, db.lastError()));
        batch.failed = true;
        return batch;
    }
    bool written = true;
    {
        // Each add would tell its listeners (a box per krecord the limit
        // held back): they hear once, below.
        const QSignalBlocker blocker(&m_krecords);
        for (const VokKrecord& krecord : krecords) {
            switch (addNote(krecord)) {
            case VokKrecords::NoteAdd::Added:
                ++batch.added;
                break;
            case VokKrecords::NoteAdd::AlreadyNoted:
                ++batch.alreadyNoted;
                break;
            case VokKrecords::NoteAdd::NotebookFull:
                ++batch.heldBack;
                break;
            case VokKrecords::NoteAdd::NoNotebook:
                batch.noNotebook = true;
                break;
            case VokKrecords::NoteAdd::Failed:
                written = false;
                break;
            }
            if (!written)
                break;
        }
    }
    if (written && !db.commit()) {
        qWarning() << "VokKrecords::addNotes: commit failed" << db.lastError();
        m_noRoomFolder = roomlessFolder(db, db.lastError());
        written = false;
    }
    if (!written) {
        // A batch is kept whole or not at all: the notes written before
        // the one that failed go too, and the user hears that nothing was
        // added.
        db.rollback();
        // The counts were dropped for notes that are not there after all.
        m_krecords.invalidateCounts(notebookId);
        emit m_krecords.noteNotAdded(m_noRoomFolder);
        VokKrecords::NoteBatch none;
        none.failed = true;
        return none;
    }
    if (batch.added > 0)
        noteChanged(notebookId);
    if (batch.noNotebook)
        emit m_krecords.notebookMissing();
    if (batch.heldBack > 0)
        emit m_krecords.noteCountExceeded(m_removedAwaitSync);
    return batch;
}

bool VokKrecordsNotes::removeNote(const QString& linkId)
{
    QSqlDatabase db;
    QString notebookId;
    if (!notebook(db, notebookId))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update krecords set del = 1, ts = ?, sync= 0 where link_id = ?"));
    if (!run(query, {vokutils::serverNowSecs(), linkId})) {
        logFailure("VokKrecords::isNoteExists", query);
        return false;
    }
    noteChanged(notebookId);
    const QString uid = AppPref::instance()->currentUserId();
    if (uid == AppPref::visitorUserId() && !VokMem::instance()->hasMems(uid)
        && VokBooks::instance()->bookById(notebookId).itemCount(false) == 0)
        VokDatabase::instance()->setHasVisitorData(false);
    return true;
}
