#include "vokbooksync.h"

#include <QDebug>

#include "apppref.h"
#include "vokbooks.h"
#include "voksession.h"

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
        emit syncStarted(SyncType);
        qWarning() << "Syncing bool list...";
        m_step = Md5;
        emit getUrl(balancedUrl(QStringLiteral("books/packs/") + listName() + QStringLiteral(".md5")), session());
        break;
    case Md5:
        readMd5();
        break;
    default:
        readZip();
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
        finish();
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
    if (parseReply(values, session()) && storeMd5(listName() + QStringLiteral(".md5"), md5Digits(replyMd5())))
        m_appliedUpdate = true;
    else
        qWarning() << "book init list error.";
    finish();
}

void VokBookSync::finish()
{
    VokBooks::instance()->flushBooksChanged();
    m_step = Start;
    emit syncFinished(SyncType);
}
