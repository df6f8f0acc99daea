-- User database ("mems"): one file per user and server, copied from this
-- template on first sign-in.
--
-- The row writers store every value as quoted text, so numeric columns are
-- declared INTEGER (or REAL): SQLite then converts the text to a number and
-- "order by id desc", "nrt <= now" and "max(id)" compare numbers, not text.
-- "id" is the local id that the code assigns (largest + 1); it is not a key,
-- because server rows may carry an "id" of their own and migrated rows keep
-- theirs. Rows inserted without naming "sync" must count as changed locally,
-- hence "sync" DEFAULT 0 everywhere except "prefs", whose DDL is fixed.

-- Learning state of one studied item per user.
CREATE TABLE mems (
    id INTEGER,
    _id TEXT,
    ts INTEGER,
    uid TEXT,
    krid TEXT,
    kbiid INTEGER,
    level INTEGER,
    df INTEGER,
    memo TEXT DEFAULT '',
    krid1 TEXT,
    bkid TEXT,
    bkid1 TEXT,
    nrt INTEGER,
    failed INTEGER DEFAULT 0,
    offset_failed INTEGER DEFAULT 0,
    sync INTEGER DEFAULT 0
);
-- Updates and deletes go by the local id; lastId reads the largest one.
CREATE INDEX mems_id ON mems (id);
-- One row per (uid, krid): look-ups by item and server merges.
CREATE INDEX mems_uid_krid ON mems (uid, krid);
-- Due items of a user ("uid = ? and nrt <= now"); without it the planner walks
-- the uid alone, which every row of a single-user file shares.
CREATE INDEX mems_uid_nrt ON mems (uid, nrt);
-- Due items of one kbase of a user.
CREATE INDEX mems_uid_kbiid_nrt ON mems (uid, kbiid, nrt);
-- Level counts and difficult counts of a kbase, answered from the index alone.
CREATE INDEX mems_uid_kbiid_level ON mems (uid, kbiid, level, df);
-- A user's mems in the two review orders of the default study order: a page
-- of due items walks one of them and stops at the page size instead of
-- sorting every due item of a book. nrt and krid make the walk covering: a
-- mem that is not due, or whose item is in another book, is passed over
-- without reading its row. The difficulty-first orders have none: two more
-- indexes cost every save and lead the difficult counts astray.
CREATE INDEX mems_uid_order_level ON mems (uid, level DESC, df, ts DESC, nrt, krid);
CREATE INDEX mems_uid_order_ts ON mems (uid, ts DESC, df, level DESC, nrt, krid);
-- A user's mems of a kbase newest answer first: the kbase-wide item list reads
-- one page without sorting the whole kbase.
CREATE INDEX mems_uid_kbiid_ts ON mems (uid, kbiid, ts);
-- Joins from a pack's krecords (krecords.ref_id = Mem.krid and Mem.uid = ?);
-- level and df make the per-book level and difficult counts covering, nrt
-- the new and due counts of the study options. A save rewrites the entry
-- anyway (level, df and nrt change together), so nrt costs it nothing.
CREATE INDEX mems_krid ON mems (krid, uid, level, df, nrt);

CREATE TABLE last_sync (
    id INTEGER,
    uid TEXT,
    mem_ts INTEGER DEFAULT 0,
    ext_info_ts INTEGER DEFAULT 0
);
CREATE INDEX last_sync_uid ON last_sync (uid);

-- Learning statistics: per user over all kbases (...memstats) and per user and
-- kbase (...kbasememstats), summed per hour, day, week, month and in total.
-- The offset_ columns hold what was added locally since the last merge.
CREATE TABLE allmemstats (
    id INTEGER, _id TEXT, uid TEXT, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX allmemstats_id ON allmemstats (id);
CREATE INDEX allmemstats_uid_ts0 ON allmemstats (uid, ts0);

CREATE TABLE hourlymemstats (
    id INTEGER, _id TEXT, uid TEXT, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX hourlymemstats_id ON hourlymemstats (id);
CREATE INDEX hourlymemstats_uid_ts0 ON hourlymemstats (uid, ts0);

CREATE TABLE dailymemstats (
    id INTEGER, _id TEXT, uid TEXT, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX dailymemstats_id ON dailymemstats (id);
CREATE INDEX dailymemstats_uid_ts0 ON dailymemstats (uid, ts0);

CREATE TABLE weeklymemstats (
    id INTEGER, _id TEXT, uid TEXT, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX weeklymemstats_id ON weeklymemstats (id);
CREATE INDEX weeklymemstats_uid_ts0 ON weeklymemstats (uid, ts0);

CREATE TABLE monthlymemstats (
    id INTEGER, _id TEXT, uid TEXT, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX monthlymemstats_id ON monthlymemstats (id);
CREATE INDEX monthlymemstats_uid_ts0 ON monthlymemstats (uid, ts0);

CREATE TABLE allkbasememstats (
    id INTEGER, _id TEXT, uid TEXT, kbiid INTEGER, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX allkbasememstats_id ON allkbasememstats (id);
CREATE INDEX allkbasememstats_uid_kbiid_ts0 ON allkbasememstats (uid, kbiid, ts0);

CREATE TABLE hourlykbasememstats (
    id INTEGER, _id TEXT, uid TEXT, kbiid INTEGER, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX hourlykbasememstats_id ON hourlykbasememstats (id);
CREATE INDEX hourlykbasememstats_uid_kbiid_ts0 ON hourlykbasememstats (uid, kbiid, ts0);

CREATE TABLE dailykbasememstats (
    id INTEGER, _id TEXT, uid TEXT, kbiid INTEGER, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX dailykbasememstats_id ON dailykbasememstats (id);
CREATE INDEX dailykbasememstats_uid_kbiid_ts0 ON dailykbasememstats (uid, kbiid, ts0);

CREATE TABLE weeklykbasememstats (
    id INTEGER, _id TEXT, uid TEXT, kbiid INTEGER, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX weeklykbasememstats_id ON weeklykbasememstats (id);
CREATE INDEX weeklykbasememstats_uid_kbiid_ts0 ON weeklykbasememstats (uid, kbiid, ts0);

CREATE TABLE monthlykbasememstats (
    id INTEGER, _id TEXT, uid TEXT, kbiid INTEGER, ts0 INTEGER,
    time INTEGER DEFAULT 0, score INTEGER DEFAULT 0, new INTEGER DEFAULT 0,
    rvw INTEGER DEFAULT 0, fin INTEGER DEFAULT 0,
    offset_time INTEGER DEFAULT 0, offset_score INTEGER DEFAULT 0,
    offset_new INTEGER DEFAULT 0, offset_rvw INTEGER DEFAULT 0, offset_fin INTEGER DEFAULT 0,
    ts INTEGER, sync INTEGER DEFAULT 0
);
CREATE INDEX monthlykbasememstats_id ON monthlykbasememstats (id);
CREATE INDEX monthlykbasememstats_uid_kbiid_ts0 ON monthlykbasememstats (uid, kbiid, ts0);

-- Books a user has studied. Uploaded as "select *", so every column travels.
CREATE TABLE usedbooks (
    id INTEGER,
    uid TEXT,
    bkid TEXT,
    kbiid INTEGER,
    ts INTEGER,
    reading INTEGER,
    del INTEGER DEFAULT 0,
    sync INTEGER DEFAULT 0
);
CREATE INDEX usedbooks_uid_bkid ON usedbooks (uid, bkid);

CREATE TABLE favbooks (
    id INTEGER,
    uid TEXT,
    bkid TEXT,
    kbiid INTEGER,
    ts INTEGER,
    del INTEGER DEFAULT 0,
    sync INTEGER DEFAULT 0
);
CREATE INDEX favbooks_uid_bkid ON favbooks (uid, bkid);

CREATE TABLE exams (
    id INTEGER,
    uid TEXT,
    kbiid INTEGER,
    bkid TEXT,
    count INTEGER,
    score INTEGER,
    elapsed INTEGER,
    ts INTEGER,
    sync INTEGER DEFAULT 0
);
CREATE INDEX exams_uid_bkid_ts ON exams (uid, bkid, ts);

-- Column order as the insert names them.
CREATE TABLE estvocabs (
    id INTEGER,
    uid TEXT,
    kbiid INTEGER,
    finish INTEGER,
    quantity INTEGER,
    elapsed INTEGER,
    sync INTEGER DEFAULT 0,
    ts INTEGER
);
CREATE INDEX estvocabs_uid_kbiid_ts ON estvocabs (uid, kbiid, ts);

CREATE TABLE users (
    id INTEGER,
    _id TEXT,
    username TEXT,
    email TEXT,
    grpid INTEGER,
    vip INTEGER,
    notebkid TEXT,
    role TEXT
);
CREATE INDEX users__id ON users (_id);

CREATE TABLE userexts (
    id INTEGER,
    uid TEXT,
    market_code TEXT,
    auto_renew INTEGER
);
CREATE INDEX userexts_uid ON userexts (uid);

CREATE TABLE userinfos (
    id INTEGER,
    uid TEXT,
    avatar TEXT,
    gender INTEGER,
    isintegrity INTEGER
);
CREATE INDEX userinfos_uid ON userinfos (uid);

-- easyread is never written locally; the insert leaves it at its default.
CREATE TABLE userprefs (
    id INTEGER,
    uid TEXT,
    skin_id INTEGER,
    show_new_answer INTEGER,
    review_order INTEGER,
    review_pattern INTEGER,
    easyread INTEGER DEFAULT 19,
    def_qtype INTEGER,
    pause_yes INTEGER,
    pause_no INTEGER,
    ts INTEGER,
    sync INTEGER DEFAULT 0
);
CREATE INDEX userprefs_uid ON userprefs (uid);

-- Shipped as the class itself would create it when missing.
create table prefs(key varchar(64) NOT NULL PRIMARY KEY, val TEXT DEFAULT NULL, sync TINYINT DEFAULT 1);

CREATE TABLE current_books (
    id INTEGER,
    uid TEXT,
    vokid TEXT,
    bkid TEXT,
    ts INTEGER,
    sync INTEGER DEFAULT 0
);
CREATE INDEX current_books_uid_vokid ON current_books (uid, vokid);

CREATE TABLE schedules (
    id INTEGER,
    uid TEXT,
    kbiid INTEGER,
    bkid TEXT,
    count INTEGER,
    time REAL
);
CREATE INDEX schedules_uid ON schedules (uid);

-- Read by position from "select *": the column order is part of the format.
CREATE TABLE dict_histories (
    id INTEGER,
    uid TEXT,
    kbiid INTEGER,
    search_string TEXT,
    answer TEXT
);
CREATE INDEX dict_histories_kbiid_uid_id ON dict_histories (kbiid, uid, id);

-- Author rows from the server are written on the user connection; both
-- tables are kept here with the columns of the book catalogue.
CREATE TABLE authors (
    _id TEXT,
    nick TEXT
);
CREATE INDEX authors__id ON authors (_id);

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
