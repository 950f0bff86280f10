-- history.db: the word history (schema 4) and the route history (schema 2).
-- The seed rows of word_history are added from seed_words.txt when the template is built.
PRAGMA page_size = 1024;
PRAGMA encoding = 'UTF-8';

CREATE TABLE word_history (idx INTEGER PRIMARY KEY NOT NULL UNIQUE, key VARCHAR(256) NOT NULL, chosungKey VARCHAR(256) NOT NULL, address VARCHAR(256), posX DOUBLE, posY DOUBLE, priority INTEGER, hitcount INTEGER, updatetime REAL NOT NULL DEFAULT 0.0, wordType INTEGER, reserved INTEGER);
CREATE INDEX idx_word_history_key ON word_history (key);
CREATE INDEX idx_word_history_chosungKey ON word_history (chosungKey);
CREATE INDEX idx_word_history_updatetime ON word_history (updatetime);
CREATE INDEX idx_word_history_hitcount ON word_history (hitcount);
CREATE INDEX idx_word_history_priority ON word_history (priority);
CREATE TABLE word_history_schema_version(schema_version INTEGER);
INSERT INTO word_history_schema_version (schema_version) VALUES (4);

CREATE TABLE route_history (idx INTEGER PRIMARY KEY NOT NULL UNIQUE, startPoint VARCHAR(256) NOT NULL, startX DOUBLE, startY DOUBLE, endPoint VARCHAR(256) NOT NULL, endX DOUBLE, endY DOUBLE, hitcount INTEGER, updatetime REAL NOT NULL DEFAULT 0.0, reserved INTEGER);
CREATE INDEX idx_route_history_updatetime ON route_history (updatetime);
CREATE INDEX idx_route_history_hitcount ON route_history (hitcount);
CREATE TABLE route_history_schema_version(schema_version INTEGER);
INSERT INTO route_history_schema_version (schema_version) VALUES (2);
