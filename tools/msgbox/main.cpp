// kivo-msgbox: the handset's message-box program. Its one argument is the question
// "1_KivoMaps_<title>_<text>_0_<first label>_<second label>"; it answers by signalling exactly one of the
// events "KivoMaps/Button1", "KivoMaps/Button2", "KivoMaps/Cancel" or "KivoMaps/Timeout".
//
// Headless it answers from its configuration, read from the environment:
//   KIVO_MSGBOX_ANSWER   button1, button2, cancel or timeout (default: timeout, as an unattended box);
//   KIVO_MSGBOX_SCRIPT   a file of such answers, one a line; each question takes the first line away,
//                        and an empty or missing file falls back to KIVO_MSGBOX_ANSWER;
//   KIVO_MSGBOX_JOURNAL  a file where each question's line is appended, for whoever checks what was asked.
// A question that is not of this form is answered with "KivoMaps/Cancel".
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/text.h"

namespace {

const wchar_t* const kEventNames[4] = {L"KivoMaps/Button1", L"KivoMaps/Button2", L"KivoMaps/Cancel",
                                       L"KivoMaps/Timeout"};

int answerIndex(const std::string& word) {
    static const char* const words[4] = {"button1", "button2", "cancel", "timeout"};
    for (int i = 0; i < 4; ++i) {
        if (word == words[i]) {
            return i;
        }
    }
    return -1;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) {
        s.pop_back();
    }
    return s;
}

// The first answer of the script, taken away from it; empty when there is none.
std::string takeScriptedAnswer(const char* path) {
    std::ifstream in(path);
    if (!in) {
        return {};
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    in.close();
    if (lines.empty()) {
        return {};
    }
    std::ofstream out(path, std::ios::trunc);
    for (size_t i = 1; i < lines.size(); ++i) {
        out << lines[i] << '\n';
    }
    return trimmed(lines[0]);
}

bool wellFormed(const std::string& line) {
    const std::string prefix = "1_KivoMaps_";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    // From the right: second label, first label, the 0; the title and text are what is left.
    size_t end = line.size();
    for (int i = 0; i < 3; ++i) {
        size_t cut = line.rfind('_', end - 1);
        if (cut == std::string::npos || cut < prefix.size()) {
            return false;
        }
        if (i == 2 && line.compare(cut + 1, end - cut - 1, "0") != 0) {
            return false;
        }
        end = cut;
    }
    return line.find('_', prefix.size()) < end;
}

} // namespace

int main(int argc, char** argv) {
    std::string line = argc > 1 ? argv[1] : "";
    if (const char* journal = std::getenv("KIVO_MSGBOX_JOURNAL")) {
        std::ofstream(journal, std::ios::app) << line << '\n';
    }
    int answer = 3;
    if (wellFormed(line)) {
        const char* script = std::getenv("KIVO_MSGBOX_SCRIPT");
        std::string word = script ? takeScriptedAnswer(script) : std::string();
        if (word.empty()) {
            const char* configured = std::getenv("KIVO_MSGBOX_ANSWER");
            word = configured ? configured : "timeout";
        }
        answer = answerIndex(word);
        if (answer < 0) {
            std::fprintf(stderr, "kivo-msgbox: unknown answer \"%s\", cancelling\n", word.c_str());
            answer = 2;
        }
    }
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, kEventNames[answer]);
    if (!event || !SetEvent(event)) {
        return 1;
    }
    CloseHandle(event);
    return 0;
}
