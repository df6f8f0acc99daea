#pragma once

#include <QString>

// Whether a file is a pack database the program can read, asked of a
// downloaded pack before it takes the place of the installed one: a zip
// that matches its md5 can still hold a damaged or unrelated file, and
// installed it would leave the pack's books empty for good.
//
// A usable pack opens read-only as SQLite, passes SQLite's quick check, and
// has the table "krecords" with the columns every read of a pack relies on:
// "id", "_id", "ref_id" (the join with the user's mems), "question", and the
// book's id as "bkid" or its integer id as "bkiid". Other columns and the
// "books" table differ between the schemas servers have built packs with.
//
// The books list (the application's catalogue of books, authors, packs and
// book apps) is asked the same before it takes the old list's place: it
// opens and passes the quick check, has every table and column the book
// lists, the home page, the pack lists and the book apps read from it, and
// lists at least one book. A list without them would take the account's
// books from every page until the server's list changes.
//
// Any thread: each call opens a connection of its own and writes nothing.
class VokPackCheck
{
public:
    // False, with the reason in why, when the file is no usable pack.
    static bool isUsable(const QString& file, QString* why = nullptr);
    // False, with the reason in why, when the file is no usable books list.
    static bool isUsableBookList(const QString& file, QString* why = nullptr);
};
