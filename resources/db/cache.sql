-- cache.db: the HTTP response disk cache (schema 1, not read by the program).
PRAGMA page_size = 1024;
PRAGMA encoding = 'UTF-8';

CREATE TABLE cache_response (key TEXT PRIMARY KEY NOT NULL UNIQUE, dir TEXT NOT NULL DEFAULT '', type INTEGER NOT NULL DEFAULT 0, size INTEGER NOT NULL DEFAULT 0, response_header TEXT NOT NULL DEFAULT '', atime REAL NOT NULL DEFAULT 0.0, mtime REAL NOT NULL DEFAULT 0.0);
CREATE INDEX idx_cache_response_type ON cache_response (type);
CREATE INDEX idx_cache_response_atime ON cache_response (atime);
CREATE INDEX idx_cache_response_mtime ON cache_response (mtime);
CREATE TABLE cache_schema_version(schema_version INTEGER);
INSERT INTO cache_schema_version (schema_version) VALUES (1);
