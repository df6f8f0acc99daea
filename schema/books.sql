-- Books database: the book catalogue, read-only for the program. The whole
-- file is replaced by the books download; this template gives the program a
-- catalogue to open before the first download.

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
    comment_closed INTEGER
);
CREATE INDEX books__id ON books (_id);
CREATE INDEX books_kbiid ON books (kbiid);

CREATE TABLE authors (
    _id TEXT,
    nick TEXT
);
CREATE INDEX authors__id ON authors (_id);

-- Sub books of a collection, in display order.
CREATE TABLE books_collections (
    bkid TEXT,
    collection_id TEXT,
    ord INTEGER
);
CREATE INDEX books_collections_collection_id_ord ON books_collections (collection_id, ord);

CREATE TABLE books_ref (
    bkid TEXT,
    bkid1 TEXT
);
CREATE INDEX books_ref_bkid ON books_ref (bkid);

-- The server's pack list; "books" is a JSON array of the pack's books.
CREATE TABLE packs (
    iid INTEGER,
    _id TEXT,
    name TEXT,
    kbiid INTEGER,
    has_voice_pack INTEGER,
    dep_voice_pkiid INTEGER,
    desc TEXT,
    books0_count INTEGER,
    books_count INTEGER,
    size INTEGER,
    dbsize INTEGER,
    voicesize INTEGER,
    ts INTEGER,
    books TEXT
);
CREATE INDEX packs_iid ON packs (iid);

-- Book apps of the home page: folders (type != 0) and book sets (type 0).
CREATE TABLE bookapps (
    _id TEXT,
    name TEXT,
    type INTEGER,
    session_items INTEGER,
    shortcut INTEGER,
    children TEXT,
    bkid TEXT,
    books TEXT
);
CREATE INDEX bookapps__id ON bookapps (_id);
