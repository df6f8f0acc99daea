#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "vokuser.h"

// The users table of the user database.
class VokUsers : public QObject
{
    Q_OBJECT
public:
    static VokUsers* instance();
    static void destroyInstance();

    QString nameById(const QString& uid) const;
    QString emailById(const QString& uid) const;
    // The user's record; empty strings for an unknown user.
    VokUser localUser(const QString& uid) const;
    // The notebook book id of the current user; empty when nobody is signed
    // in or the user has no notebook.
    QString currentNotebookId() const;
    // The current user's users row by column name; empty without a row.
    QVariantMap currentUserRow() const;

private:
    VokUsers() = default;
    QString columnById(const char* column, const QString& uid) const;
};
