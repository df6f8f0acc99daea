#pragma once

#include <QObject>
#include <QString>

// The users table of the user database.
class VokUsers : public QObject
{
    Q_OBJECT
public:
    static VokUsers* instance();
    static void destroyInstance();

    QString nameById(const QString& uid) const;
    QString emailById(const QString& uid) const;

private:
    VokUsers() = default;
    QString columnById(const char* column, const QString& uid) const;
};
