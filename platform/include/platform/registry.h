// The handset's registry: keys below the predefined roots, typed values, shared by every program of the
// handset (the map program and its updater read and write the same key).
//
// Rules callers rely on (as on the handset):
// - Key paths and value names compare without regard to case; "\" separates the levels of a path.
// - RegCreateKeyExW opens a key, creating it and its missing parents; RegOpenKeyExW only opens.
// - A value missing answers ERROR_FILE_NOT_FOUND. A buffer too small for a value answers ERROR_MORE_DATA
//   with the needed size in *dataSize, and the buffer untouched. A null buffer asks for the size.
// - String values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are read as this platform's wchar_t: the size
//   a read reports and needs is (length + 1) * sizeof(wchar_t) for a plain text, and a read never writes
//   more than the caller's size, whatever the value's type. RegSetValueExW still takes the handset's
//   count for a text: two bytes per UTF-16 unit, terminator included, so (length + 1) * 2.
// - A value set is stored at once and atomically; the next read in any process sees it.
//
// Each root ("hive") is one SQLite file below the handset root ("\Windows\Registry\<hive>.hv").
#pragma once

#include "platform/kernel.h" // the error codes
#include "platform/types.h"

typedef LONG LSTATUS;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L

// Key names longer than 255 characters per level are refused (ERROR_INVALID_PARAMETER); a hive that
// cannot be opened answers ERROR_CANTOPEN. Access rights are accepted and not enforced.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY* result, LPDWORD disposition);
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
LSTATUS RegCloseKey(HKEY key);
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes the key (it must have no subkeys, ERROR_ACCESS_DENIED otherwise) and its values.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LSTATUS RegFlushKey(HKEY key);
