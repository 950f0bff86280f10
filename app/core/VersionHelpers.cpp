// Version numbers of texts and of program files.
#include "core/VersionHelpers.h"

#include <cwchar>
#include <vector>

#include "platform/kernel.h"
#include "platform/text.h"
#include "platform/version.h"

uint64_t parseVersion(const wchar_t* text) {
    uint16_t parts[4] = {0, 0, 0, 0};
    if (!text) {
        return 0;
    }
    // Parts fill from the last one, so a short text leaves the leading parts 0. For "2.10", 0 * 1
    // and 1 * 10 make part 3 equal 10, the dot moves to part 2, and the result is 2 << 16 | 10 =
    // 131082.
    int part = 3;
    uint32_t multiplier = 1; // kept modulo 2^16: only that much of it reaches a part
    for (size_t i = std::wcslen(text); i-- > 0;) {
        wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            parts[part] = (uint16_t)(parts[part] + (uint32_t)(c - L'0') * multiplier);
            multiplier = (multiplier * 10) & 0xFFFF;
        } else if (c == L'.') {
            // A fourth dot ends the scan: "9.1.2.3.4" reads as 1.2.3.4.
            if (part == 0) {
                break;
            }
            --part;
            multiplier = 1;
        }
    }
    return (uint64_t)parts[0] << 48 | (uint64_t)parts[1] << 32 | (uint64_t)parts[2] << 16 | parts[3];
}

namespace {

// The file's version block, empty when it has none (or the block cannot be allocated).
std::vector<unsigned char> versionBlock(const wchar_t* path) {
    DWORD handle = 0;
    // A null path takes the same way out as a file without a version record.
    DWORD size = path ? GetFileVersionInfoSizeW(path, &handle) : 0;
    std::vector<unsigned char> block;
    if (size == 0) {
        return block;
    }
    try {
        block.resize(size);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return {};
    }
    // A failed read must not leave the zero-filled block behind, since callers take a non-empty
    // block as a valid one.
    if (!GetFileVersionInfoW(path, handle, size, block.data())) {
        block.clear();
    }
    return block;
}

} // namespace

uint64_t fileVersionNumber(const wchar_t* path, wchar_t* text, int capacity) {
    std::vector<unsigned char> block = versionBlock(path);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query points fixed into block, so block has to live until the last read of fixed.
    if (block.empty() || !VerQueryValueW(block.data(), L"\\", (LPVOID*)&fixed, &length) || !fixed) {
        return 0;
    }
    if (text && capacity > 0) {
        _snwprintf(text, (size_t)capacity, L"%d.%d.%d.%d", HIWORD(fixed->dwFileVersionMS),
                   LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    }
    return (uint64_t)fixed->dwFileVersionMS << 32 | fixed->dwFileVersionLS;
}

void fileVersionOf(const wchar_t* path, wchar_t* text, int capacity) {
    std::vector<unsigned char> block = versionBlock(path);
    if (block.empty() || !text || capacity <= 0) {
        return;
    }
    wchar_t* value = nullptr;
    UINT length = 0;
    // Cleared only after the checks above, which is what separates "no version record" (text
    // untouched) from "record without this text" (empty).
    text[0] = 0;
    if (VerQueryValueW(block.data(), L"\\StringFileInfo\\041204b0\\FileVersion", (LPVOID*)&value, &length) &&
        value) {
        size_t room = (size_t)(capacity < 50 ? capacity : 50); // at most 49 characters
        // wcsncpy adds no terminator when the source fills the room, so the next line sets it. A
        // capacity of 20 keeps at most 19 characters.
        std::wcsncpy(text, value, room - 1);
        text[room - 1] = 0;
    }
}
