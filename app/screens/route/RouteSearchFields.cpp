// The route search input's two fields: how the route manager writes them, what they show (the
// placeholders, the current position in blue), and the typing that reaches them.
#include "screens/route/RouteSearchInput.h"

#include "platform/controls.h"
#include "platform/debug.h"
#include "screens/common/EditField.h"
#include "screens/common/PageHelpers.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr UINT kCurrentPositionText = 57;

} // namespace

// ---- the field as the route manager writes it ------------------------------------------------------------
// ---- the field as the route manager writes it ------------------------------------------------------------
std::wstring RouteFieldAdapter::fieldText() {
    wchar_t text[261] = {};
    if (m_field && m_field->window()) {
        ::GetWindowTextW(m_field->window(), text, 261);
    }
    return text;
}

void RouteFieldAdapter::setFieldText(const wchar_t* text) {
    if (m_field && m_field->window()) {
        ::SetWindowTextW(m_field->window(), text ? text : L"");
    }
}

void RouteFieldAdapter::setProgrammaticChange(bool flag) {
    if (m_field) {
        m_field->programmaticChange = flag ? 1 : 0;
    }
}

HWND RouteFieldAdapter::fieldWindow() {
    return m_field ? m_field->window() : nullptr;
}

// ---- the fields on the screen ---------------------------------------------------------------------------
EditField* RouteSearchInput::fieldFor(int32_t kind) const {
    return kind == kPointKindStart ? m_start : m_end;
}

int32_t RouteSearchInput::kindOf(HWND field) const {
    if (field && field == startWindow()) {
        return kPointKindStart;
    }
    if (field && field == endWindow()) {
        return kPointKindEnd;
    }
    return 0;
}

std::wstring RouteSearchInput::textOf(HWND field) const {
    wchar_t text[kMaxText + 1] = {};
    if (field) {
        ::GetWindowTextW(field, text, kMaxText + 1);
    }
    return text;
}

void RouteSearchInput::setText(int32_t kind, const std::wstring& text) {
    EditField* field = fieldFor(kind);
    if (!field) {
        return;
    }
    field->programmaticChange = 1;
    ::SetWindowTextW(field->window(), text.c_str());
    field->programmaticChange = 0;
}

const std::wstring& RouteSearchInput::placeholder(int32_t kind) const {
    return m_placeholders[kind == kPointKindStart ? 0 : 1];
}

bool RouteSearchInput::showsPlaceholder(int32_t kind) const {
    EditField* field = fieldFor(kind);
    return field && textOf(field->window()) == placeholder(kind);
}

LRESULT RouteSearchInput::onCtlColorEdit(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    HWND field = reinterpret_cast<HWND>(lParam);
    SetBkMode(dc, TRANSPARENT);
    const int32_t kind = kindOf(field);
    const bool blue = kind != 0 && ::GetFocus() != field &&
                      (isRoutePointSet(kind) || textOf(field) == loadString(kCurrentPositionText));
    SetTextColor(dc, blue ? 0xFF0000 : 0x000000);
    // The frame's inside is white: a white background keeps a shorter text from leaving old glyphs.
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT RouteSearchInput::onKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&) {
    OutputDebugStringW(L"OnKeyDown\n");
    if (!m_start || !m_end || (wParam != VK_DELETE && wParam != VK_BACK)) {
        return 0;
    }
    HWND focus = ::GetFocus();
    if (kindOf(focus) != 0 && textOf(focus) == loadString(kCurrentPositionText)) {
        ::SetWindowTextW(focus, L""); // handled as typing: the point's name goes with it
    }
    return 0;
}

void RouteSearchInput::onTypedToScreen(UINT message, WPARAM wParam, LPARAM lParam) {
    // A field that gets the focus this way empties its placeholder; characters already queued behind
    // this one reach the field, so none of a quickly typed word is lost.
    HWND target = nullptr;
    if (::GetFocus() == startWindow() || ::GetFocus() == endWindow()) {
        target = ::GetFocus();
    } else if (showsPlaceholder(kPointKindStart)) {
        target = startWindow();
    } else if (showsPlaceholder(kPointKindEnd)) {
        target = endWindow();
    }
    if (target) {
        if (::GetFocus() != target) {
            ::SetFocus(target);
        }
        ::SendMessageW(target, message, wParam, lParam);
    }
}

void RouteSearchInput::onFieldCommand(int32_t kind, WORD notification) {
    if (notification == EN_SETFOCUS) {
        if (showsPlaceholder(kind)) {
            setText(kind, L"");
        }
        HWND other = fieldFor(kind == kPointKindStart ? kPointKindEnd : kPointKindStart)->window();
        ::InvalidateRect(other, nullptr, TRUE); // its colour depends on the focus
        onSuggestions(true, kind);
    } else if (notification == EN_CHANGE) {
        onSuggestions(false, kind);
    }
}

void RouteSearchInput::swap() {
    RouteManager::instance()->swapPoints();
    if (textOf(endWindow()) == placeholder(kPointKindStart)) {
        setText(kPointKindEnd, placeholder(kPointKindEnd));
    }
    if (textOf(startWindow()) == placeholder(kPointKindEnd)) {
        setText(kPointKindStart, placeholder(kPointKindStart));
    }
    ::SetFocus(startWindow());
}
