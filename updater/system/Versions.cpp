// Version texts, numbers and the version record of files.
#include "updater/system/Versions.h"

#include <cstring>
#include <vector>

#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace updater {
namespace {

constexpr size_t kMarkerSize = 16;

// The marker is kept shifted by one, so that the reader's own program does not carry it and is not read
// as holding a record.
std::string marker() {
    static const char kShifted[] = "Ljwp"
                                   "GjmfWfstjpo;";
    // The explicit length leaves out the literal's terminating zero. It must match the text,
    // because kMarkerSize also tells the reader where the version parts begin.
    std::string m(kShifted, kMarkerSize);
    for (char& c : m) {
        c = char(c - 1);
    }
    return m;
}

struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

} // namespace

VersionNumber parseVersion(const std::wstring& text) {
    uint16_t parts[4] = {0, 0, 0, 0};
    int current = 3;
    uint32_t multiplier = 1;
    for (size_t i = text.size(); i-- > 0;) {
        wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            parts[current] = uint16_t(parts[current] + uint32_t(c - L'0') * multiplier);
            // The multiplier is kept modulo 65536 too, so any number of digits can be read without
            // overflow. "1.70000" gives 0.0.1.4464, since 70000 - 65536 is 4464. Skipped
            // characters do not reset it: "2b3" reads as 23.
            multiplier = uint32_t(uint64_t(multiplier) * 10 % 65536);
        } else if (c == L'.') {
            if (current == 0) {
                break; // only four parts exist: what lies before the fourth "." from the right is not read
            }
            --current;
            multiplier = 1;
        }
    }
    return (VersionNumber(parts[0]) << 48) | (VersionNumber(parts[1]) << 32) |
           (VersionNumber(parts[2]) << 16) | parts[3];
}

std::wstring versionText(VersionNumber v) {
    wchar_t text[32];
    _snwprintf(text, 32, L"%d.%d.%d.%d", int(v >> 48 & 0xFFFF), int(v >> 32 & 0xFFFF), int(v >> 16 & 0xFFFF),
               int(v & 0xFFFF));
    return text;
}

bool isPlainVersion(const std::wstring& text) {
    int parts = 0;
    size_t i = 0;
    // The loop also runs with i at the very end, so that empty text and a closing "." as in
    // "1.2.3." meet the empty-part test below and are refused.
    while (i <= text.size()) {
        size_t start = i;
        uint32_t value = 0;
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
            value = value * 10 + uint32_t(text[i] - L'0');
            // Tested after every digit, so value never passes 655359 and cannot overflow however
            // long the text is.
            if (value > 65535) {
                return false;
            }
            ++i;
        }
        // The length limit refuses padded numbers whose value is small: "000001" is 1 but has six
        // digits. Up to five digits pass, so "00001" is accepted.
        if (i == start || i - start > 5) {
            return false;
        }
        ++parts;
        if (i == text.size()) {
            break;
        }
        if (text[i] != L'.') {
            return false;
        }
        ++i;
    }
    return parts == 4;
}

VersionNumber fileVersionNumber(const std::wstring& path, std::wstring& text) {
    FileHandle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const std::string m = marker();
    const size_t recordSize = kMarkerSize + 8;
    // A window that keeps the tail of the previous read, so a record across two reads is found.
    std::string window;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.handle, buffer.data(), DWORD(buffer.size()), &got, nullptr) || got == 0) {
            return 0;
        }
        window.append(buffer.data(), got);
        size_t at = window.find(m);
        // When the marker is found but its eight version bytes are not all there yet, the window
        // is left whole and the next read completes it. If the file ends first, the result is 0.
        if (at != std::string::npos && window.size() - at >= recordSize) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(window.data() + at + kMarkerSize);
            VersionNumber v = 0;
            for (int i = 0; i < 4; ++i) {
                // Low byte first: the bytes 02 01 give 0x0102, or 258. The first part read is
                // pushed up to the highest bits by the three that follow.
                v = (v << 16) | VersionNumber(p[2 * i] | (p[2 * i + 1] << 8));
            }
            text = versionText(v);
            return v;
        }
        // Without a full marker, at most its first 15 bytes can stand at the end of the window, so
        // keeping 24 loses nothing and memory stays bounded for large files.
        if (at == std::string::npos && window.size() > recordSize) {
            window.erase(0, window.size() - recordSize);
        }
    }
}

std::string versionRecord(VersionNumber v) {
    std::string record = marker();
    for (int shift = 48; shift >= 0; shift -= 16) {
        record.push_back(char(v >> shift & 0xFF));
        record.push_back(char(v >> (shift + 8) & 0xFF));
    }
    return record;
}

} // namespace updater
