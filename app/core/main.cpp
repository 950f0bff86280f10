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

// The handset's message-box program is ours: $KIVO_MSGBOX, else kivo-msgbox beside this program (an
// installation), else the one of the build tree.
void mapMessageBoxProgram() {
    std::string program;
    if (const char* configured = std::getenv("KIVO_MSGBOX")) {
        program = configured;
    } else {
        char self[PATH_MAX] = {};
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
        std::string beside = n > 0 ? std::string(self, size_t(n)) : std::string();
        beside = beside.substr(0, beside.find_last_of('/') + 1) + "kivo-msgbox";
        program = ::access(beside.c_str(), X_OK) == 0 ? beside : std::string(KIVO_MSGBOX_BUILD_PATH);
    }
    platform::mapProgram(L"\\Windows\\MsgBox.exe", program);
}

} // namespace

int main(int argc, char** argv) {
    if (!platform::initDisplay(argc, argv)) {
        return 2;
    }
    mapMessageBoxProgram();
    // The program reads no command line of its own.
    int code = WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
    platform::shutdownDisplay();
    return code;
}
