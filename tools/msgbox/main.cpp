// kivo-msgbox: the handset's message-box program. Its one argument is the question
// "1_KivoMaps_<title>_<text>_0_<first label>_<second label>"; it answers by signalling exactly one of the
// events "KivoMaps/Button1", "KivoMaps/Button2", "KivoMaps/Cancel" or "KivoMaps/Timeout".
//
// With a display and no configured answer it shows the box in a window (window.cpp). Otherwise it answers
// from its configuration, read from the environment:
//   KIVO_MSGBOX_ANSWER   button1, button2, cancel or timeout (headless without it: timeout, as an
//                        unattended box);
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

#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "window.h"

namespace {

const wchar_t* const kEventNames[4] = {L"KivoMaps/Button1", L"KivoMaps/Button2", L"KivoMaps/Cancel",
                                       L"KivoMaps/Timeout"};

const char* const answerWords[4] = {"button1", "button2", "cancel", "timeout"};

int answerIndex(const std::string& word) {
    for (int i = 0; i < 4; ++i) {
        if (word == answerWords[i]) {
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

struct Question {
    std::string title, text, first, second;
};

// The title runs to the first "_" after the prefix; the text may hold further ones.
bool parse(const std::string& line, Question* q) {
    const std::string prefix = "1_KivoMaps_";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    size_t cuts[3];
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
        cuts[i] = cut;
        end = cut;
    }
    size_t titleEnd = line.find('_', prefix.size());
    if (titleEnd >= end) {
        return false;
    }
    q->title = line.substr(prefix.size(), titleEnd - prefix.size());
    q->text = line.substr(titleEnd + 1, end - titleEnd - 1);
    q->first = line.substr(cuts[1] + 1, cuts[0] - cuts[1] - 1);
    q->second = line.substr(cuts[0] + 1);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string line = argc > 1 ? argv[1] : "";
    if (const char* journal = std::getenv("KIVO_MSGBOX_JOURNAL")) {
        std::ofstream(journal, std::ios::app) << line << '\n';
    }
    int answer = 2;
    Question q;
    if (parse(line, &q)) {
        const char* script = std::getenv("KIVO_MSGBOX_SCRIPT");
        std::string word = script ? takeScriptedAnswer(script) : std::string();
        const char* configured = std::getenv("KIVO_MSGBOX_ANSWER");
        if (word.empty() && configured) {
            word = configured;
        }
        if (word.empty()) {
            // Display options after the question (--headless, --script FILE, --size WxH) drive the
            // window without a screen, as in a development run or a test.
            std::vector<char*> displayArgv(argv, argv + argc);
            displayArgv.erase(displayArgv.begin() + 1);
            bool driven = argc > 2;
            int displayArgc = int(displayArgv.size());
            displayArgv.push_back(nullptr);
            if (platform::initDisplay(displayArgc, displayArgv.data()) &&
                (driven || !platform::displayIsHeadless())) {
                word = answerWords[askInWindow(platform::fromUtf8(q.title), platform::fromUtf8(q.text),
                                               platform::fromUtf8(q.first), platform::fromUtf8(q.second))];
            } else {
                word = "timeout";
            }
            platform::shutdownDisplay();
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
