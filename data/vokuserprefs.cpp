#include "vokuserprefs.h"

#include <QMutex>

#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdbprefs.h"
#include "vokdatasingleton.h"

namespace {
VokUserPrefs* g_instance = nullptr;
QMutex g_instanceMutex;
}

VokUserPrefs* VokUserPrefs::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = vokMainThreadObject(new VokUserPrefs);
    return g_instance;
}

void VokUserPrefs::destroyInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

VokUserPref VokUserPrefs::userPref(const QString& uid)
{
    VokUserPref pref;
    pref.extras.insert(QStringLiteral("atoq"), QStringLiteral("0"));
    pref.extras.insert(QStringLiteral("qtype"), QStringLiteral("0"));
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen() || uid.isEmpty())
        return pref;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT skin_id, review_order, review_pattern, easyread, show_new_answer, "
                                 "def_qtype, pause_yes, pause_no FROM userprefs WHERE uid = ? LIMIT 1"));
    query.addBindValue(uid);
    if (query.exec() && query.next()) {
        pref.skin_id = query.value(0).toInt();
        pref.review_order = query.value(1).toInt();
        pref.review_pattern = query.value(2).toInt();
        pref.easyread = query.value(3).toInt();
        pref.show_new_answer = query.value(4).toInt();
        pref.def_qtype = query.value(5).toInt();
        pref.pause_yes = query.value(6).toInt();
        pref.pause_no = query.value(7).toInt();
    }
    const QString qtype = VokDbPrefs::instance()->value(QStringLiteral("qtype"));
    if (!qtype.isEmpty())
        pref.def_qtype = qtype.toInt();
    return pref;
}

VokUserPref VokUserPrefs::currentUserPref()
{
    return userPref(AppPref::instance()->currentUserId());
}
