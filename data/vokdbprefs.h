#pragma once

#include <QObject>
#include <QString>

// The key/value table prefs of the user database. So far only reading.
class VokDbPrefs : public QObject
{
    Q_OBJECT
public:
    static VokDbPrefs* instance();
    static void destroyInstance();

    // The stored value; empty when the key is absent or the query fails.
    QString value(const QString& key);

private:
    VokDbPrefs() = default;
};
