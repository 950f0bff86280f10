// Builds one database template at build time: runs a schema file with SQLite and, for the history,
// adds the seed words of the seed word list with their initial-consonant keys, as the word history
// would add them on an empty table.
//
//   kivo-db-template OUTPUT.db SCHEMA.sql [SEED_WORDS.txt]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include <sqlite3.h>

#include "foundation/store/JamoText.h"

// Opens in binary mode so that the bytes reach SQLite and the seed word parser unchanged. The old
// content of out is replaced, and an empty file counts as success with an empty string.
static bool readWhole(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Returns false in every case, so that it can end a condition: "call == SQLITE_OK || fail(db,
// what)" prints and yields false. Call it right after the failing call, because sqlite3_errmsg
// describes the connection's latest one.
static bool fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "kivo-db-template: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no database");
    return false;
}

static bool addSeedWords(sqlite3* db, const std::string& list) {
    // The placeholders are 1 the word, 2 its consonant key and 3 the priority; the bind calls
    // below depend on this order. The fixed updatetime keeps the rows the same from build to
    // build.
    static const char* kInsert =
        "INSERT INTO word_history (key, chosungKey, address, posX, posY, priority, hitcount, updatetime, "
        "wordType, reserved) VALUES(?, ?, '', 0.0, 0.0, ?, 1, 946080000.0, 0, 1)";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, kInsert, -1, &statement, nullptr) != SQLITE_OK) {
        return fail(db, "prepare");
    }
    std::set<std::string> seen;
    bool ok = true;
    for (const SeedWord& seed : parseSeedWordList(list.data(), list.size())) {
        // The first occurrence wins: a word listed with priority 5 and again with 3 keeps 5. The
        // set's size is also the row count printed at the end.
        if (!seen.insert(seed.word).second) {
            continue; // a repeated word of the list is one row
        }
        std::string key;
        if (!jamo::chosungKeyOfUtf8(seed.word, key)) {
            std::fprintf(stderr, "kivo-db-template: not UTF-8: %s\n", seed.word.c_str());
            ok = false;
            break;
        }
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, since key lives for one
        // round of the loop only.
        sqlite3_bind_text(statement, 1, seed.word.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 3, seed.priority);
        if (sqlite3_step(statement) != SQLITE_DONE) {
            ok = fail(db, "insert");
            break;
        }
        // A statement that has run must be reset before it can take new bindings and run again.
        sqlite3_reset(statement);
    }
    // The breaks above lead here too: an unfinalized statement would keep sqlite3_close from
    // closing the connection.
    sqlite3_finalize(statement);
    if (ok) {
        std::printf("kivo-db-template: %zu seed words\n", seen.size());
    }
    return ok;
}

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: kivo-db-template OUTPUT.db SCHEMA.sql [SEED_WORDS.txt]\n");
        return 2;
    }
    const std::string output = argv[1];
    // The database is built beside the output and renamed at the end, so a failed build leaves an
    // existing output as it was.
    const std::string temporary = output + ".tmp";
    std::string schema;
    std::string seeds;
    if (!readWhole(argv[2], schema) || (argc == 4 && !readWhole(argv[3], seeds))) {
        std::fprintf(stderr, "kivo-db-template: cannot read the inputs\n");
        return 1;
    }
    // A file left by an interrupted run would already hold tables, so the page size would not
    // change and the schema could collide with them.
    std::remove(temporary.c_str());
    sqlite3* db = nullptr;
    // From here each step runs only while ok holds, so the first failure skips the rest.
    bool ok = sqlite3_open(temporary.c_str(), &db) == SQLITE_OK || fail(db, "open");
    // The page size and text encoding must be set before the first table exists.
    ok = ok && (sqlite3_exec(db, "PRAGMA page_size = 1024; PRAGMA encoding = 'UTF-8';", nullptr, nullptr,
                             nullptr) == SQLITE_OK ||
                fail(db, "pragma"));
    // One transaction holds the schema and the seed rows, so the schema file must not begin or
    // commit one itself.
    ok = ok && (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK || fail(db, "begin"));
    ok = ok &&
         (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || fail(db, "schema"));
    if (ok && argc == 4) {
        ok = addSeedWords(db, seeds);
    }
    ok = ok && (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK || fail(db, "commit"));
    if (ok) {
        sqlite3_stmt* check = nullptr;
        // SQLite reports no error when it ignores a page size, so the value is read back.
        ok = sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &check, nullptr) == SQLITE_OK &&
             sqlite3_step(check) == SQLITE_ROW && sqlite3_column_int(check, 0) == 1024;
        sqlite3_finalize(check);
        if (!ok) {
            std::fprintf(stderr, "kivo-db-template: page size is not 1024\n");
        }
    }
    sqlite3_close(db);
    if (!ok || std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
