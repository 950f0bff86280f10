// Registry helpers of the map program.
#include "core/RegistryHelpers.h"

#include <cwchar>

#include "platform/kernel.h"
#include "platform/text.h"

namespace {

// The key, opened or created; null when that fails.
HKEY openKey(HKEY root, const wchar_t* keyPath) {
    HKEY key = nullptr;
    // Creating rather than just opening means that even a read leaves the key behind when it was
    // missing. The caller owns the returned handle and must close it.
    if (RegCreateKeyExW(root, keyPath, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

// Copies as much as fits and always terminates: "abcdef" into a capacity of 4 becomes "abc". A
// null text counts as empty.
void copyCut(wchar_t* buffer, uint32_t capacity, const wchar_t* text) {
    if (!buffer || capacity == 0) {
        return;
    }
    size_t n = text ? std::wcslen(text) : 0;
    if (n >= capacity) {
        n = capacity - 1;
    }
    if (n) {
        std::wmemcpy(buffer, text, n);
    }
    buffer[n] = 0;
}

} // namespace

DWORD regGetDword(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, DWORD defaultValue) {
    HKEY key = openKey(root, keyPath);
    if (!key) {
        return defaultValue; // an unreadable store must not turn every setting into 0
    }
    // On input, size is the room in value; on output, the bytes stored. A longer value makes the
    // query fail, but a shorter one succeeds, hence the size test below. The type is not tested,
    // so any four-byte value is accepted.
    DWORD value = 0, type = 0, size = sizeof value;
    LSTATUS rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && size == sizeof value ? value : defaultValue;
}

bool regGetString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* defaultText,
                  wchar_t* buffer, uint32_t capacity) {
    if (!buffer || capacity == 0) {
        return false;
    }
    HKEY key = openKey(root, keyPath);
    if (!key) {
        copyCut(buffer, capacity, defaultText);
        return false;
    }
    // The registry counts in bytes, the caller in characters.
    DWORD type = 0, size = capacity * sizeof(wchar_t);
    LSTATUS rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // A text too long for the buffer also fails the query, and the default then replaces whatever
    // the buffer holds. Variables in a REG_EXPAND_SZ text are returned unexpanded.
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        copyCut(buffer, capacity, defaultText);
        return false;
    }
    // Stored text may lack its terminator. If it fills the buffer exactly, its last character
    // gives way: "abcd" in a capacity of 4 reads as "abc".
    buffer[capacity - 1] = 0;
    return true;
}

bool regSetDword(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, DWORD value) {
    HKEY key = openKey(root, keyPath);
    if (!key) {
        return false;
    }
    LSTATUS rc =
        RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool regSetString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text) {
    HKEY key = openKey(root, keyPath);
    if (!key) {
        return false;
    }
    const wchar_t* t = text ? text : L"";
    DWORD bytes = (DWORD)(std::wcslen(t) + 1) * 2;
    LSTATUS rc = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(t), bytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

wchar_t* multiByteToWide(wchar_t* destination, const char* source, int capacity, UINT codePage) {
    if (!destination || !source) {
        return nullptr;
    }
    if (capacity > 0) {
        destination[0] = 0;
    }
    // The length -1 converts the source's terminator too, so the result is terminated. A buffer
    // too small gives 0 and thus null. With capacity 0 the call only measures, so the destination
    // comes back unwritten.
    if (MultiByteToWideChar(codePage, 0, source, -1, destination, capacity) == 0) {
        return nullptr;
    }
    return destination;
}
