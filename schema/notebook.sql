-- Notebook database: one file per notebook book ("pack_<notebook id>.rdb"),
-- holding the user's notes. A note is a krecord whose content lives in
-- another book (link_id, link_bkid). Uploaded as "select * ... sync != 1",
-- so every column here travels to the server; sync defaults to 0 because the
-- bulk insert of server rows does not always name it.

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
    del INTEGER DEFAULT 0,
    ts INTEGER,
    sync INTEGER DEFAULT 0,
    ord INTEGER DEFAULT 0
);
CREATE INDEX krecords_id ON krecords (id);
CREATE INDEX krecords__id ON krecords (_id);
CREATE INDEX krecords_ref_id ON krecords (ref_id);
-- "is this item already a note" look-ups go by the linked krecord.
CREATE INDEX krecords_link_id ON krecords (link_id);
-- The notebook's lists, newest note first, read a page at a time.
CREATE INDEX krecords_ts ON krecords (ts, id);

-- Book columns that only a pack's own books table holds; the notebook keeps
-- an empty one so that asking for them finds no row instead of failing.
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
