// Starting programs, and what the updater asks of the handset's other programs before it runs: its
// questions through the handset's message-box program and the closing of the programs that conflict
// with the map program.
#pragma once

#include <string>

namespace updater {

// Starts path with parameters ("open", shown); with wait, returns only once the program has ended.
// false when it could not be started.
bool launchProgram(const std::wstring& path, const std::wstring& parameters, bool wait);

// The handset's message-box program with the updater's own labels (texts 103 and 9): 1 for the first
// button, 2 for any other answer or a failed start, 3 when the program is missing.
int runHandsetMessageBox(const wchar_t* title, const wchar_t* text);

// The map program's start-up closing of conflicting programs, titled "Kivo 지도", asked through
// runHandsetMessageBox; false when the user keeps one of them.
bool CloseConflictingPrograms();

} // namespace updater
