// The handset's own files as the programs read them: the first byte chooses the file, the rest is its
// content. 0: "\Windows\handset.ini" (the operator's name and answer time, the "tel:" handler), read as
// the radio and the call request read it. 1: the mail accounts, read as the account list reads them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "platform/fs.h"
#include "platform/messaging.h"
#include "platform/radio.h"
#include "platform/text.h"

namespace {

void writeFile(const std::wstring& handsetPath, const uint8_t* data, size_t size) {
    const std::string native = platform::nativePath(handsetPath);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(native).parent_path(), error);
    std::ofstream(native, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool oneLine(const std::string& text) {
    return text.find('\n') == std::string::npos;
}

void state() {
    for (const char* key : {"operator", "operator.delay", "tel.handler", "", "="}) {
        const std::optional<std::string> value = platform::handsetState(key);
        if (value &&
            (!oneLine(*value) || (!value->empty() && (value->front() == ' ' || value->back() == ' ')))) {
            abort(); // one value, trimmed
        }
        if (value && std::strcmp(key, "operator") == 0) {
            const std::string record = platform::operatorNamesRecord(*value);
            RILOPERATORNAMES names{};
            if (record.size() != sizeof names) {
                abort();
            }
            std::memcpy(&names, record.data(), sizeof names);
            if (std::memchr(names.szLongName, 0, sizeof names.szLongName) == nullptr) {
                abort(); // the name a caller copies ends inside its field
            }
        }
    }
}

void accounts() {
    std::vector<platform::MailStore> stores;
    if (platform::mailStores(stores) < 0) {
        return;
    }
    for (const platform::MailStore& store : stores) {
        if (store.name.find(L'\n') != std::wstring::npos || store.address.find(L'\n') != std::wstring::npos) {
            abort();
        }
        // What a draft would carry of it: one line.
        const std::wstring line = platform::oneLine(store.name + L" " + store.address);
        for (wchar_t c : line) {
            if (c < 0x20 || c == 0x7F) {
                abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        useFuzzHandsetRoot("fuzz-handset");
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 65536) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        writeFile(L"\\Windows\\handset.ini", data + 1, size - 1);
        state();
    } else {
        writeFile(platform::mailAccountsFile(), data + 1, size - 1);
        accounts();
    }
    return 0;
}
