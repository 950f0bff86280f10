// Until the toolkit's message box is in the tree: each box is logged and answered with its first button.
// Delete this file when the toolkit's MessageBoxWindow lands.
#include "core/AppLinks.h"
#include "foundation/core/Log.h"

int showMessageBox(const wchar_t* text, const wchar_t* title, int, MessageBoxOptions*) {
    logInfo(L"message box: %s: %s", title ? title : L"", text ? text : L"");
    return 0;
}

bool isMessageBoxOpen() {
    return false;
}

int postMessageBoxCommand(int) {
    return 0;
}
