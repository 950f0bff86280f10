// The single-line text field of the screens that take typed text: the platform's EDIT control,
// subclassed so that its owner can tell a Korean syllable still being composed from a finished change,
// tell its own text changes from the user's (programmaticChange, raised by the owner around its own
// SetWindowText), and hear the field's key-downs (sent to the parent before the field handles them).
// Tapping the field raises the input panel.
//
//     m_keyword = new EditField();
//     m_keyword->create(m_hWnd, 16, 62, width - 126, 32, 1000);
//     ...
//     EditField::tearDown(m_keyword); // on the owner's WM_DESTROY
#pragma once

#include <cstdint>

#include "platform/win.h"

class EditField {
public:
    EditField() = default;
    ~EditField();
    EditField(const EditField&) = delete;
    EditField& operator=(const EditField&) = delete;

    // The edit window, at (x, y) in the parent with that size and control id, typing in textFont(); null
    // on failure.
    HWND create(HWND parent, int x, int y, int width, int height, UINT controlId);
    HWND window() const { return m_window; }
    // The owner's tear-down: the window gets its own procedure back, loses its user data, and the field
    // object is deleted (field may be null; it is null afterwards).
    static void tearDown(EditField*& field);
    // The typed text's font, in the size of the screens' own texts (24 pixels, as their buttons' captions;
    // at 26 the search field's hint no longer fits beside its buttons): the control's default, the stock
    // font, is far smaller. Shared by every field of the program and kept for its life.
    static HFONT textFont();

    uint8_t composing = 0;          // an input-method composition is under way
    uint8_t programmaticChange = 0; // the owner is writing the text itself
    uint32_t lastCompositionFlags = 0;

private:
    static LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void detach();

    HWND m_window = nullptr;
    WNDPROC m_previousProc = nullptr;
};
