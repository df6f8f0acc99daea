#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include "voksingleton.h"
#include "vokuploadedrows.h"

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
    // Writes the server's rows of user uid as synced rows, each over the
    // local row of the same book; a local mark not as it was sent (set,
    // removed or changed after the request) is newer and stays as it is.
    // Deletes nothing. Returns the number of rows that could not be written.
    int update(const QVariant& rows, const QString& uid, const VokUploadedRows& sent);

private:
    VokFavBook() = default;
    // The local id of the user's row of the book; 0 when none, -1 when the
    // look-up failed.
    int rowId(const QString& uid, const QString& bkid);
};
