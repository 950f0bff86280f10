// The interactive message box: 0 for the first button, 1 the second, 2 cancelled, 3 timed out.
#pragma once

#include <string>

int askInWindow(const std::wstring& title, const std::wstring& text, const std::wstring& first,
                const std::wstring& second);
