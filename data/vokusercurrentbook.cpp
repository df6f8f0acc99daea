#include "vokusercurrentbook.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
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
    // Only the signed-in user's own row may change the book shown now, and a
    // row without a book never clears it.
    const QString bkid = vokutils::variantMapToString(row.value(QStringLiteral("bkid")));
    AppPref* pref = AppPref::instance();
    // The settings and those who follow the current book live on the
    // application's thread; a sync job asks from its own.
    // A choice the user made since the row was written stands. The book
    // shown while none is chosen may be this very book: it becomes chosen.
    QMetaObject::invokeMethod(pref, [pref, uid, bkid] {
        if (uid == pref->currentUserId() && !bkid.isEmpty()
            && (pref->currentBookId() != bkid || pref->isCurrentBookUnset()) && instance()->storedBook(uid) == bkid)
            pref->setCurrentBookId(bkid);
    });
}
