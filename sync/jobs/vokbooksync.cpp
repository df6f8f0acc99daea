#include "vokbooksync.h"

#include <QDebug>

#include "apppref.h"
#include "vokbooks.h"
#include "voklinkdatasync.h"
#include "voksession.h"
#include "voksyncreply.h"
#include "vokusedbook.h"

VokBookSync::VokBookSync(QObject* parent)
    : VokDataSync(SyncType, parent)
{
}

void VokBookSync::reset()
{
    VokDataSync::reset();
    m_step = Start;
}

QString VokBookSync::listName()
{
    AppPref* pref = AppPref::instance();
    return QStringLiteral("pack_%1_books_v%2").arg(pref->appKey()).arg(pref->dataVersion());
}

void VokBookSync::nextStep()
{
    switch (m_step) {
    case Start:
        m_appliedUpdate = false;
        m_listRefused = false;
        m_uid = AppPref::instance()->currentUserId();
        emit syncStarted(SyncType);
        qWarning() << "Syncing bool list...";
        m_step = Md5;
        emit getUrl(balancedUrl(QStringLiteral("books/packs/") + listName() + QStringLiteral(".md5")), session());
        break;
    case Md5:
        readMd5();
        break;
    case Zip:
        readZip();
        break;
    default:
        readUsedBooks();
        break;
    }
    if (isCancelled())
        m_step = Start;
}

void VokBookSync::readMd5()
{
    if (isCancelled())
        return;
    setReplyMd5(session()->data());
    if (isUpToDate(replyMd5(), listName() + QStringLiteral(".md5"))) {
        askForUsedBooks();
        return;
    }
    m_step = Zip;
    emit getUrl(balancedUrl(QStringLiteral("books/packs/") + listName() + QStringLiteral(".zip")), session());
}

void VokBookSync::readZip()
{
    if (isCancelled())
        return;
    QVariantList values;
    // A list that was not installed (damaged, cut, no books list at all)
    // keeps no md5: the next sync fetches it again, and this run fails once
    // the used books were asked for.
    if (parseReply(values, session()) && storeMd5(listName() + QStringLiteral(".md5"), md5Digits(replyMd5()))) {
        m_appliedUpdate = true;
    } else {
        qWarning() << "book init list error.";
        m_listRefused = true;
    }
    askForUsedBooks();
}

QByteArray VokBookSync::usedBooksRequest(const QString& bookIds)
{
    return bodyPrefix() + formField(QStringLiteral("data[BookIds]"), bookIds);
}

void VokBookSync::askForUsedBooks()
{
    if (isCancelled())
        return;
    // Asked after the list, which may have brought them.
    const QString ids = m_uid.isEmpty() ? QString() : VokUsedBook::usedBookIds(m_uid);
    if (ids.isEmpty()) {
        finish();
        return;
    }
    // The list's own change is told now: the request may still fail.
    VokBooks::instance()->flushBooksChanged();
    m_step = UsedBooks;
    emit postUrl(QStringLiteral("sync3/linkData"), usedBooksRequest(ids), session());
}

void VokBookSync::readUsedBooks()
{
    if (isCancelled())
        return;
    // The books come as linked books do, into the cache; a reply that cannot
    // be written whole writes nothing.
    const QString text = QString::fromUtf8(session()->data());
    if (text.endsWith(VokSyncReply::End) && VokLinkDataSync::insertRows(text))
        m_appliedUpdate = true;
    else
        qWarning() << "VokBookSync: the used books did not come:" << text.left(200);
    finish();
}

void VokBookSync::fail(int code)
{
    if (m_step != UsedBooks) {
        VokDataSync::fail(code);
        return;
    }
    qWarning() << "VokBookSync: the used books were not answered:" << code;
    setState(NoFailure);
    finish();
}

void VokBookSync::finish()
{
    VokBooks::instance()->flushBooksChanged();
    m_step = Start;
    if (m_listRefused) {
        failJob();
        return;
    }
    emit syncFinished(SyncType);
}
