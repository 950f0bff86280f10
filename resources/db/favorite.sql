-- favorite.db: the favourites (schema 1, not read by the program).
PRAGMA page_size = 1024;
PRAGMA encoding = 'UTF-8';

CREATE TABLE favorite (id INTEGER PRIMARY KEY NOT NULL UNIQUE, remote_id TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL DEFAULT 0, coord_type TEXT NOT NULL, coords TEXT NOT NULL, result_xml TEXT NOT NULL, status INTEGER NOT NULL DEFAULT 0, flag INTEGER NOT NULL DEFAULT 0, display_order REAL NOT NULL DEFAULT 100.0, atime REAL NOT NULL DEFAULT 0.0, mtime REAL NOT NULL DEFAULT 0.0, reserved INTEGER);
CREATE TABLE favorite_schema_version(schema_version INTEGER);
INSERT INTO favorite_schema_version (schema_version) VALUES (1);
