#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "vokuploadedrows.h"

// The books a user has studied (table usedbooks of the user database): one
// row per user and book, refreshed whenever learning results are saved for
// the book, uploaded by the user-extension sync and merged from its reply.
// A kbase's dictionary book is never recorded.
class VokUsedBook
{
public:
    // 0 written or skipped, -1 the look-up failed, -2 the write failed.
    // db: the connection to write through; invalid: the calling thread's
    // user connection.
    static int updateBookLearned(const QString& uid, const QString& bkid, int kbiid, int reading, uint ts, int del,
                                 int sync, const QSqlDatabase& db = QSqlDatabase());
    // The user used the book now (present, changed locally).
    static int markUsed(const QString& uid, const QString& bkid, int reading,
                        const QSqlDatabase& db = QSqlDatabase());
    // JSON of the user's rows that changed locally; empty when there is none.
    static QByteArray dirtyRows(const QString& uid);
    // Comma-separated ids of the user's used books that neither the book
    // list nor the cache of fetched books holds (the books the user learned
    // on another computer); ids of no object-id form are left out.
    static QString usedBookIds(const QString& uid);
    // Writes the server's rows of user uid as synced rows, each over the
    // local row of the same book; a local row not as it was sent (used or
    // changed after the request) stays as it is. Deletes nothing. Returns
    // the number of rows that could not be written.
    static int updateFromServer(const QVariant& rows, const QString& uid, const VokUploadedRows& sent);
};
