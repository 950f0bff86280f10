// The message-box program's protocol is not spoken yet: a question that cannot be put gets the answer
// of a missing program (3), so nothing is closed unasked and start-up goes on.
#include "core/HandsetMessageBox.h"

namespace {
HandsetMessageBoxHook gHook = nullptr;
} // namespace

int runHandsetMessageBox(const wchar_t* title, const wchar_t* text) {
    if (gHook) {
        return gHook(title, text);
    }
    return 3;
}

void setHandsetMessageBoxHook(HandsetMessageBoxHook hook) {
    gHook = hook;
}
