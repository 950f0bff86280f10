// Headless runs and tests: who answers the updater's boxes in place of the user, and where the boxes are
// written down. Both come from the environment and are off by default.
//   KIVO_UPDATER_ANSWERS  a file of answers, one a line, each box taking the first line away:
//                         "button1" or "button2", followed by " checked" to tick the check box first;
//                         an empty or missing file leaves the box to the user (or the script)
//   KIVO_UPDATER_JOURNAL  a file where each box appends one line: its title, a tab, its message (line
//                         breaks as "\n"), a tab and its button captions separated by "|", and
//                         with a check box a tab and its caption
#pragma once

#include <string>

namespace updater {

struct ScriptedAnswer {
    int button = 0; // 1 or 2; 0 when nobody answers
    bool checked = false;
};

ScriptedAnswer takeScriptedAnswer();
void journalBox(const std::wstring& title, const std::wstring& message, const std::wstring& captions);

} // namespace updater
