// The handset's message-box program asked a two-button question: a command line in and one of four named
// events back.
//
// The events are made before the program starts, so an answer it signals at once (a headless program
// answers in a few milliseconds) is held by the event until we wait. The program's own process handle is
// waited on as well: a program that ends without signalling any event answers 2 instead of hanging the
// start-up for ever.
#include "toolkit/HandsetPrograms.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/win.h"

namespace {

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

struct ConflictingProgram {
    const wchar_t* title;
    const wchar_t* windowClass;
    const wchar_t* question;
};

const ConflictingProgram kConflictingPrograms[] = {
    {L"DMB", L"DMB", L"Kivo 지도 실행을 위해 DMB를 종료 합니다."},
    {L"OZ Lite", L"FBROWSER", L"Kivo 지도 실행을 위해 OZ Lite를 종료 합니다."},
    {L"OZ 웹서핑", L"FBROWSER", L"Kivo 지도 실행을 위해 OZ 웹서핑을 종료 합니다."},
    {L"T Store", L"a000z00040", L"Kivo 지도 실행을 위해 T Store를 종료 합니다."},
    {L"NATE", L"WapBrowser", L"Kivo 지도 실행을 위해 NATE를 종료 합니다."},
    {L"NATE Player", L"a00000000d", L"Kivo 지도 실행을 위해 NATE Player를 종료 합니다."},
    {L"NATE 벨소리함", L"LIVEBELLMGR", L"Kivo 지도 실행을 위해 NATE 벨소리함을 종료 합니다."},
};

HWND isWindowPresent(const ConflictingProgram& p) {
    return FindWindowW(p.windowClass, p.title);
}

void closeProgramWindow(const ConflictingProgram& p, HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    for (int look = 0; look < 20 && isWindowPresent(p); ++look) {
        Sleep(500);
    }
}

} // namespace

std::string ownProgramPath(const char* variable, const char* name, const char* buildPath) {
    if (const char* configured = std::getenv(variable)) {
        return configured;
    }
    char self[PATH_MAX] = {};
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string beside = n > 0 ? std::string(self, size_t(n)) : std::string();
    beside = beside.substr(0, beside.find_last_of('/') + 1) + name;
    return ::access(beside.c_str(), X_OK) == 0 ? beside : std::string(buildPath);
}

void mapHandsetMessageBoxProgram(const char* buildPath) {
    platform::mapProgram(L"\\Windows\\MsgBox.exe", ownProgramPath("KIVO_MSGBOX", "kivo-msgbox", buildPath));
}

std::wstring handsetMessageBoxCommandLine(const wchar_t* title, const wchar_t* text, const wchar_t* first,
                                          const wchar_t* second) {
    wchar_t one[10] = {};
    wchar_t two[10] = {};
    wcsncpy(one, first ? first : L"", 9);
    wcsncpy(two, second ? second : L"", 9);
    wchar_t line[260] = {};
    // swprintf cuts the line at 259 characters and terminates it.
    swprintf(line, 260, L"1_KivoMaps_%ls_%ls_%d_%ls_%ls", title ? title : L"", text ? text : L"", 0, one,
             two);
    return line;
}

int askHandsetMessageBox(const wchar_t* title, const wchar_t* text, const wchar_t* first,
                         const wchar_t* second) {
    if (!platform::programAvailable(kProgram)) {
        return 3;
    }
    std::wstring line = handsetMessageBoxCommandLine(title, text, first, second);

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

bool closeKnownConflictingPrograms(const wchar_t* title,
                                   const std::function<int(const wchar_t*, const wchar_t*)>& ask) {
    for (const ConflictingProgram& p : kConflictingPrograms) {
        HWND window = isWindowPresent(p);
        if (!window) {
            continue;
        }
        int answer = ask(title, p.question);
        if (answer == 1) {
            closeProgramWindow(p, window);
        } else if (answer != 3) {
            return false;
        }
    }
    return true;
}
