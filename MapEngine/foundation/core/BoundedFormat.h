// Formatting with the handset's rules into at most kMaxFormattedLength characters. Longer text is cut
// (*cut tells) so that no caller can overrun a fixed buffer; the caller reports the cut with
// reportFormatCut once it has used the text.
#pragma once

#include <cstdarg>
#include <string>

std::wstring formatBoundedWide(const wchar_t* format, va_list args, bool* cut);
std::string formatBoundedNarrow(const char* format, va_list args, bool* cut);
void reportFormatCut();
