#pragma once

#include "vokbook.h"

struct VokKrecord;

// The book a learn item comes from, for a session whose own book does not
// say it: a notebook session, a session without book, or one whose book is
// gone. Tried in turn:
// - the books that refer to the item's original book (mem bkid1), each of
//   their packs once: the first whose pack holds the item;
// - the book of the item's own krecord and of the krecord it was learned
//   from (mem krid1 in bkid1), the own one first in a notebook session and
//   last in any other: the first that is a known book.
// No widgets: the learn page shows what it finds.
class VokLearnItemBook
{
public:
    // The book, or one with an empty _id when none is found.
    static VokBook find(const VokKrecord& item, bool notebookSession);

private:
    static VokBook referringBook(const VokKrecord& item);
    static VokBook linkedBook(const VokKrecord& item, bool notebookSession);
};
