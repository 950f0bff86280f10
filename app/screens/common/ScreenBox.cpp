// The screens' message box and its test seam.
#include "screens/common/ScreenBox.h"

namespace {

// The static is built on the first call, so the hook is ready whenever it is asked for; returning
// a reference lets setScreenBoxHook replace it in place.
ScreenBoxHook& hook() {
    static ScreenBoxHook installed;
    return installed;
}

} // namespace

int screenMessageBox(const wchar_t* text, const wchar_t* title, int style, MessageBoxOptions* options) {
    if (hook()) {
        return hook()(text, title, style, options);
    }
    return showMessageBox(text, title, style, options);
}

void setScreenBoxHook(ScreenBoxHook hook_) {
    hook() = std::move(hook_);
}
