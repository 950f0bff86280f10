// The handset's debug output (the kernel debugger's channel): lines that never reach the user.
// Written to stderr when KIVO_DEBUG_OUTPUT is set; a test can catch them with a sink.
#pragma once

#include <functional>
#include <string>

#include "platform/types.h"

void OutputDebugStringW(LPCWSTR text);
// printf-style with the handset's wide rules (%s takes wide text).
void NKDbgPrintfW(LPCWSTR format, ...);

namespace platform {
// Receives every piece of debug output instead of stderr (null restores stderr). For tests.
using DebugSink = std::function<void(const std::wstring&)>;
void setDebugSink(DebugSink sink);
} // namespace platform
