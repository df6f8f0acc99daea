#pragma once

#include <QObject>
#include <QVariantMap>

// Writes author rows received from the server.
class VokAuthors : public QObject
{
    Q_OBJECT
public:
    static VokAuthors* instance();
    static void destroyInstance();

    // Merges one row into table authors of the user database; the result of
    // the row writer (negative on failure).
    int update(const QVariantMap& row);

private:
    VokAuthors() = default;
};
