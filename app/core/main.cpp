// The map program's entry: the display (--headless, --script FILE, --size WxH), then the handset entry.
#include "core/App.h"
#include "core/MapViewWindow.h"
#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/HandsetPrograms.h"

// The application object, built before the entry runs.
App theApp;

namespace {

// The message box and the messaging programs (the mail composer and the carriers' composers).
void mapOwnPrograms() {
    mapHandsetMessageBoxProgram(KIVO_MSGBOX_BUILD_PATH);
    const std::string composer = ownProgramPath("KIVO_COMPOSE", "kivo-compose", KIVO_COMPOSE_BUILD_PATH);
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
    platform::setBusyProbe(&MapViewWindow::mapWorkUnderWay);
    // The program reads no command line of its own.
    int code = WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
    platform::shutdownDisplay();
    return code;
}
