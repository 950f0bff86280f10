// UTF-8 <-> wide conversion, both the code-page calls and the string forms: what converts must come
// back unchanged, and the engine's strings decode UTF-8 as the strict conversion does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/core/BasicString.h"
#include "platform/text.h"

namespace {

void check(bool ok) {
    if (!ok) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::wstring wide;
    const bool valid = platform::utf8ToWide(bytes, wide);
    const int needed =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(size), nullptr, 0);
    check(valid == (needed > 0 || size == 0));
    BasicString* string = BasicString::newFromUtf8(bytes.data(), size);
    check(string && string->isNull() == !valid);
    check(!valid || std::wstring(string->c_str(), size_t(string->length())) == wide);
    string->release();
    if (valid) {
        std::string back;
        check(platform::wideToUtf8(wide, back) && back == bytes);
        std::vector<wchar_t> buffer(size_t(needed) + 1);
        check(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(size), buffer.data(), needed) == needed);
        check(std::wstring(buffer.data(), size_t(needed)) == wide);
        check(platform::fromUtf16(platform::toUtf16(wide)) == wide);
        // A buffer one short fails rather than writing past it.
        if (needed > 1) {
            check(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(size), buffer.data(), needed - 1) == 0);
        }
    }
    // The lenient form always answers, and its answer is valid.
    const std::wstring lenient = platform::fromUtf8(bytes);
    std::string again;
    check(platform::wideToUtf8(lenient, again));

    // The same bytes read as wide units (32-bit, as wchar_t is here): anything, surrogates included.
    std::wstring units;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t u = uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                     uint32_t(data[i + 3]) << 24;
        units.push_back(wchar_t(u));
    }
    std::string narrow;
    if (platform::wideToUtf8(units, narrow)) {
        std::wstring round;
        check(platform::utf8ToWide(narrow, round) && round == units);
    }
    const int out =
        WideCharToMultiByte(CP_UTF8, 0, units.data(), int(units.size()), nullptr, 0, nullptr, nullptr);
    if (out > 0) {
        std::vector<char> buffer(static_cast<size_t>(out));
        check(WideCharToMultiByte(CP_UTF8, 0, units.data(), int(units.size()), buffer.data(), out, nullptr,
                                  nullptr) == out);
    }
    check(!platform::toUtf8(units).empty() || units.empty());
    platform::fromUtf16(platform::toUtf16(units));
    return 0;
}
