#pragma once

#include <QString>

// Object ids and time stamps of the demo content. They are fixed, so that
// every build writes the same rows. An id has the shape of the program's own
// object ids (24 lower-case hex digits: 4 bytes of time, 5 bytes, 3 bytes of
// counter); the middle bytes spell "demo" and the kind of object, so demo
// ids never collide with each other or with ids made at run time.
class DemoIds
{
public:
    enum Kind {
        Kbase = 1,
        Author = 2,
        Book = 3,
        Krecord = 4,
        Content = 5, // ref_id: the content shared by every copy of an item
        Pack = 6,
        App = 7,
        // The items of the server's packs, counted apart from the program's
        // own books: numbered by pack, they would run into the shipped
        // books' numbers (the estimate's items start at 2001).
        ServerKrecord = 8
    };

    // 2020-01-01 00:00:00 UTC, the time of every demo row.
    static constexpr uint createdAt = 1577836800u;

    // The n-th id of a kind; n counts from 1 and stays below 2^24.
    static QString id(Kind kind, int n);
};
