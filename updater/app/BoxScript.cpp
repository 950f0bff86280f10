/*
 * Keeps the queue of scripted answers in the file itself: each call reads it whole, takes the
 * first line and writes the rest back, so successive boxes get successive answers. The journal
 * file is opened and closed for each box, so an entry is written out before the call returns.
 */
#include "updater/app/BoxScript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "updater/system/Text.h"

namespace updater {

ScriptedAnswer takeScriptedAnswer() {
    ScriptedAnswer answer;
    const char* path = std::getenv("KIVO_UPDATER_ANSWERS");
    if (!path || !*path) {
        return answer;
    }
    std::vector<std::string> lines;
    {
        // The inner block closes the file before it is reopened for writing below.
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
    }
    if (lines.empty()) {
        return answer;
    }
    std::istringstream words(lines.front());
    std::string word, option;
    words >> word >> option;
    // Any other first word gives 0, and its line is still used up.
    answer.button = word == "button1" ? 1 : word == "button2" ? 2 : 0;
    answer.checked = option == "checked";
    std::ofstream out(path, std::ios::trunc);
    for (size_t i = 1; i < lines.size(); ++i) {
        out << lines[i] << "\n";
    }
    return answer;
}

void journalBox(const std::wstring& title, const std::wstring& message, const std::wstring& captions) {
    const char* path = std::getenv("KIVO_UPDATER_JOURNAL");
    if (!path || !*path) {
        return;
    }
    std::wstring text;
    for (wchar_t c : message) {
        if (c == L'\n') {
            text += L"\\n";
        } else if (c != L'\r') {
            text += c;
        }
    }
    std::ofstream(path, std::ios::app)
        << toUtf8(title) << "\t" << toUtf8(text) << "\t" << toUtf8(captions) << "\n";
}

} // namespace updater
