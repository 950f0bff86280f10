// The encoders of sharing: the messaging program's command line (each value must come back whole from the
// handset's command-line rule, its quotes left out), the composer's draft headers (one line of plain
// ASCII; an address only when it is nothing but an address) and the contact's vCard (its values cannot
// add a line or a field). The input is the values, separated by NUL bytes, as UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "platform/fs.h"
#include "platform/messaging.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "screens/share/Sharing.h"

// The composer's encoders, from the program itself.
#define main kivoComposeMain
#include "../../tools/compose/main.cpp"
#undef main

namespace {

constexpr size_t kCardLines = 7; // BEGIN, VERSION, FN, N, ADR, TEL, END

std::wstring withoutQuotes(const std::wstring& value) {
    std::wstring out;
    for (wchar_t c : value) {
        if (c != L'"') {
            out += c;
        }
    }
    return out;
}

void commandLine(const std::vector<std::wstring>& values) {
    ShareRequest request;
    request.service = values[0], request.to = values[1], request.subject = values[2];
    request.body = values[3], request.attach = values[4];
    // The line reaches the program as a C string.
    const std::wstring line = emailCommandLine(request).c_str();
    const std::vector<std::wstring> args = platform::splitCommandLine(line);
    const std::vector<std::wstring> expected = {
        L"-service", withoutQuotes(values[0]), L"-to",   withoutQuotes(values[1]),
        L"-subject", withoutQuotes(values[2]), L"-body", withoutQuotes(values[3]),
        L"-attach",  withoutQuotes(values[4])};
    if (args != expected) {
        abort();
    }
}

void headers(const std::vector<std::wstring>& values) {
    for (const std::wstring& value : values) {
        for (unsigned char c : headerText(value)) {
            if (c < 0x20 || c > 0x7E) {
                abort();
            }
        }
        for (unsigned char c : address(value)) {
            if (c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == ',' || c == ';') {
                abort();
            }
        }
    }
}

// The value a vCard reader takes back from an escaped one.
std::wstring unescape(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == L'n' ? L'\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

void card(const std::vector<std::wstring>& values) {
    for (const std::wstring& value : values) {
        const std::wstring escaped = platform::vcardEscape(value);
        for (size_t i = 0; i < escaped.size(); ++i) {
            const wchar_t c = escaped[i];
            if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029) {
                abort();
            }
            if ((c == L',' || c == L';') && (i == 0 || escaped[i - 1] != L'\\')) {
                // An unescaped separator is only one whose backslash is itself escaped.
                size_t slashes = 0;
                for (size_t k = i; k > 0 && escaped[k - 1] == L'\\'; --k) {
                    ++slashes;
                }
                if (slashes % 2 == 0) {
                    abort();
                }
            }
        }
        std::wstring plain;
        for (size_t i = 0; i < value.size(); ++i) {
            const wchar_t c = value[i];
            if (c == L'\r' || c == L'\n') {
                if (c == L'\r' && i + 1 < value.size() && value[i + 1] == L'\n') {
                    ++i;
                }
                plain += L'\n';
            } else if (!(c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 || c == 0x85)) {
                plain += c;
            }
        }
        if (unescape(escaped) != plain) {
            abort();
        }
    }
    const std::string file = platform::nativePath(platform::contactsFile());
    std::error_code error;
    std::filesystem::remove(file, error);
    if (!platform::saveContactCard(values[0], values[1], values[2])) {
        return;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    size_t lines = 0;
    for (size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2)) {
        ++lines;
    }
    if (lines != kCardLines) {
        abort();
    }
    for (size_t i = 0; i < written.size(); ++i) {
        if ((written[i] == '\n' && (i == 0 || written[i - 1] != '\r')) ||
            (written[i] == '\r' && (i + 1 == written.size() || written[i + 1] != '\n'))) {
            abort(); // a line break of a value's own
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        useFuzzHandsetRoot("fuzz-sharing");
        return true;
    }();
    (void)ready;
    if (size > 65536) {
        return 0;
    }
    std::vector<std::wstring> values;
    std::string piece;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            values.push_back(platform::fromUtf8(piece));
            piece.clear();
        } else {
            piece += static_cast<char>(data[i]);
        }
    }
    values.resize(std::max<size_t>(values.size(), 5));
    commandLine(values);
    headers(values);
    card(values);
    return 0;
}
