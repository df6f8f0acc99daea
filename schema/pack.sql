-- Content pack ("packs/pack_<iid>.rdb"): the krecords of one or more books,
-- opened read-only. Packs are downloaded or shipped, never made from a
-- template; this file is what the demo pack, the test fixtures and the
-- local stand-in server build packs from.
--
-- Items of a book are found by "krecords.bkid"; this schema has no "bkiid"
-- column, because with one the program would select items through the
-- book's integer id in the pack's books table instead.
-- The index on "question" is left out on purpose: the program makes it
-- itself on pack 1 (start-up mode "create_index", the dictionary download).

CREATE TABLE krecords (
    id INTEGER,
    _id TEXT,
    ref_id TEXT,
    link_id TEXT,
    link_bkid TEXT,
    kbiid INTEGER,
    bkid TEXT,
    qtype INTEGER DEFAULT 0,
    question TEXT,
    answer TEXT,
    notes TEXT,
    notes1 TEXT,
    decoration INTEGER DEFAULT 0,
    audio INTEGER DEFAULT 0,
    del INTEGER DEFAULT 0,
    ts INTEGER,
    sync INTEGER DEFAULT 0,
    ord INTEGER DEFAULT 0
);
CREATE INDEX krecords_id ON krecords (id);
CREATE INDEX krecords__id ON krecords (_id);
-- Joins with the user's mems (krecords.ref_id = Mem.krid). The book columns
-- keep a probe from the mems side on this index: with the book index alone
-- beside it, the planner would walk the whole book for every mem.
CREATE INDEX krecords_ref_id ON krecords (ref_id, bkid, decoration);
CREATE INDEX krecords_link_id ON krecords (link_id);
-- A book's items in book order: page reads and neighbours by ord.
CREATE INDEX krecords_bkid_ord ON krecords (bkid, ord);
-- A book's plain items in book order, covering the join with the user's mems
-- and the id lists: rank lists, counts and new-item checks read no table row,
-- also where new items are narrowed to a kbase (the study options' counts).
CREATE INDEX krecords_bkid_decoration_ord ON krecords (bkid, decoration, ord, id, ref_id, kbiid);

-- Per-book columns that only the pack holds.
CREATE TABLE books (
    id INTEGER,
    _id TEXT,
    name TEXT,
    has_link INTEGER DEFAULT 0,
    directions TEXT,
    intro TEXT,
    text TEXT
);
CREATE INDEX books__id ON books (_id);
