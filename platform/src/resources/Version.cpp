// Version records: found by their marker in a program file, handed out as a block of wide texts.
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/version.h"

namespace {

// The block GetFileVersionInfoW fills: a header, the fixed information, then the texts as
// terminated wide key and value pairs.
struct BlockHeader {
    DWORD size;
    DWORD count;
    VS_FIXEDFILEINFO fixed;
};

struct Record {
    VS_FIXEDFILEINFO fixed{};
    std::vector<std::pair<std::wstring, std::wstring>> texts;
};

uint32_t readU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint16_t readU16(const unsigned char* p) {
    return (uint16_t)(p[0] | (p[1] << 8));
}

std::wstring readUtf16(const unsigned char* p, size_t units) {
    std::wstring out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = readU16(p + 2 * i);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            uint32_t low = readU16(p + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        out += (wchar_t)c;
    }
    return out;
}

// Parses a record at p (size bytes left in the file); false when it is not a sound one.
bool parseRecord(const unsigned char* p, size_t left, Record& out) {
    const size_t head = 16 + 4 + sizeof(VS_FIXEDFILEINFO) + 4;
    if (left < head) {
        return false;
    }
    size_t total = readU32(p + 16);
    if (total < head || total > left) {
        return false;
    }
    std::memcpy(&out.fixed, p + 20, sizeof(VS_FIXEDFILEINFO));
    if (out.fixed.dwSignature != VS_FFI_SIGNATURE) {
        return false;
    }
    uint32_t count = readU32(p + 20 + sizeof(VS_FIXEDFILEINFO));
    size_t at = head;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 4 > total) {
            return false;
        }
        size_t keyUnits = readU16(p + at), valueUnits = readU16(p + at + 2);
        at += 4;
        if (at + 2 * (keyUnits + valueUnits) > total) {
            return false;
        }
        std::wstring key = readUtf16(p + at, keyUnits);
        std::wstring value = readUtf16(p + at + 2 * keyUnits, valueUnits);
        at += 2 * (keyUnits + valueUnits);
        out.texts.emplace_back(key, value);
    }
    return true;
}

bool findRecord(LPCWSTR path, Record& out) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::ifstream in(platform::nativePath(path), std::ios::binary);
    if (!in) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned char marker[16];
    for (int i = 0; i < 16; ++i) {
        marker[i] = platform::kVersionRecordMarkerScrambled[i] ^ 0x5A;
    }
    for (size_t i = 0; i + 16 <= bytes.size(); ++i) {
        if (bytes[i] == marker[0] && std::memcmp(&bytes[i], marker, 16) == 0 &&
            parseRecord(&bytes[i], bytes.size() - i, out)) {
            return true;
        }
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
}

size_t blockSize(const Record& r) {
    size_t n = sizeof(BlockHeader);
    for (const auto& [key, value] : r.texts) {
        n += (key.size() + value.size() + 2) * sizeof(wchar_t);
    }
    return n;
}

bool equalNoCase(const std::wstring& a, const wchar_t* b) {
    size_t n = std::wcslen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle) {
    if (handle) {
        *handle = 0;
    }
    Record r;
    return findRecord(path, r) ? (DWORD)blockSize(r) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD size, LPVOID block) {
    Record r;
    if (!block || !findRecord(path, r)) {
        return FALSE;
    }
    if (size < blockSize(r)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* header = static_cast<BlockHeader*>(block);
    header->size = (DWORD)blockSize(r);
    header->count = (DWORD)r.texts.size();
    header->fixed = r.fixed;
    wchar_t* at = reinterpret_cast<wchar_t*>(header + 1);
    for (const auto& [key, value] : r.texts) {
        std::wmemcpy(at, key.c_str(), key.size() + 1);
        at += key.size() + 1;
        std::wmemcpy(at, value.c_str(), value.size() + 1);
        at += value.size() + 1;
    }
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
    if (!block || !subBlock || !buffer) {
        return FALSE;
    }
    auto* header = static_cast<const BlockHeader*>(block);
    if (std::wcscmp(subBlock, L"\\") == 0) {
        *buffer = const_cast<VS_FIXEDFILEINFO*>(&header->fixed);
        if (length) {
            *length = sizeof(VS_FIXEDFILEINFO);
        }
        return TRUE;
    }
    const wchar_t* prefix = L"\\StringFileInfo\\";
    size_t n = std::wcslen(prefix);
    if (std::wcslen(subBlock) <= n || !equalNoCase(std::wstring(subBlock, n), prefix)) {
        return FALSE;
    }
    const wchar_t* name = subBlock + n;
    const wchar_t* at = reinterpret_cast<const wchar_t*>(header + 1);
    for (DWORD i = 0; i < header->count; ++i) {
        std::wstring key(at);
        at += key.size() + 1;
        const wchar_t* value = at;
        size_t valueLength = std::wcslen(value);
        at += valueLength + 1;
        if (equalNoCase(key, name)) {
            *buffer = const_cast<wchar_t*>(value);
            if (length) {
                *length = (UINT)valueLength + 1;
            }
            return TRUE;
        }
    }
    return FALSE;
}
