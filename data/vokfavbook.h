#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include "voksingleton.h"

// The books a user marked as favourites, in the user table "favbooks": one
// row per user and book. Removing a mark keeps the row with del 1, so the
// removal reaches the server.
class VokFavBook : public QObject, public VokSingleton<VokFavBook>
{
    Q_OBJECT
    friend class VokSingleton<VokFavBook>;
public:
    // Marks the book (reviving a removed mark); false for a book without a
    // kbase, a book of type 4, or when the write failed.
    bool add(const QString& uid, const QString& bkid);
    // Removes the mark; true when the statement ran, also when there was none.
    bool remove(const QString& uid, const QString& bkid);
    bool isFav(const QString& uid, const QString& bkid);
    QByteArray dataForSync(const QString& uid);
    void removeUnsynced(const QString& uid);
    // Writes the server's rows over the user's local changes; returns the
    // number of rows that could not be written.
    int update(const QVariant& rows);

private:
    VokFavBook() = default;
    // The local id of the user's row of the book; 0 when none, -1 when the
    // look-up failed.
    int rowId(const QString& uid, const QString& bkid);
};
