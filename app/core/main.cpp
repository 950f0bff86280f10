// The map program's entry: the display (--headless, --script FILE, --size WxH), then the handset entry.
#include "core/App.h"
#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/HandsetPrograms.h"

// The application object, built before the entry runs.
App theApp;

int main(int argc, char** argv) {
    if (!platform::initDisplay(argc, argv)) {
        return 2;
    }
    mapHandsetMessageBoxProgram(KIVO_MSGBOX_BUILD_PATH);
    // The program reads no command line of its own.
    int code = WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
    platform::shutdownDisplay();
    return code;
}
