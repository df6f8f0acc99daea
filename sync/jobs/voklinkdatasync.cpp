/*
 * Sends queued lists of book and krecord ids to the server one request at a time and stores the
 * rows of each reply in the cache database. nextStep() alternates between posting the request at
 * the head of the queue and reading its reply, and a request leaves the queue only after its reply
 * was read. The mutex guards just the two queues; the step and the failure flag are used without
 * it.
 */
#include "voklinkdatasync.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>

#include "vokdatabase.h"
#include "vokdatautils.h"
#include "voksession.h"
#include "vokreplycheck.h"
#include "voksqlutil.h"
#include "voksyncreply.h"

VokLinkDataSync::VokLinkDataSync(QObject* parent)
    : VokDataSync(SyncType, parent)
{
}

bool VokLinkDataSync::enqueue(const QStringList& bookIds, const QStringList& krecordIds)
{
    // Entries at the same position in both queues form one request, so both change under one lock.
    QMutexLocker lock(&m_mutex);
    m_bookIds.enqueue(bookIds);
    m_krecordIds.enqueue(krecordIds);
    return true;
}

int VokLinkDataSync::queuedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_bookIds.size();
}

void VokLinkDataSync::reset()
{
    VokDataSync::reset();
    m_step = Start;
    m_runFailed = false;
}

// Ids a and b with krecord c add books[0]=a, books[1]=b and krecords[0]=c after the prefix.
QByteArray VokLinkDataSync::requestBody(const QStringList& bookIds, const QStringList& krecordIds)
{
    QByteArray body = bodyPrefix() + "&get_ord_field=1";
    for (int i = 0; i < bookIds.size(); ++i)
        body += formField(QStringLiteral("books[%1]").arg(i), bookIds.at(i));
    for (int i = 0; i < krecordIds.size(); ++i)
        body += formField(QStringLiteral("krecords[%1]").arg(i), krecordIds.at(i));
    return body;
}

void VokLinkDataSync::nextStep()
{
    if (m_step == Start) {
        m_runFailed = false;
        postNext();
    } else {
        // Set back before the early returns, so that a later run starts by posting again.
        m_step = Start;
        if (isCancelled())
            return;
        const Result result = readReply();
        if (result == SessionExpired)
            return;
        // A failure is remembered but does not stop the queue: if the second of three requests
        // fails, the third is still posted and the run then ends in failJob().
        m_runFailed = m_runFailed || result == Failed;
        {
            QMutexLocker lock(&m_mutex);
            // The head is still the request just answered, since enqueue() only appends. A failed
            // request is dropped too.
            if (!m_bookIds.isEmpty()) {
                m_bookIds.dequeue();
                m_krecordIds.dequeue();
            }
        }
        postNext();
    }
    // A cancelled post brings no reply, so the Reply step set by postNext() must not outlive it.
    if (isCancelled())
        m_step = Start;
}

void VokLinkDataSync::postNext()
{
    QStringList books;
    QStringList krecords;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_bookIds.isEmpty()) {
            books = m_bookIds.head();
            krecords = m_krecordIds.head();
        }
    }
    if (books.isEmpty() && krecords.isEmpty()) {
        // One outcome per run, whatever the number of requests.
        if (m_runFailed) {
            m_runFailed = false;
            failJob();
        } else {
            emit syncFinished(SyncType);
        }
        return;
    }
    emit syncStarted(SyncType);
    const QByteArray body = requestBody(books, krecords);
    qWarning() << "linkdata:" << body;
    // Set before the signal, so that the step woken by the reply reads it instead of posting
    // again.
    m_step = Reply;
    emit postUrl(QStringLiteral("sync3/linkData"), body, session());
}

VokLinkDataSync::Result VokLinkDataSync::readReply()
{
    const QByteArray body = session()->data();
    const QString text = QString::fromUtf8(body);
    if (text.endsWith(VokSyncReply::End))
        return insertRows(text) ? Succeeded : Failed;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    if (object.contains(QStringLiteral("error"))) {
        // The variant also converts a code sent as text, such as "-1", for which
        // QJsonValue::toInt() would give 0.
        const int code = object.value(QStringLiteral("error")).toVariant().toInt();
        if (!isPlainError(code))
            return SessionExpired;
        emit dataSyncError(code, object.value(QStringLiteral("errmsg")).toString());
    }
    qWarning() << "VokLinkDataSync: a bad reply" << text.left(200);
    return Failed;
}

bool VokLinkDataSync::insertRows(const QString& reply)
{
    QStringList tables;
    QStringList parts;
    VokSyncReply::split(reply, tables, parts);
    // One wrong value fails the reply before anything of it is written.
    VokReplyCheck check(QString(), vokutils::serverNowSecs());
    // Part i belongs to table i - 1; parts.at(0) is never read.
    for (int i = 1; i < parts.size() && i <= tables.size(); ++i) {
        if (!check.textRows(tables.at(i - 1), parts.at(i))) {
            qWarning() << "VokLinkDataSync: a wrong reply:" << check.failure();
            return false;
        }
    }
    QSqlDatabase cache;
    bool existed = false;
    if (!VokDatabase::instance()->openCacheDatabase(cache, existed)) {
        qWarning() << "VokLinkDataSync: the cache database does not open";
        return false;
    }
    if (!cache.transaction())
        return false;
    bool inserted = true;
    for (int i = 1; inserted && i < parts.size() && i <= tables.size(); ++i) {
        const QString& table = tables.at(i - 1);
        QStringList lines = parts.at(i).split('\n');
        // Trailing newlines must not count as rows: a first line, two rows and a final newline
        // split into four strings, trimmed to three, so two rows are expected below.
        while (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
        if (lines.size() < 2)
            continue;
        // Only tables of the cache database take rows the server names.
        if (VokSqlUtil::quotedTable(table, cache).isEmpty()) {
            qWarning() << "VokLinkDataSync: no table" << table;
            continue;
        }
        const int written = qAbs(VokSqlUtil::rowsToInsertSql(table, lines, cache));
        inserted = written == lines.size() - 1;
    }
    // Commits only when every row count matched; a failed commit is rolled back as well.
    inserted = inserted && cache.commit();
    if (!inserted)
        cache.rollback();
    return inserted;
}
