#pragma once

#include <QObject>

#include "vokuserpref.h"

// The table userprefs of the user database. So far only what the kbase
// rules read: the preference record of a user.
class VokUserPrefs : public QObject
{
    Q_OBJECT
public:
    static VokUserPrefs* instance();
    static void destroyInstance();

    // The user's record; defaults when there is no row. "qtype" of the
    // database preferences replaces def_qtype when it is stored.
    VokUserPref userPref(const QString& uid);
    VokUserPref currentUserPref();

private:
    VokUserPrefs() = default;
};
