#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "voksingleton.h"
#include "vokuploadedrows.h"

// Table current_books of the user database: the book each user chose as
// current book in this edition of the program (one row per user and
// edition), so that the choice travels with the account. Every local choice
// is written here with sync 0; the user-information sync uploads those rows
// (load) and hands back the server's row (save).
class VokUserCurrentBook : public QObject, public VokSingleton<VokUserCurrentBook>
{
    Q_OBJECT
    friend class VokSingleton<VokUserCurrentBook>;

public:
    // This edition's application id: the _id of the kalvo row whose vok_id
    // is the distribution's client id; empty for a client id of 0 or less.
    // Looked up on every call.
    QString appId();
    // The user's rows of this edition still to be uploaded, as JSON text
    // (all columns); empty when there is none.
    QString load(const QString& uid);
    // Records a local choice. Choosing the stored book again writes nothing.
    // False when the write failed.
    bool setCurrentBook(const QString& uid, const QString& bkid);
    // Writes the server's row of user uid (ids as {"$id": ...} maps) marked
    // as synced, unless the local row is not as it was sent: a choice made
    // after the request is newer and stays. written tells whether the row
    // was written. False when the write failed. Switches no book: the
    // caller makes the server's book current once its transaction is in.
    bool save(const QVariantMap& row, const QString& uid, const VokUploadedRows& sent, bool* written = nullptr);
    // The book the server's row names becomes the current book, when uid is
    // the signed-in user, it names one other than the current book and the
    // user's stored choice is still that row's (on the application's thread,
    // soon after the call). A book the catalogue does not hold yet becomes
    // current once a new catalogue holds it (VokBooks::booksChanged), if all
    // of that still holds then.
    static void adoptServerChoice(const QString& uid, const QVariantMap& row);
    // The book of the user's stored row of this edition; empty when none.
    QString storedBook(const QString& uid);

private:
    VokUserCurrentBook() = default;
    // On the application's thread.
    void adopt(const QString& uid, const QString& bkid);
    void adoptWaitingChoice();

    // The server's choice waiting for the catalogue to hold its book.
    QString m_waitingUid;
    QString m_waitingBook;
};
