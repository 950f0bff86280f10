// The handset's message-box program asked a two-button question: a command line in and one of four named
// events back.
//
// The events are made before the program starts, so an answer it signals at once (a headless program
// answers in a few milliseconds) is held by the event until we wait. The program's own process handle is
// waited on as well: a program that ends without signalling any event answers 2 instead of hanging the
// start-up for ever.
#include "core/HandsetMessageBox.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/ShellFunctions.h"

namespace {

HandsetMessageBoxHook gHook = nullptr;

const wchar_t kProgram[] = L"\\Windows\\MsgBox.exe";
const wchar_t* const kEventNames[4] = {L"KivoMaps/Button1", L"KivoMaps/Button2", L"KivoMaps/Cancel",
                                       L"KivoMaps/Timeout"};

// The whole command line as one argument of the handset's quoting rule, so that blanks and quotes in
// the title or text reach the program unchanged.
std::wstring quotedArgument(const std::wstring& line) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : line) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

} // namespace

std::wstring formatHandsetMessageBoxCommandLine(const wchar_t* title, const wchar_t* text) {
    wchar_t first[10] = {};
    wchar_t second[10] = {};
    wcsncpy(first, loadString(103), 9);
    wcsncpy(second, loadString(3), 9);
    wchar_t line[260] = {};
    // swprintf cuts the line at 259 characters and terminates it.
    swprintf(line, 260, L"1_KivoMaps_%ls_%ls_%d_%ls_%ls", title ? title : L"", text ? text : L"", 0, first,
             second);
    return line;
}

int runHandsetMessageBox(const wchar_t* title, const wchar_t* text) {
    if (gHook) {
        return gHook(title, text);
    }
    if (!platform::programAvailable(kProgram)) {
        return 3;
    }
    std::wstring line = formatHandsetMessageBoxCommandLine(title, text);

    HANDLE events[5] = {};
    for (int i = 0; i < 4; ++i) {
        events[i] = CreateEventW(nullptr, FALSE, FALSE, kEventNames[i]);
    }
    int answer = 2;
    bool eventsMade = events[0] && events[1] && events[2] && events[3];
    std::wstring parameters = quotedArgument(line);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = kProgram;
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOW;
    if (eventsMade && ShellExecuteExW(&info)) {
        events[4] = info.hProcess;
        DWORD count = info.hProcess ? 5 : 4;
        DWORD which = WaitForMultipleObjects(count, events, FALSE, INFINITE);
        if (which == WAIT_OBJECT_0 + 4) {
            // The program ended; an answer it signalled just before is still in its event.
            which = WaitForMultipleObjects(4, events, FALSE, 0);
        }
        answer = which == WAIT_OBJECT_0 ? 1 : 2;
    }
    for (HANDLE h : events) {
        if (h) {
            CloseHandle(h);
        }
    }
    return answer;
}

void setHandsetMessageBoxHook(HandsetMessageBoxHook hook) {
    gHook = hook;
}
