// The registry's reads of a hive another program wrote, or that was damaged or restored: the first byte
// chooses. Even: the rest is the hive file itself. Odd: the rest is a list of values (type byte, length
// byte, that many data bytes) stored as they are, whatever their type says. Every value is then read
// with a null buffer and with rooms of every size around what it needs; no read may write past its room.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "platform/fs.h"
#include "platform/registry.h"

namespace {

constexpr const wchar_t* kKey = L"Software\\Kivo\\Kivo Maps";
constexpr unsigned char kGuard = 0xA5;
constexpr size_t kValuesRead = 256;

std::wstring nameOf(size_t i) {
    return L"v" + std::to_wstring(i);
}

// A hive the registry made, then values written into it directly, as another program could.
void writeValues(const std::string& file, const uint8_t* data, size_t size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegCloseKey(key);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr); // a scratch hive
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO reg_values(key, name, type, data) VALUES(?, ?, ?, ?)", -1,
                       &insert, nullptr);
    size_t i = 0;
    for (size_t at = 0; insert && at + 2 <= size; ++i) {
        const int type = data[at] % 9;
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const std::string name = "v" + std::to_string(i);
        sqlite3_bind_text(insert, 1, "Software\\Kivo\\Kivo Maps", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, type);
        sqlite3_bind_blob(insert, 4, data + at + 2, static_cast<int>(length), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        at += 2 + length;
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

void readAll(size_t values) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, 0, &key) != ERROR_SUCCESS) {
        return;
    }
    for (size_t i = 0; i < values; ++i) {
        DWORD type = 0, needed = 0;
        if (RegQueryValueExW(key, nameOf(i).c_str(), nullptr, &type, nullptr, &needed) != ERROR_SUCCESS) {
            continue;
        }
        if (needed > (1u << 20)) {
            abort();
        }
        std::vector<unsigned char> room(needed + 16);
        for (DWORD size : {DWORD(0), DWORD(1), DWORD(2), DWORD(4), needed / 2, needed - (needed > 0), needed,
                           needed + 1, needed + 8}) {
            std::fill(room.begin(), room.end(), kGuard);
            DWORD given = size;
            const LSTATUS status =
                RegQueryValueExW(key, nameOf(i).c_str(), nullptr, nullptr, room.data(), &given);
            if (given != needed || (status == ERROR_SUCCESS) != (size >= needed)) {
                abort();
            }
            for (size_t b = status == ERROR_SUCCESS ? needed : 0; b < room.size(); ++b) {
                if (room[b] != kGuard) {
                    abort(); // written past what was needed, or into a room that was too small
                }
            }
        }
        // The number read of any value, as the settings read it: four bytes at most.
        DWORD number = 0, four = sizeof number;
        RegQueryValueExW(key, nameOf(i).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &four);
    }
    RegCloseKey(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        useFuzzHandsetRoot("fuzz-registry");
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 65536) {
        return 0;
    }
    // The new hive takes the old one's place in one step, as a restored file would: a file of its own, so
    // the registry sees that it was replaced.
    const std::string file = platform::nativePath(L"\\Windows\\Registry\\HKCU.hv");
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    const bool hiveBytes = data[0] % 2 == 0;
    {
        std::ofstream out(file + ".new", std::ios::binary | std::ios::trunc);
        if (hiveBytes) {
            out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        }
    }
    std::filesystem::rename(file + ".new", file, error);
    size_t values = 8;
    if (!hiveBytes) {
        writeValues(file, data + 1, size - 1);
        // Each value is read a dozen times over: the first few hundred show every kind, and reading
        // thousands would only make a large input slow enough to pass for a hang.
        values = std::min<size_t>((size - 1) / 2 + 1, kValuesRead);
    }
    readAll(values);
    return 0;
}
