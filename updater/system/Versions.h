// Version numbers of the updater: four 16-bit parts w.x.y.z in one 64-bit number, w in the highest bits,
// compared as unsigned numbers (a first part of 32768 or more still counts as newer).
//
// A file's version comes from its version record: the 16 bytes "KivoFileVersion:" followed by the four
// parts as little-endian 16-bit numbers, anywhere in the file (the first one counts). Programs carry it
// in their data; other files may have it appended. A file without one has version 0.
#pragma once

#include <cstdint>
#include <string>

namespace updater {

typedef uint64_t VersionNumber;

// The handset's reading: from the last character to the first, digits build the current part (modulo
// 2^16), a "." moves to the part before, anything else is skipped. "1.2.3.4" gives 1, 2, 3, 4; "2.10"
// gives 0, 0, 2, 10; "" gives 0.
VersionNumber parseVersion(const std::wstring& text);
// "%d.%d.%d.%d".
std::wstring versionText(VersionNumber version);
// Exactly four dot-separated decimal numbers of at most 65535 each, nothing else: the only version texts
// that may become part of a folder name.
bool isPlainVersion(const std::wstring& text);

// The version of a file from its record, and its text; 0 with the text unchanged when the file is
// missing, unreadable or has no record.
VersionNumber fileVersionNumber(const std::wstring& path, std::wstring& text);

// The record's bytes for a version, to append to a file or embed in a program.
std::string versionRecord(VersionNumber version);

} // namespace updater
