#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "voksingleton.h"

// The table current_books of the user database: each user's current book,
// uploaded by the user information sync and merged from its reply.
class VokUserCurrentBook : public QObject, public VokSingleton<VokUserCurrentBook>
{
    Q_OBJECT
    friend class VokSingleton<VokUserCurrentBook>;
public:
    // Updates the user's row or inserts one; false when the write failed.
    bool setCurrentBook(const QString& uid, const QString& bookId);
    // The user's rows still to be uploaded, as JSON text (all columns);
    // empty when there is none.
    QString load(const QString& uid);
    // Writes the server's row (ids as {"$id": ...} maps) marked as synced,
    // found by user and application. False when it was not written.
    bool save(const QVariantMap& row);

private:
    VokUserCurrentBook() = default;
};
