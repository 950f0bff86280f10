// The updater's entry: the display (--headless, --script FILE, --size WxH), the rest of the command line
// as the handset's (the old copy's process id after a hand-over), then the program's start and loop.
//
// The update host and the portal's home page (for which the data connection is made) come from the host
// rule (host/HostSettings.h): $KIVO_STANDIN points both at the stand-in.
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/win.h"
#include "toolkit/HandsetPrograms.h"
#include "updater/app/RegistryHandset.h"
#include "updater/app/UpdaterMainWindow.h"
#include "updater/app/WorkerThread.h"
#include "updater/system/Handset.h"
#include "updater/system/Text.h"

// The updater's own version record (1.0.5.0, as its version resource says): the update core reads the
// installed updater's version from its file, as it does for every offered file.
extern "C" [[gnu::used]] const unsigned char kivoUpdaterVersionRecord[24] = {
    'K', 'i', 'v', 'o', 'F', 'i', 'l', 'e', 'V', 'e', 'r', 's', 'i', 'o', 'n', ':', 1, 0, 0, 0, 5, 0, 0, 0};

namespace {

std::wstring commandLine(int argc, char** argv) {
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (!line.empty()) {
            line += L' ';
        }
        line += updater::fromUtf8(argv[i]);
    }
    return line;
}

int runUpdater(const std::wstring& line) {
    // An update cut short (the power went, the program was killed) is undone before anything else.
    AutoUpdaterCore::recoverInterruptedUpdate();
    AutoUpdaterCore::relocateSelf(L"Kivo Maps Updater.exe", line);
    UpdaterMainWindow window(line);
    if (PreMessageLoop(window, line) != 0) {
        return 0;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // A loop ended from outside (a script's quit) still closes the window: its workers stop and are
    // waited for before the core they use goes.
    if (window.IsWindow()) {
        SendMessageW(window.m_hWnd, WM_CLOSE, 0, 0);
    }
    return int(msg.wParam);
}

} // namespace

int main(int argc, char** argv) {
    if (!platform::initDisplay(argc, argv)) {
        return 2;
    }
    mapHandsetMessageBoxProgram(KIVO_MSGBOX_BUILD_PATH);
    platform::setBusyProbe(&WorkerThread::anyUnderWay);
    updater::setHandsetServices(std::make_shared<updater::RegistryHandsetServices>());
    const int code = runUpdater(commandLine(argc, argv));
    platform::shutdownDisplay();
    return code;
}
