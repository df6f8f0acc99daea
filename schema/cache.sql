-- Cache database: krecords and books fetched from the server on demand
-- (linked content the local packs do not hold). Rows arrive with the
-- server's own column list, so the tables carry every column the server
-- sends for them; a local "id" is given on insert.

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
    ord int(11) DEFAULT 0
);
CREATE INDEX krecords_id ON krecords (id);
CREATE INDEX krecords__id ON krecords (_id);
CREATE INDEX krecords_ref_id ON krecords (ref_id);
CREATE INDEX krecords_link_id ON krecords (link_id);
CREATE INDEX krecords_bkid_ord ON krecords (bkid, ord);

-- Read with the same statement and author join as the book catalogue, plus
-- the pack-only book columns.
CREATE TABLE books (
    id INTEGER,
    _id TEXT,
    name TEXT,
    full_name TEXT,
    author_id TEXT,
    item_count INTEGER DEFAULT 0,
    ts INTEGER,
    kbiid INTEGER,
    count INTEGER DEFAULT 0,
    type INTEGER,
    pkiid INTEGER,
    kbiids TEXT,
    pkiids TEXT,
    visible INTEGER,
    del INTEGER DEFAULT 0,
    coupon INTEGER,
    comment_closed INTEGER,
    vendor_id char(24) DEFAULT NULL,
    has_link INTEGER DEFAULT 0,
    directions TEXT,
    intro TEXT,
    text TEXT
);
CREATE INDEX books__id ON books (_id);
CREATE INDEX books_kbiid ON books (kbiid);

CREATE TABLE authors (
    _id TEXT,
    nick TEXT
);
CREATE INDEX authors__id ON authors (_id);
