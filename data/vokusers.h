#pragma once

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "voksingleton.h"
#include "vokuser.h"

// The user tables: users of the user database, groups and vip_indexes of
// the core database. Answers what the program asks about a user, keeps the
// record of the last user looked up, and applies the user-data reply of the
// sync server.
class VokUsers : public QObject, public VokSingleton<VokUsers>
{
    Q_OBJECT
    friend class VokSingleton<VokUsers>;
public:
    // The user's record. The record of the last successful look-up is kept
    // and returned again without a query; an id without a row gives the
    // empty record (no userId).
    VokUser localUser(const QString& uid);
    // The notebook book id of the current user; empty when nobody is signed
    // in or the user has no row or no notebook.
    QString currentNotebookId();
    QString nameById(const QString& uid) const;
    QString emailById(const QString& uid) const;
    // The _id of the first user with that e-mail, on the given connection
    // (an invalid one: the calling thread's user connection).
    QString idByEmail(const QString& email, const QSqlDatabase& connection = QSqlDatabase()) const;
    QString vipNameByindex(int grade) const;
    int studyOrder(const QString& uid) const;
    // Whether the user (by object id) is an administrator or manager.
    bool userRole(const QString& uid) const;
    // The current user's users row by column name; empty without a row.
    QVariantMap data() const;
    QVariantMap currentUserRow() const { return data(); }

    // Applies the user-info reply into the file of the user it names (the
    // caller's user connection: the caller makes that user current, or pins
    // its file, first) and holds a transaction there. True when the user map
    // was written. sentPrefs: the preferences the request carried (see
    // VokUserPrefs::saveFromServer).
    bool saveFromServer(const QVariant& reply, int requestTime, const QByteArray& sentPrefs = QByteArray());
    int saveUser(QVariantMap& user, const QByteArray& sentPrefs = QByteArray());
    static QString objectIdOf(const QVariantMap& map);

    // Forgets the kept record (the users table changed behind our back).
    void clearCache();

private:
    static VokUser absentUser();
    VokUsers() = default;
    QString columnById(const char* column, const char* logName, const QString& uid) const;
    void mergeGroup(QVariantMap& user, const QString& member, const QString& table, const QString& key,
                    QMap<QString, QString>& prefs);

    VokUser m_cache;
    // The file the kept record was read from: another user file is another
    // users table.
    QString m_cacheFile;
    // Counts the clears: a read that started before a clear may have seen
    // the row as it was, so it is not kept.
    quint64 m_cacheGeneration = 0;
    // A user found to have no row in the file named: not looked for again
    // until the cache is cleared (the rows are written through this class).
    QString m_absentUid;
    QString m_absentFile;
    mutable QMutex m_mutex;
};
