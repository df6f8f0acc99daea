-- Voice index of a kbase ("packs/pack_kbase_<iid>_voices.rdb"): for each
-- spoken text, the byte slice of the sound data file
-- ("pack_kbase_<iid>_voices.dat") that holds its MP3.

CREATE TABLE voices (
    name TEXT,
    pos INTEGER,
    len INTEGER
);
CREATE INDEX voices_name ON voices (name);
