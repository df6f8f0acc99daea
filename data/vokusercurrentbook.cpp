#include "vokusercurrentbook.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "voksqlutil.h"

namespace {
const QString Table = QStringLiteral("current_books");

// A missing id is stored as empty text, never as NULL, so the row is found
// again by the same look-up.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

VokSqlCondition rowOf(const QString& uid, const QString& vokid)
{
    return VokSqlCondition(QStringLiteral("uid = ? and vokid = ?"), {text(uid), text(vokid)});
}
} // namespace

QString VokUserCurrentBook::appId()
{
    return VokSqlUtil::uidByField(QStringLiteral("core"), AppPref::instance()->clientId(), QStringLiteral("kalvo"),
                                  QStringLiteral("vok_id"));
}

QString VokUserCurrentBook::storedBook(const QString& uid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select bkid from current_books where uid = ? and vokid = ?"));
    query.addBindValue(text(uid));
    query.addBindValue(text(appId()));
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

QString VokUserCurrentBook::load(const QString& uid)
{
    return QString::fromUtf8(VokSqlUtil::queryToJson(
        QStringLiteral("select * from current_books where uid = ? and vokid = ? and sync != 1"), QSqlDatabase(),
        {text(uid), text(appId())}));
}

bool VokUserCurrentBook::setCurrentBook(const QString& uid, const QString& bkid)
{
    const QString vokid = appId();
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select bkid from current_books where uid = ? and vokid = ?"));
    query.addBindValue(text(uid));
    query.addBindValue(text(vokid));
    if (query.exec() && query.next() && query.value(0).toString() == bkid)
        return true;
    query.finish();
    const QVariantMap row{{QStringLiteral("uid"), text(uid)},
                          {QStringLiteral("bkid"), text(bkid)},
                          {QStringLiteral("vokid"), text(vokid)},
                          {QStringLiteral("ts"), vokutils::serverNowSecs()},
                          {QStringLiteral("sync"), 0}};
    return VokSqlUtil::updateRow(Table, row, rowOf(uid, vokid)) == 0;
}

bool VokUserCurrentBook::save(const QVariantMap& server, const QString& uid, const VokUploadedRows& sent, bool* written)
{
    if (written)
        *written = false;
    const QString vokid = vokutils::variantMapToString(server.value(QStringLiteral("vokid")));
    const QString bkid = vokutils::variantMapToString(server.value(QStringLiteral("bkid")));
    QVariantMap row = server;
    row.insert(QStringLiteral("uid"), text(uid));
    row.insert(QStringLiteral("vokid"), text(vokid));
    row.insert(QStringLiteral("bkid"), text(bkid));
    const QSqlDatabase db = VokDatabase::instance()->connection();
    const int result =
        VokUploadedRows::mergeServerRow(Table, row, rowOf(uid, vokid), sent.changedSince(Table, uid, db), db);
    if (written)
        *written = result > 0;
    return result >= 0;
}

void VokUserCurrentBook::adoptServerChoice(const QString& uid, const QVariantMap& row)
{
    // A row without a book never clears the current book.
    const QString bkid = vokutils::variantMapToString(row.value(QStringLiteral("bkid")));
    if (bkid.isEmpty())
        return;
    // The settings and those who follow the current book live on the
    // application's thread; a sync job asks from its own.
    VokUserCurrentBook* self = instance();
    QMetaObject::invokeMethod(self, [self, uid, bkid] { self->adopt(uid, bkid); });
}

void VokUserCurrentBook::adopt(const QString& uid, const QString& bkid)
{
    m_waitingUid.clear();
    m_waitingBook.clear();
    AppPref* pref = AppPref::instance();
    // Only the signed-in user's own row may change the book shown now, and a
    // choice the user made since the row was written stands. The book shown
    // while none is chosen may be this very book: it becomes chosen.
    if (uid != pref->currentUserId() || (pref->currentBookId() == bkid && !pref->isCurrentBookUnset())
        || storedBook(uid) != bkid)
        return;
    // A computer whose book list is older than the server's (a first
    // sign-in) gets the list that holds the book later in the same sync: the
    // choice waits for it rather than be shown as a book that is gone.
    if (VokBooks::instance()->bookById(bkid)._id.isEmpty()) {
        m_waitingUid = uid;
        m_waitingBook = bkid;
        connect(VokBooks::instance(), &VokBooks::booksChanged, this, &VokUserCurrentBook::adoptWaitingChoice,
                Qt::UniqueConnection);
        return;
    }
    pref->setCurrentBookId(bkid);
}

void VokUserCurrentBook::adoptWaitingChoice()
{
    // Copies: adopt() forgets the waiting choice first.
    const QString uid = m_waitingUid;
    const QString bkid = m_waitingBook;
    if (!bkid.isEmpty())
        adopt(uid, bkid);
}
