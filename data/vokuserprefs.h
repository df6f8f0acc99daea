#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include "voksingleton.h"
#include "vokuserpref.h"

// The table userprefs of the user database: one row of learning preferences
// per user, written a column at a time by the settings page, uploaded to the
// sync server and merged from its copy.
class VokUserPrefs : public QObject, public VokSingleton<VokUserPrefs>
{
    Q_OBJECT
    friend class VokSingleton<VokUserPrefs>;
public:
    // The database-preference keys that belong to the user preferences,
    // with their defaults ("atoq" and "qtype", both "0").
    static QMap<QString, QString> defaults();

    // The user's record; defaults when there is no row. A stored database
    // preference "qtype" replaces def_qtype. The pages ask for it on every
    // card and answer: on the thread that owns the user connection the
    // record is read once and kept while no connection has written the file
    // (its data version and the connection's own count of changes).
    VokUserPref userPrefById(const QString& uid);
    VokUserPref userPref(const QString& uid) { return userPrefById(uid); }
    VokUserPref currentUserPref();
    // The review pattern of the user uid read from db, the user's own file,
    // whoever is signed in now: a page is written with the pattern of the
    // user who answered it. The default when there is no row.
    static int reviewPattern(const QString& uid, const QSqlDatabase& db);

    // Writes one column of the user's row (inserting a row of defaults when
    // there is none); true when the statement ran.
    bool saveData(const QString& uid, const QString& column, int value);
    void setShowNewAnswer(int value, const QString& uid);
    void setSkinId(int value, const QString& uid);
    void setReviewOrder(int value, const QString& uid);
    void setReviewPattern(int value, const QString& uid);
    void setPause(bool known, int milliseconds, const QString& uid);
    // The same for the signed-in user.
    void migrateStudyOrder();

    // JSON of a list with the user's row when it (or "atoq"/"qtype") changed
    // locally; empty when nothing is to be sent.
    QByteArray dataForSync(const QString& uid);
    // Merges the server's row of user uid (prefs is changed in place); the
    // result of the row write (0 written or kept, negative failed). sent is
    // what the request carried (dataForSync() then): when the user's
    // preferences are unsynced now and no longer what was sent (changed
    // while the request was out), they are newer than the server's and stay
    // as they are, unsynced.
    int saveFromServer(QVariantMap& prefs, const QString& uid, const QByteArray& sent);
    // Moves the study order of new items of user uid from the settings
    // into the table, once per user.
    void migrateStudyOrder(const QString& uid);

    // Drops the kept record: the next read asks the file again.
    void forget();

private:
    VokUserPrefs();
    bool insertDefaults(const QString& uid, const QString& column, int value);
    VokUserPref readUserPref(const QString& uid, const QSqlDatabase& db);

    // The record kept for the owner thread's connection, with what it was
    // read under.
    QMutex m_keptMutex;
    bool m_kept = false;
    QString m_keptUid;
    QString m_keptFile;
    qint64 m_keptVersion = -1;
    VokUserPref m_keptPref;
};
