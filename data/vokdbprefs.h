#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "voksingleton.h"

// The key/value table prefs of the user database: preferences that travel
// with the user's data, each with a sync flag (0 changed here, 1 as on the
// server). Keys and values are bound, never pasted into SQL.
class VokDbPrefs : public QObject, public VokSingleton<VokDbPrefs>
{
    Q_OBJECT
    friend class VokSingleton<VokDbPrefs>;
public:
    // True when the table exists or was created.
    bool createTable();
    // The stored value; empty when the key is absent or the query fails.
    QString value(const QString& key);
    bool setValue(const QString& key, const QString& value, int sync);
    // Every pair in ascending key order, all or nothing: inside a caller's
    // transaction the pairs form a savepoint of their own, so a failure
    // undoes only them and the caller's transaction stays open.
    bool setValues(const QMap<QString, QString>& values, int sync);
    // The stored values of the keys found. With allSynced, it is set to 1
    // and turns 0 when a returned row is not synced (left alone for an empty
    // key list).
    QMap<QString, QString> values(const QStringList& keys, int* allSynced = nullptr);

signals:
    // For the watched keys ("avatar") when a write changed the value.
    void valueChanged(const QString& key, const QString& value);

private:
    VokDbPrefs();

    QStringList m_watched;
};
