// What the map program and the updater both do with the handset's other programs before they start: ask
// a two-button question through the handset's message-box program, and close the known programs that
// hold what the map needs (the DMB player, the browsers, the store, the ring-tone manager).
#pragma once

#include <functional>
#include <string>

// The command line of the message-box program: "1_KivoMaps_<title>_<text>_0_<first>_<second>", each
// label cut to 9 characters, the whole line to 259; "_" in the title or text passed on as it is.
std::wstring handsetMessageBoxCommandLine(const wchar_t* title, const wchar_t* text, const wchar_t* first,
                                          const wchar_t* second);

// One of our own programs: the one $variable names, else the one called name beside this program (an
// installation), else the build tree's.
std::string ownProgramPath(const char* variable, const char* name, const char* buildPath);
// Maps "\Windows\MsgBox.exe" to our message-box program: $KIVO_MSGBOX, else kivo-msgbox beside the
// running program (an installation), else buildPath (the build tree's).
void mapHandsetMessageBoxProgram(const char* buildPath);

// Asks through "\Windows\MsgBox.exe": 1 for the first button, 2 for any other answer (the second button,
// cancel, time-out, a failed start), 3 when the program is missing.
int askHandsetMessageBox(const wchar_t* title, const wchar_t* text, const wchar_t* first,
                         const wchar_t* second);

// For each known program whose window is up, asks (title, question): answer 1 closes the program and
// waits for it, up to 20 looks half a second apart; 3 leaves it running; any other answer gives false at
// once (the user keeps the program).
bool closeKnownConflictingPrograms(
    const wchar_t* title, const std::function<int(const wchar_t* title, const wchar_t* question)>& ask);
