// The registry over SQLite: one database file per root, a table of keys and one of values. Every call
// is its own statement or transaction, so a value another process wrote is seen by the next read, and
// a write is all or nothing.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

// Counted in wchar_t characters for each level, not for the whole path.
constexpr size_t kMaxKeyLevel = 255;

// What a key handle stands for: a place, not a database row. It stays valid when the key is
// deleted, so calls look the path up anew each time. hive points to one of hiveOf's literals and
// needs no freeing.
class KeyObject : public platform::KernelObject {
public:
    const char* hive = nullptr;
    std::wstring path; // levels joined by "\", no leading or trailing separator
};

// Null means "not a predefined root", which resolve() and RegCloseKey use to tell roots from
// handles.
const char* hiveOf(HKEY root) {
    switch ((ULONG_PTR)root) {
    case 0x80000000:
        return "HKCR";
    case 0x80000001:
        return "HKCU";
    case 0x80000002:
        return "HKLM";
    case 0x80000003:
        return "HKU";
    default:
        return nullptr;
    }
}

// Accepts both kinds of key: a predefined root gives an empty path, an opened handle the path
// stored in it. The outputs are usable only when this returns true.
bool resolve(HKEY key, const char*& hive, std::wstring& path) {
    if ((hive = hiveOf(key))) {
        path.clear();
        return true;
    }
    auto k = platform::handleAs<KeyObject>((HANDLE)key);
    if (!k) {
        return false;
    }
    hive = k->hive;
    path = k->path;
    return true;
}

// One open database per hive file; reopened when the file was replaced or removed under us (a test that
// wipes its handset root, another process that restored a backup).
struct Connection {
    sqlite3* db = nullptr;
    ino_t inode = 0;
};

// Guards the table of connections and every use of a connection. The mutex is never destroyed, so
// calls made while the process exits still find it.
std::mutex& dbLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Call with dbLock() held, and keep it for as long as the returned connection is used: a later
// call may close it. Null means that the file could not be opened or prepared; nothing is
// remembered then, so the next call tries again.
sqlite3* openHive(const char* hive) {
    std::wstring handset = L"\\Windows\\Registry\\" + platform::fromUtf8(hive) + L".hv";
    std::string file = platform::nativePath(handset);
    static std::map<std::string, Connection>* open = new std::map<std::string, Connection>;
    struct stat st {};
    Connection& c = (*open)[file];
    // A deleted or replaced file would stay usable through the old connection, with writes going
    // to a file nobody else can see. Comparing the inode at the path with the remembered one
    // catches both cases.
    if (c.db && (::stat(file.c_str(), &st) != 0 || st.st_ino != c.inode)) {
        sqlite3_close(c.db);
        c.db = nullptr;
    }
    if (c.db) {
        return c.db;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails, and it must be closed too.
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to five seconds for a lock held by another process before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    // NOCASE makes "Software" and "SOFTWARE" one key; it folds ASCII letters only. Values refer to
    // their key by path text alone, with no foreign key, so deleting a key must delete its values
    // explicitly.
    const char* schema = "CREATE TABLE IF NOT EXISTS reg_keys(path TEXT PRIMARY KEY COLLATE NOCASE);"
                         "CREATE TABLE IF NOT EXISTS reg_values(key TEXT COLLATE NOCASE, name TEXT COLLATE "
                         "NOCASE, type INTEGER, data BLOB, PRIMARY KEY(key, name));";
    // The inode is read only now, because the file may not have existed before this call.
    if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK || ::stat(file.c_str(), &st) != 0) {
        sqlite3_close(db);
        return nullptr;
    }
    c.db = db;
    c.inode = st.st_ino;
    return db;
}

// Finalizes its statement when it leaves scope. Declare it after the lock guard, so that it is
// gone before the lock is: a connection with an open statement cannot be closed by sqlite3_close.
// If preparing fails, stmt is null and step() returns SQLITE_ERROR.
struct Statement {
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    void text(int i, const std::wstring& s) {
        std::string u = platform::toUtf8(s);
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, as u is gone when
        // this returns.
        sqlite3_bind_text(stmt, i, u.c_str(), (int)u.size(), SQLITE_TRANSIENT);
    }
    int step() { return stmt ? sqlite3_step(stmt) : SQLITE_ERROR; }
    sqlite3_stmt* stmt = nullptr;
};

bool keyExists(sqlite3* db, const std::wstring& path) {
    // A root has no row of its own and always exists.
    if (path.empty()) {
        return true;
    }
    Statement s(db, "SELECT 1 FROM reg_keys WHERE path = ?");
    s.text(1, path);
    return s.step() == SQLITE_ROW;
}

// The levels of a sub-key appended to a path; false when a level is too long.
bool joinLevels(const std::wstring& base, LPCWSTR subKey, std::vector<std::wstring>& levels) {
    // With base "Software" and sub-key "A\B", levels becomes "Software\A", "Software\A\B".
    // Leading, trailing and doubled separators give empty levels, which flush skips. A null
    // sub-key adds nothing.
    std::wstring at = base;
    std::wstring level;
    auto flush = [&]() {
        if (level.empty()) {
            return true;
        }
        if (level.size() > kMaxKeyLevel) {
            return false;
        }
        at = at.empty() ? level : at + L"\\" + level;
        levels.push_back(at);
        level.clear();
        return true;
    };
    for (const wchar_t* p = subKey ? subKey : L""; *p; ++p) {
        if (*p == L'\\') {
            if (!flush()) {
                return false;
            }
        } else {
            level += *p;
        }
    }
    return flush();
}

bool isText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The caller owns the handle and gives it back through RegCloseKey.
HKEY newKey(const char* hive, const std::wstring& path) {
    auto k = std::make_shared<KeyObject>();
    k->hive = hive;
    k->path = path;
    return (HKEY)platform::registerHandle(k);
}

// Runs body(db, hive, path, levels) under the database lock for key\subKey: levels are the full paths of
// the sub-key's levels (none without a sub-key), path the last of them or the key's own.
template <class Body> LSTATUS withSubKey(HKEY key, LPCWSTR subKey, HKEY* result, Body body) {
    // The body must not call a registry function of this file that takes dbLock(): the mutex is
    // not recursive and would deadlock.
    const char* hive;
    std::wstring base;
    std::vector<std::wstring> levels;
    if (!result || !resolve(key, hive, base)) {
        return result ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
    }
    if (!joinLevels(base, subKey, levels)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> g(dbLock());
    sqlite3* db = openHive(hive);
    if (!db) {
        return ERROR_CANTOPEN;
    }
    return body(db, hive, levels.empty() ? base : levels.back(), levels);
}

// Reports the size a value needs; false (ERROR_MORE_DATA) when the caller's room for its data is smaller.
bool reportSize(const BYTE* data, LPDWORD dataSize, DWORD needed) {
    if (dataSize) {
        // The needed size is written in either case, so a caller with too little room learns how
        // much to bring: room 8 and needed 16 leaves 16 and returns false. Without a data pointer
        // the call is a plain size query and succeeds.
        DWORD room = *dataSize;
        *dataSize = needed;
        if (data && room < needed) {
            return false;
        }
    }
    return true;
}

} // namespace

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                        HKEY* result, LPDWORD disposition) {
    auto create = [&](sqlite3* db, const char* hive, const std::wstring& path,
                      const std::vector<std::wstring>& levels) -> LSTATUS {
        bool existed = keyExists(db, path);
        if (!existed) {
            // IMMEDIATE takes the write lock at the start, not at the first insert. Each missing
            // parent gets its own row, and OR IGNORE passes over those already present.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            bool ok = true;
            for (const std::wstring& level : levels) {
                Statement s(db, "INSERT OR IGNORE INTO reg_keys(path) VALUES(?)");
                s.text(1, level);
                // After one failure the remaining levels are no longer inserted.
                ok = ok && s.step() == SQLITE_DONE;
            }
            if (sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK || !ok) {
                // A COMMIT that fails can leave the transaction open on the shared connection,
                // which would break later calls. If the first statement was already a ROLLBACK,
                // this one has no effect.
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return ERROR_CANTWRITE;
            }
        }
        if (disposition) {
            *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
        }
        *result = newKey(hive, path);
        return ERROR_SUCCESS;
    };
    return withSubKey(key, subKey, result, create);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result) {
    // A null or empty sub-key gives a second, independent handle to the same key.
    auto open = [&](sqlite3* db, const char* hive, const std::wstring& path,
                    const std::vector<std::wstring>&) -> LSTATUS {
        if (!keyExists(db, path)) {
            return ERROR_FILE_NOT_FOUND;
        }
        *result = newKey(hive, path);
        return ERROR_SUCCESS;
    };
    return withSubKey(key, subKey, result, open);
}

LSTATUS RegCloseKey(HKEY key) {
    // Predefined roots are never registered as handles, so closing one does nothing.
    if (hiveOf(key)) {
        return ERROR_SUCCESS;
    }
    // Checks the kind of handle first, so that a handle to some other object is not closed through
    // this call.
    if (!platform::handleAs<KeyObject>((HANDLE)key)) {
        return ERROR_INVALID_HANDLE;
    }
    CloseHandle((HANDLE)key);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    const char* hive;
    std::wstring path;
    if (!resolve(key, hive, path)) {
        return ERROR_INVALID_HANDLE;
    }
    // Without a size there is no telling how much room data has.
    if (data && !dataSize) {
        return ERROR_INVALID_PARAMETER;
    }
    DWORD storedType;
    std::string bytes;
    {
        std::lock_guard<std::mutex> g(dbLock());
        sqlite3* db = openHive(hive);
        if (!db) {
            return ERROR_CANTREAD;
        }
        Statement s(db, "SELECT type, data FROM reg_values WHERE key = ? AND name = ?");
        s.text(1, path);
        // A null name means the key's default value, stored under the empty name; setting and
        // deleting do the same.
        s.text(2, valueName ? valueName : L"");
        if (s.step() != SQLITE_ROW) {
            return ERROR_FILE_NOT_FOUND;
        }
        storedType = (DWORD)sqlite3_column_int64(s.stmt, 0);
        const void* blob = sqlite3_column_blob(s.stmt, 1);
        // Copied while the statement is alive, since SQLite's blob pointer ends with it. The rest
        // of the function then runs without the lock.
        bytes.assign((const char*)blob, (size_t)sqlite3_column_bytes(s.stmt, 1));
    }
    if (type) {
        *type = storedType;
    }
    if (isText(storedType)) {
        // Plain texts are stored without their terminator; multi-strings keep their own. The caller gets
        // the characters as this platform's wchar_t, so that is what the size counts, and exactly that
        // many bytes are written.
        std::wstring text = platform::fromUtf8(bytes);
        if (storedType != REG_MULTI_SZ) {
            text.push_back(L'\0');
        }
        // With a four-byte wchar_t, a stored "ab" needs three characters with the terminator, so
        // 12 bytes.
        const DWORD needed = (DWORD)(text.size() * sizeof(wchar_t));
        if (!reportSize(data, dataSize, needed)) {
            return ERROR_MORE_DATA;
        }
        if (data) {
            std::memcpy(data, text.data(), needed);
        }
        return ERROR_SUCCESS;
    }
    if (!reportSize(data, dataSize, (DWORD)bytes.size())) {
        return ERROR_MORE_DATA;
    }
    if (data) {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    const char* hive;
    std::wstring path;
    if (!resolve(key, hive, path)) {
        return ERROR_INVALID_HANDLE;
    }
    if (!data && dataSize) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string bytes;
    if (isText(type)) {
        // dataSize counts UTF-16 units of two bytes; a plain text ends at its first terminator.
        const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
        std::wstring value;
        size_t units = 0;
        // Reads at most dataSize / 2 units, so a text without a terminator is accepted. For "abc"
        // with dataSize 8, three characters are taken and the loop stops at the zero. Null data
        // stores an empty text.
        for (size_t i = 0; data && units + 1 <= dataSize / 2; ++i) {
            if (text[i] == 0 && type != REG_MULTI_SZ) {
                break;
            }
            value += text[i];
            // A character above 0xFFFF is a surrogate pair in UTF-16 and so uses up two units of
            // the caller's count.
            units += (uint32_t)text[i] > 0xFFFF ? 2 : 1;
        }
        bytes = platform::toUtf8(value);
    } else {
        bytes.assign(reinterpret_cast<const char*>(data), dataSize);
    }
    std::lock_guard<std::mutex> g(dbLock());
    sqlite3* db = openHive(hive);
    if (!db) {
        return ERROR_CANTWRITE;
    }
    // The handle may have outlived its key; without this check the value would be stored under a
    // path that has no key.
    if (!keyExists(db, path)) {
        return ERROR_KEY_DELETED;
    }
    // Key and name form the primary key, so an existing value is replaced whole, its type
    // included.
    Statement s(db, "INSERT OR REPLACE INTO reg_values(key, name, type, data) VALUES(?, ?, ?, ?)");
    s.text(1, path);
    s.text(2, valueName ? valueName : L"");
    sqlite3_bind_int64(s.stmt, 3, type);
    sqlite3_bind_blob(s.stmt, 4, bytes.data(), (int)bytes.size(), SQLITE_TRANSIENT);
    return s.step() == SQLITE_DONE ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    const char* hive;
    std::wstring path;
    if (!resolve(key, hive, path)) {
        return ERROR_INVALID_HANDLE;
    }
    std::lock_guard<std::mutex> g(dbLock());
    sqlite3* db = openHive(hive);
    if (!db) {
        return ERROR_CANTWRITE;
    }
    Statement s(db, "DELETE FROM reg_values WHERE key = ? AND name = ?");
    s.text(1, path);
    s.text(2, valueName ? valueName : L"");
    if (s.step() != SQLITE_DONE) {
        return ERROR_CANTWRITE;
    }
    // Deleting nothing is a success for SQLite, so the number of changed rows tells whether the
    // value existed.
    return sqlite3_changes(db) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    const char* hive;
    std::wstring base;
    std::vector<std::wstring> levels;
    if (!resolve(key, hive, base)) {
        return ERROR_INVALID_HANDLE;
    }
    // Without a sub-key there is nothing to delete: neither a root nor the opened key itself can
    // be removed this way.
    if (!joinLevels(base, subKey, levels) || levels.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::wstring& path = levels.back();
    std::lock_guard<std::mutex> g(dbLock());
    sqlite3* db = openHive(hive);
    if (!db) {
        return ERROR_CANTWRITE;
    }
    if (!keyExists(db, path)) {
        return ERROR_FILE_NOT_FOUND;
    }
    {
        // Finds any key below this one by prefix. For "A\B" the first 4 characters are compared
        // with "A\B\", so "A\B\C" matches but "A\BC" does not. Unlike LIKE, this treats % and _ as
        // plain characters.
        Statement s(db, "SELECT 1 FROM reg_keys WHERE substr(path, 1, ?) = ? COLLATE NOCASE");
        sqlite3_bind_int(s.stmt, 1, (int)path.size() + 1);
        s.text(2, path + L"\\");
        if (s.step() == SQLITE_ROW) {
            return ERROR_ACCESS_DENIED;
        }
    }
    // Values and key are deleted in one transaction. Values left behind would reappear if a key
    // with the same path were created later.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    Statement values(db, "DELETE FROM reg_values WHERE key = ?");
    values.text(1, path);
    Statement keys(db, "DELETE FROM reg_keys WHERE path = ?");
    keys.text(1, path);
    bool ok = values.step() == SQLITE_DONE && keys.step() == SQLITE_DONE;
    sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Only checks the handle: each write has been handed to SQLite within its own call, so nothing is
// buffered here.
LSTATUS RegFlushKey(HKEY key) {
    const char* hive;
    std::wstring path;
    return resolve(key, hive, path) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
