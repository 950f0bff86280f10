#include "foundation/store/TextHelpers.h"

#include "foundation/core/BasicString.h"

namespace {
AlertHook gAlertHook = nullptr;
}

BasicString* ellipsize(BasicString* text, int32_t n) {
    if (!text || text->isBlank() || text->length() <= n) {
        return text;
    }
    const int32_t keep = n > 1 ? n - 1 : 0;
    BasicString* head = text->substring(0, keep);
    return head ? head->concat(BasicString::create(L"...")) : text;
}

void setAlertHook(AlertHook hook) {
    gAlertHook = hook;
}

AlertHook alertHook() {
    return gAlertHook;
}

void showAlert(BasicString* text) {
    if (gAlertHook) {
        gAlertHook(text ? text->c_str() : nullptr, nullptr, 1, nullptr);
    }
}
