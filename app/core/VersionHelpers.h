// Version numbers: a dotted text as one 64-bit number, and the version recorded in a program file.
#pragma once

#include <cstdint>

// "p1.p2.p3.p4" as p1 << 48 | p2 << 32 | p3 << 16 | p4, read from the right: each part taken modulo
// 2^16, characters other than digits and '.' skipped, "2.10" the parts 0, 0, 2, 10. Text left of a
// fourth '.' from the right is ignored.
uint64_t parseVersion(const wchar_t* text);
// The file's fixed version ((MS << 32) | LS) and its "%d.%d.%d.%d" text; 0 and the text untouched when
// the file is missing or has no version record.
uint64_t fileVersionNumber(const wchar_t* path, wchar_t* text, int capacity);
// The file's "FileVersion" text of the Korean Unicode block, at most 49 characters; untouched when the
// file is missing or has no version record, empty when the record has no such text.
void fileVersionOf(const wchar_t* path, wchar_t* text, int capacity);
