// Shared inside the controls area.
#pragma once

#include <string>

#include "platform/controls.h"

namespace platform::controls {

// The state of one EDIT, in its window's extra bytes (slot 0).
struct EditState {
    size_t anchor = 0; // the selection runs from anchor to caret
    size_t caret = 0;
    std::wstring composing; // the input method's character in progress, shown at the caret
    size_t limit = 30000;
    int scroll = 0; // pixels of text scrolled out to the left
    HFONT font = nullptr;
    bool focused = false;
    bool tracking = false;
};

EditState* editState(HWND hwnd);
std::wstring editText(HWND hwnd);
void paintEdit(HWND hwnd, EditState& s);
// The text position nearest to x (client coordinates), and the x of a position.
size_t editHitTest(HWND hwnd, EditState& s, int x);
int editCaretX(HWND hwnd, EditState& s, size_t position);

void registerHtmlClass(HINSTANCE instance);
void registerTreeViewClass();

} // namespace platform::controls
