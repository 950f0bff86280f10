// Version records of program files: GetFileVersionInfo and VerQueryValue.
//
// A program carries its record as its VERSION resource (the resource compiler builds it from a
// ".version" text, resources/README.md). The record starts with a marker, so that a reader finds it in
// any file that holds one, by scanning the file's bytes; a file without one has no version information
// (GetFileVersionInfoSizeW answers 0, ERROR_RESOURCE_TYPE_NOT_FOUND).
//
// Record layout (little-endian): the 16 bytes of kVersionRecordMarker, DWORD total size of the record,
// VS_FIXEDFILEINFO, DWORD number of texts, then per text WORD key length, WORD value length (UTF-16
// units) and the key ("041204b0\FileVersion") and value in UTF-16.
#pragma once

#include "platform/types.h"

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L

typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

// The size of the block GetFileVersionInfoW fills for the file (a handset path); 0 when it has none.
DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD size, LPVOID block);
// "\" gives the VS_FIXEDFILEINFO; "\StringFileInfo\<lang-codepage>\<name>" a terminated wide text and
// its length in characters with the terminator. Names compare without regard to case.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

namespace platform {
// The marker, stored scrambled (each byte XOR 0x5A) so that no program holds it in the clear by accident.
constexpr unsigned char kVersionRecordMarkerScrambled[16] = {0x11, 0x13, 0x0C, 0x15, 0x0C, 0x1F, 0x08, 0x09,
                                                             0x13, 0x15, 0x14, 0x08, 0x1F, 0x19, 0x6B, 0x5A};
} // namespace platform
