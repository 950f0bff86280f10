// Mail stores, contacts and call requests of the handset, over files below the handset root.
#include "platform/messaging.h"

#include <sys/stat.h>

#include <cwctype>
#include <filesystem>
#include <fstream>

#include "platform/fs.h"
#include "platform/radio.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

// Strips "\r" too, so files with CRLF line ends read cleanly. For "  Ann \r", a is 2 and b is 4,
// giving "Ann"; a text of blanks alone gives an empty string.
std::wstring trim(const std::wstring& s) {
    size_t a = s.find_first_not_of(L" \t\r");
    size_t b = s.find_last_not_of(L" \t\r");
    return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
}

} // namespace

namespace platform {

std::wstring mailAccountsFile() {
    return L"\\My Documents\\Mail\\accounts.txt";
}

std::wstring outboxFolder() {
    return L"\\My Documents\\Mail\\Outbox";
}

std::wstring contactsFile() {
    return L"\\My Documents\\Contacts\\contacts.vcf";
}

HRESULT mailStores(std::vector<MailStore>& stores) {
    const std::string path = nativePath(mailAccountsFile());
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A missing file is a valid state and adds nothing, while one that exists but cannot be
        // read, or is no regular file, is an error. Stores are appended; what the caller's vector
        // held stays.
        return S_OK; // no file: no account
    }
    std::ifstream in(path);
    if (!in || !S_ISREG(st.st_mode)) {
        return E_FAIL;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::wstring text = trim(fromUtf8(line));
        if (text.empty() || text[0] == L'#') {
            continue;
        }
        MailStore store;
        // "Work <id>" has its brackets at 5 and 8, so the name is "Work" and the address "id".
        // Without a proper pair the whole line is the name and the address stays empty.
        size_t open = text.find(L'<');
        size_t close = text.rfind(L'>');
        if (open != std::wstring::npos && close != std::wstring::npos && close > open) {
            store.name = trim(text.substr(0, open));
            store.address = trim(text.substr(open + 1, close - open - 1));
        } else {
            store.name = text;
        }
        stores.push_back(store);
    }
    return S_OK;
}

// Replaces one for one, so the length is kept and "\r\n" becomes two spaces.
std::wstring oneLine(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) {
        if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 || c == 0x85) {
            c = L' ';
        }
    }
    return out;
}

// A raw line break would end the property and a bare semicolon would split it. "A;B", CRLF, "C"
// becomes A\;B\nC on one line; other control characters, tabs included, are dropped.
std::wstring vcardEscape(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\\' || c == L',' || c == L';') {
            out += L'\\';
            out += c;
        } else if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
            out += L"\\n";
        } else if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 || c == 0x85) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

bool saveContactCard(const std::wstring& name, const std::wstring& telephone, const std::wstring& address) {
    const std::string path = nativePath(contactsFile());
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Appends, so saving the same contact twice gives two cards. Binary mode keeps the written
    // "\r\n" as it is. A failure to create the folder shows up here as a failed open.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) {
        return false;
    }
    // vCard 3.0: the address as its street part (the map's addresses are one line).
    out << "BEGIN:VCARD\r\nVERSION:3.0\r\n"
        << "FN:" << toUtf8(vcardEscape(name)) << "\r\n"
        << "N:" << toUtf8(vcardEscape(name)) << ";;;;\r\n"
        << "ADR;TYPE=WORK:;;" << toUtf8(vcardEscape(address)) << ";;;;\r\n"
        << "TEL;TYPE=VOICE:" << toUtf8(vcardEscape(telephone)) << "\r\n"
        << "END:VCARD\r\n";
    // Flushed before the test, so that a write failing only at the disk still returns false.
    out.flush();
    return static_cast<bool>(out);
}

// Returns S_OK once the handler was launched, which says nothing about the call itself.
LONG requestVoiceCall(const std::wstring& number) {
    std::optional<std::string> handler = handsetState("tel.handler");
    if (!handler || handler->empty()) {
        return E_FAIL;
    }
    // Only what a dial string holds reaches the handler.
    std::wstring dial;
    // "+1 (23) 4-5" becomes "+12345". As no quote or blank survives, the quoted parameter below
    // stays one argument.
    for (wchar_t c : number) {
        if (std::iswdigit(c) || c == L'+' || c == L'*' || c == L'#') {
            dial += c;
        }
    }
    if (dial.empty()) {
        return E_INVALIDARG;
    }
    mapProgram(L"tel-handler", *handler);
    const std::wstring parameters = L"\"tel:" + dial + L"\"";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.lpVerb = L"open";
    info.lpFile = L"tel-handler";
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOW;
    return ShellExecuteExW(&info) ? S_OK : E_FAIL;
}

} // namespace platform
