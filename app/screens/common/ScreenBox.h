// The message box of the screens: showMessageBox, unless a test has put a recorder in its place.
#pragma once

#include <functional>

#include "toolkit/MessageBoxWindow.h"

using ScreenBoxHook = std::function<int(const wchar_t* text, const wchar_t* title, int style,
                                        MessageBoxOptions* options)>;

int screenMessageBox(const wchar_t* text, const wchar_t* title, int style, MessageBoxOptions* options = nullptr);
// An empty hook puts showMessageBox back.
void setScreenBoxHook(ScreenBoxHook hook);
