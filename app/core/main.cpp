// The map program's entry: the display (--headless, --script FILE, --size WxH), then the handset entry.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "core/App.h"
#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/shell.h"

// The application object, built before the entry runs.
App theApp;

namespace {

// A handset program that is ours: $ENV, else the named program beside this one (an installation), else
// the one of the build tree.
std::string ownProgram(const char* variable, const char* name, const char* buildPath) {
    if (const char* configured = std::getenv(variable)) {
        return configured;
    }
    char self[PATH_MAX] = {};
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string beside = n > 0 ? std::string(self, size_t(n)) : std::string();
    beside = beside.substr(0, beside.find_last_of('/') + 1) + name;
    return ::access(beside.c_str(), X_OK) == 0 ? beside : std::string(buildPath);
}

// The message box and the messaging programs (the mail composer and the carriers' composers).
void mapOwnPrograms() {
    platform::mapProgram(L"\\Windows\\MsgBox.exe",
                         ownProgram("KIVO_MSGBOX", "kivo-msgbox", KIVO_MSGBOX_BUILD_PATH));
    const std::string composer = ownProgram("KIVO_COMPOSE", "kivo-compose", KIVO_COMPOSE_BUILD_PATH);
    for (const wchar_t* program : {L"tmail.exe", L"MMSC.exe", L"KTFMMS.exe"}) {
        platform::mapProgram(program, composer);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!platform::initDisplay(argc, argv)) {
        return 2;
    }
    mapOwnPrograms();
    // The program reads no command line of its own.
    int code = WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
    platform::shutdownDisplay();
    return code;
}
