-- Core database: kbases and the shared reference tables, written by the
-- base-data sync. Server rows are merged by "_id" and get a local "id".

-- Ranks, schemes and the default study order live in the JSON of "settings".
CREATE TABLE kbases (
    id INTEGER,
    _id TEXT,
    name TEXT,
    type INTEGER,
    has_guide INTEGER,
    pronounced INTEGER,
    read_aided INTEGER,
    dict_bkid TEXT,
    new_weight INTEGER DEFAULT 10,
    review_weight INTEGER DEFAULT 5,
    finish_weight INTEGER DEFAULT 20,
    lang_code TEXT,
    settings TEXT,
    iid INTEGER,
    rel_kbiid INTEGER,
    voice_pkiid INTEGER,
    has_dict INTEGER,
    has_notes1 INTEGER,
    ts INTEGER
);
CREATE INDEX kbases_iid ON kbases (iid);
CREATE INDEX kbases__id ON kbases (_id);

-- id and _id let the base-data sync merge server rows of these tables too.
CREATE TABLE groups (
    id INTEGER,
    _id TEXT,
    grpid INTEGER,
    name TEXT
);
CREATE INDEX groups_grpid ON groups (grpid);

CREATE TABLE vip_indexes (
    id INTEGER,
    _id TEXT,
    grade INTEGER,
    name TEXT
);
CREATE INDEX vip_indexes_grade ON vip_indexes (grade);

-- The four books of a kbase's vocabulary estimate.
CREATE TABLE estvocabbooks (
    id INTEGER,
    _id TEXT,
    kbiid INTEGER,
    book1_id TEXT,
    book2_id TEXT,
    book3_id TEXT,
    book4_id TEXT,
    ts INTEGER
);
CREATE INDEX estvocabbooks_kbiid ON estvocabbooks (kbiid);

-- One row per distribution; the running program loads the row whose vok_id
-- is its client id. jsondata holds "def_bkid", the default book.
CREATE TABLE kalvo (
    id INTEGER,
    _id TEXT,
    vok_id INTEGER,
    name TEXT,
    kbiid INTEGER,
    app_key TEXT,
    bkid TEXT,
    bookapp_id TEXT,
    version INTEGER,
    kbiids TEXT,
    jsondata TEXT,
    ts INTEGER
);
CREATE INDEX kalvo_vok_id ON kalvo (vok_id);
CREATE INDEX kalvo__id ON kalvo (_id);

-- Difficulty grades: id runs 1..n in ord order.
CREATE TABLE hardranks (
    id INTEGER,
    _id TEXT,
    hours INTEGER,
    ord INTEGER,
    ts INTEGER
);
CREATE INDEX hardranks__id ON hardranks (_id);
