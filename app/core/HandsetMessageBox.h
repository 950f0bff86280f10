// The handset's own message-box program, asked a question with two buttons: 1 for the first button, 2
// for any other answer (the second button, cancel, time-out, a failed start), 3 when the program is
// missing.
#pragma once

int runHandsetMessageBox(const wchar_t* title, const wchar_t* text);

// Tests and the start-up stand-in: who answers in place of the program (null: the program itself).
using HandsetMessageBoxHook = int (*)(const wchar_t* title, const wchar_t* text);
void setHandsetMessageBoxHook(HandsetMessageBoxHook hook);

// The command line the program is given: "1_KivoMaps_<title>_<text>_0_<first label>_<second label>",
// at most 259 characters, "_" in the title or text passed on as it is.
#include <string>
std::wstring formatHandsetMessageBoxCommandLine(const wchar_t* title, const wchar_t* text);
