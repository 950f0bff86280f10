// MD5 digests of the updater's downloads, as lower-case hexadecimal text.
#pragma once

#include <cstddef>
#include <string>

namespace updater {

// The one algorithm the updater asks for.
constexpr unsigned kAlgorithmMd5 = 0x8003; // CALG_MD5

// false for another algorithm or a failed digest.
bool md5Hex(const void* bytes, size_t length, unsigned algorithm, std::wstring& text);

// 0 when the file's digest equals expected exactly (case-sensitive), 1 when it differs, -1 when the file
// cannot be opened, 255 when it cannot be read or hashed. The file is hashed as it is read, so its size
// does not decide how much memory the check takes.
int md5OfFile(const std::wstring& path, const std::wstring& expected, unsigned algorithm);

} // namespace updater
