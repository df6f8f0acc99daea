#pragma once

#include <QObject>
#include <QString>

#include "voksingleton.h"

// The table userinfos of the user database (filled from the server's user
// reply): here only the user's gender for the user banner.
class VokUserinfos : public QObject, public VokSingleton<VokUserinfos>
{
    Q_OBJECT
    friend class VokSingleton<VokUserinfos>;
public:
    // 1 male, 2 female, any other value neither; 0 without a row.
    int genderById(const QString& uid);

private:
    VokUserinfos() = default;
};
