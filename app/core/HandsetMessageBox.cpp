// The map program's questions through the handset's message-box program (toolkit/HandsetPrograms.h),
// with its own button labels; tests answer in its place through the hook.
#include "core/HandsetMessageBox.h"

#include "toolkit/HandsetPrograms.h"
#include "toolkit/ShellFunctions.h"

namespace {

HandsetMessageBoxHook gHook = nullptr;

} // namespace

std::wstring formatHandsetMessageBoxCommandLine(const wchar_t* title, const wchar_t* text) {
    return handsetMessageBoxCommandLine(title, text, loadString(103), loadString(3));
}

int runHandsetMessageBox(const wchar_t* title, const wchar_t* text) {
    if (gHook) {
        return gHook(title, text);
    }
    return askHandsetMessageBox(title, text, loadString(103), loadString(3));
}

void setHandsetMessageBoxHook(HandsetMessageBoxHook hook) {
    gHook = hook;
}
