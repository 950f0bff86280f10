// Two small text helpers of the search screens: shortening a text for display, and the one-button alert.
#pragma once

#include <cstdint>

#include "foundation/core/SeamSlot.h"

class BasicString;

// The text itself when it is null, blank or at most n characters long; otherwise its first n - 1
// characters followed by "..." (n + 2 characters). An n below 1 counts as 1.
BasicString* ellipsize(BasicString* text, int32_t n);

// The application's message box: (text or null, title or null, style 1/2/4, options or null) -> the index
// of the pressed button, or -1. The main frame fills the slot while it lives; until then showAlert does
// nothing.
typedef int (*AlertHook)(const wchar_t* text, const wchar_t* title, int style, void* options);
struct AlertParts {
    SeamSlot<AlertHook> messageBox;
};
inline AlertParts alertParts;
// Calls the hook with the text (null when the text is null), no title, style 1 and no options.
void showAlert(BasicString* text);
