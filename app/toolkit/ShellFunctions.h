// Thin functions over the handset shell that every screen uses: the soft-key menu bar and its two keys,
// dialog sizing, the input panel, starting programs and documents, deleting without questions, string
// table texts and the program's own folder.
#pragma once

#include <string>

#include "platform/win.h"

// The soft-key menu bars: resource 475 (left key 40003 "취소", right key 40004 "검색") and 339
// (40000 and 40001, the same texts).
constexpr UINT kSoftKeyMenuBar = 475;
constexpr int kSoftKeyLeft = 40003;
constexpr int kSoftKeyRight = 40004;
constexpr UINT kSoftKeyMenuBarAlt = 339;
constexpr int kSoftKeyAltLeft = 40000;
constexpr int kSoftKeyAltRight = 40001;

HWND createMenuBar(HWND window, UINT menuBarResourceId);
HWND createMenuBarEx(HWND window, UINT menuBarResourceId, int showSipButton);
// Menu bar 475 with both texts set; null (and no texts) when it could not be made.
HWND createSoftKeyBar(HWND window, const wchar_t* leftText, const wchar_t* rightText, int showSipButton);
// Both keys at once; a null or empty text disables its key. Returns 0.
int setSoftKeyTexts(HWND menuBar, const wchar_t* leftText, const wchar_t* rightText);
int setSoftKeysOfWindow(HWND window, const wchar_t* leftText, const wchar_t* rightText); // -1: no bar
int setMenuBarItemText(HWND window, int commandId, const wchar_t* text);                // -1: no bar
int enableMenuBarItem(HWND window, int commandId, int enable);                          // -1: no bar
int setToolbarButtonEnabled(HWND toolbar, int commandId, int enable); // -2: no such button
LRESULT setToolbarButtonText(HWND toolbar, int commandId, const wchar_t* text);

void initDialogFullScreen(HWND dialog, DWORD flags);
void setSipInfo(DWORD flags);

// Starts a program or opens a document ("open", shown, owned by the foreground window); nonzero when
// started. 0 at once when both are null.
int shellOpen(const wchar_t* file, const wchar_t* parameters);
// Deletes a file or a whole folder tree without a question or a progress window; true on success.
bool deletePath(HWND window, const wchar_t* path);
// The string table's text in a string of the current autorelease pool: valid until the UI thread's pool
// is next renewed; never null (a missing id gives ""). Texts are cut to 259 characters.
const wchar_t* loadString(UINT stringId);
// The running executable's folder, without the final backslash.
std::wstring getModuleFolder();
