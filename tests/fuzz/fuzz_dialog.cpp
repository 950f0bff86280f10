// Dialog templates as resources carry them: made into windows (headless), then destroyed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/win.h"

namespace {

INT_PTR CALLBACK answerAll(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/kivo-fuzz-XXXXXX";
    if (!mkdtemp(folder)) {
        abort();
    }
    platform::setHandsetRoot(folder);
    platform::useVirtualClock();
    platform::resetWindowSystem();
    platform::initScreen(480, 800);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size); // exactly the resource, so a read past it is seen
    platform::ResourceItem item{nullptr, 5 /* RT_DIALOG */, nullptr, 1, bytes.data(), bytes.size()};
    platform::ResourceTable table{L"fuzz-dialog", &item, 1, nullptr, 0};
    HMODULE module = platform::registerResourceTable(&table);
    if (HWND dlg = CreateDialogParamW(module, MAKEINTRESOURCEW(1), nullptr, answerAll, 0)) {
        UpdateWindow(dlg);
        DestroyWindow(dlg);
    }
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&m);
    }
    platform::unregisterResourceTable(&table);
    return 0;
}
