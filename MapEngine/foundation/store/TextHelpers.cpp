#include "foundation/store/TextHelpers.h"

#include "foundation/core/BasicString.h"

BasicString* ellipsize(BasicString* text, int32_t n) {
    if (!text || text->isBlank() || text->length() <= n) {
        return text;
    }
    const int32_t keep = n > 1 ? n - 1 : 0;
    BasicString* head = text->substring(0, keep);
    return head ? head->concat(BasicString::create(L"...")) : text;
}

void showAlert(BasicString* text) {
    if (AlertHook box = alertParts.messageBox.get()) {
        box(text ? text->c_str() : nullptr, nullptr, 1, nullptr);
    }
}
