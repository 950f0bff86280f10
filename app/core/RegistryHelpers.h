// The map program's registry access: one key opened (and created when missing) per call and closed
// again, values read with a default in every failure case.
#pragma once

#include <cstdint>

#include "platform/registry.h"

// The map program's own key under HKEY_CURRENT_USER, shared with the updater.
constexpr const wchar_t* kAppRegistryKey = L"Software\\Kivo\\Kivo Maps";

// The value's four bytes, or the default when the value is missing or not four bytes long, or the key
// cannot be opened.
DWORD regGetDword(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, DWORD defaultValue);
// Reads a text value into buffer (capacity in characters, terminator included); true when read. A
// missing value, one that is not text or one that does not fit, and a key that cannot be opened, give
// the default text (cut to the buffer) and false. The buffer is never written past its capacity.
bool regGetString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* defaultText,
                  wchar_t* buffer, uint32_t capacity);
bool regSetDword(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, DWORD value);
// A REG_SZ of (length + 1) * 2 bytes; a null text stores the empty text.
bool regSetString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text);
// The destination, or null when either pointer is null or the conversion fails; the destination is
// first set to the empty text.
wchar_t* multiByteToWide(wchar_t* destination, const char* source, int capacity, UINT codePage);
