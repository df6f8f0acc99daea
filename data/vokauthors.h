#pragma once

#include <QObject>
#include <QVariantMap>

#include "voksingleton.h"

// Writes author rows received from the server.
class VokAuthors : public QObject, public VokSingleton<VokAuthors>
{
    Q_OBJECT
    friend class VokSingleton<VokAuthors>;
public:
    // Merges one row into table authors of the user database; the result of
    // the row writer (negative on failure).
    int update(const QVariantMap& row);

private:
    VokAuthors() = default;
};
