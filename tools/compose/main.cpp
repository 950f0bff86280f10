// kivo-compose: the mail composer and the carriers' text-message composers of the handset.
//
//   kivo-compose -service NAME -to TO -subject SUBJECT -body BODY -attach PATH   an e-mail draft
//   kivo-compose 5 TEXT                                                         a text message
//   kivo-compose -type edit -sentence TEXT                                      a text message
//   kivo-compose                                                                the account file
//
// Drafts go into the outbox below the handset root (platform/messaging.h): an e-mail as an RFC 822
// message with its picture attached, a text message as a short text file. Every header value is one
// line and encoded, so no value can add a header or a part. Nothing is sent: where the desktop has a mail
// composer (xdg-email; not with KIVO_NO_DESKTOP set) the e-mail is handed to it as well. Exit code 0 when
// the draft was written, 2 for a bad command line, 3 when the attachment or the outbox failed.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/messaging.h"
#include "platform/text.h"

extern char** environ;

namespace {

std::string base64(const std::string& in, bool wrap) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t line = 0;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size()) {
            n |= uint32_t(uint8_t(in[i + 1])) << 8;
        }
        if (i + 2 < in.size()) {
            n |= uint8_t(in[i + 2]);
        }
        out += t[(n >> 18) & 63];
        out += t[(n >> 12) & 63];
        out += i + 1 < in.size() ? t[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? t[n & 63] : '=';
        line += 4;
        if (wrap && line >= 76) {
            out += "\r\n";
            line = 0;
        }
    }
    if (wrap && line) {
        out += "\r\n";
    }
    return out;
}

// An encoded word of RFC 2047 for any text outside plain printable ASCII; else the text itself.
std::string headerText(const std::wstring& value) {
    std::string utf8 = platform::toUtf8(platform::oneLine(value));
    bool plain = true;
    for (unsigned char c : utf8) {
        if (c < 0x20 || c > 0x7E || c == '"' || c == '=' || c == '?') {
            plain = false;
        }
    }
    return plain ? utf8 : "=?UTF-8?B?" + base64(utf8, false) + "?=";
}

// An address for To or From: only what an address holds, else nothing.
std::string address(const std::wstring& value) {
    std::string a = platform::toUtf8(value);
    for (unsigned char c : a) {
        if (c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '\\') {
            return {};
        }
    }
    return a;
}

std::string rfc822Date() {
    char buf[64];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

std::string uniqueStem(const char* kind) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return std::string(kind) + "-" + std::to_string(ms) + "-" + std::to_string(::getpid());
}

// Writes the text beside its final name and renames it, so that the outbox never holds half a draft.
bool writeDraft(const std::string& stem, const char* extension, const std::string& text,
                std::string& written) {
    std::string folder = platform::nativePath(platform::outboxFolder());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = folder + "/" + stem + extension;
    std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    std::filesystem::rename(part, path, ec);
    written = path;
    return !ec;
}

void handToDesktop(const std::string& subject, const std::string& body, const std::string& attachment) {
    if (std::getenv("KIVO_NO_DESKTOP") || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))) {
        return;
    }
    std::vector<std::string> args{"xdg-email", "--subject", subject, "--body", body};
    if (!attachment.empty()) {
        args.push_back("--attach");
        args.push_back(attachment);
    }
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-email", nullptr, nullptr, argv.data(), environ) == 0) {
        ::waitpid(pid, nullptr, 0);
    }
}

int composeMail(const std::map<std::wstring, std::wstring>& sw) {
    auto get = [&](const wchar_t* k) {
        auto it = sw.find(k);
        return it == sw.end() ? std::wstring() : it->second;
    };
    const std::wstring service = get(L"-service");
    std::wstring from = service;
    std::string fromAddress;
    std::vector<platform::MailStore> stores;
    platform::mailStores(stores);
    for (const platform::MailStore& s : stores) {
        if (s.name == service) {
            fromAddress = address(s.address);
        }
    }
    std::string attachment;
    std::string attachName;
    const std::wstring attach = get(L"-attach");
    if (!attach.empty()) {
        attachment = platform::nativePath(attach); // never outside the handset root
        struct stat st {};
        std::ifstream in(attachment, std::ios::binary);
        if (::stat(attachment.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !in) {
            std::fprintf(stderr, "kivo-compose: cannot read the attachment %s\n", attachment.c_str());
            return 3;
        }
        attachName = std::filesystem::path(attachment).filename().string();
    }
    std::string boundary = "kivo-" + std::to_string(std::random_device{}()) + std::to_string(::getpid());
    std::ostringstream m;
    m << "From: " << headerText(from) << (fromAddress.empty() ? "" : " <" + fromAddress + ">") << "\r\n";
    std::string to = address(get(L"-to"));
    m << "To: " << to << "\r\n";
    m << "Subject: " << headerText(get(L"-subject")) << "\r\n";
    m << "Date: " << rfc822Date() << "\r\n";
    m << "MIME-Version: 1.0\r\n";
    m << "X-Unsent: 1\r\n";
    m << "Content-Type: multipart/mixed; boundary=\"" << boundary << "\"\r\n\r\n";
    m << "--" << boundary << "\r\n";
    m << "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m << base64(platform::toUtf8(get(L"-body")), true);
    if (!attachment.empty()) {
        std::ifstream in(attachment, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = headerText(platform::fromUtf8(attachName));
        m << "--" << boundary << "\r\n";
        m << "Content-Type: image/jpeg; name=\"" << name << "\"\r\n";
        m << "Content-Transfer-Encoding: base64\r\n";
        m << "Content-Disposition: attachment; filename=\"" << name << "\"\r\n\r\n";
        m << base64(data, true);
    }
    m << "--" << boundary << "--\r\n";
    std::string written;
    if (!writeDraft(uniqueStem("mail"), ".eml", m.str(), written)) {
        std::fprintf(stderr, "kivo-compose: cannot write into the outbox\n");
        return 3;
    }
    std::printf("kivo-compose: draft written to %s; nothing was sent\n", written.c_str());
    handToDesktop(platform::toUtf8(platform::oneLine(get(L"-subject"))), platform::toUtf8(get(L"-body")),
                  attachment);
    return 0;
}

int composeText(const char* carrier, const std::wstring& text) {
    std::ostringstream m;
    m << "Composer: " << carrier << "\r\nDate: " << rfc822Date() << "\r\n"
      << "Content-Type: text/plain; charset=UTF-8\r\n\r\n"
      << platform::toUtf8(text) << "\r\n";
    std::string written;
    if (!writeDraft(uniqueStem("sms"), ".txt", m.str(), written)) {
        std::fprintf(stderr, "kivo-compose: cannot write into the outbox\n");
        return 3;
    }
    std::printf("kivo-compose: text message written to %s; nothing was sent\n", written.c_str());
    return 0;
}

int offerAccountFile() {
    std::string path = platform::nativePath(platform::mailAccountsFile());
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!std::filesystem::exists(path)) {
        std::ofstream(path) << "# One e-mail account a line: Display Name <address>\n";
    }
    std::printf("kivo-compose: e-mail accounts are kept in %s\n", path.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(platform::fromUtf8(argv[i]));
    }
    if (args.empty()) {
        return offerAccountFile();
    }
    if (args.size() == 2 && args[0] == L"5") {
        return composeText("MMSC", args[1]);
    }
    if (args.size() == 4 && args[0] == L"-type" && args[1] == L"edit" && args[2] == L"-sentence") {
        return composeText("KTFMMS", args[3]);
    }
    std::map<std::wstring, std::wstring> switches;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i].empty() || args[i][0] != L'-') {
            std::fprintf(stderr, "kivo-compose: unexpected argument\n");
            return 2;
        }
        switches[args[i]] = args[i + 1];
    }
    if (args.size() % 2 || !switches.count(L"-service")) {
        std::fprintf(stderr, "kivo-compose: usage: -service NAME -to TO -subject S -body B -attach PATH\n");
        return 2;
    }
    return composeMail(switches);
}
