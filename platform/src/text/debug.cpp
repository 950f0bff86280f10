// Debug output: formatted with the layer's own printf rules, handed to a sink or to stderr.
#include "platform/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/text.h"

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

platform::DebugSink& sink() {
    static platform::DebugSink s;
    return s;
}

void emit(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink()) {
        sink()(text);
        return;
    }
    if (std::getenv("KIVO_DEBUG_OUTPUT")) {
        std::fputs(platform::toUtf8(text).c_str(), stderr);
    }
}

} // namespace

void OutputDebugStringW(LPCWSTR text) {
    if (text) {
        emit(text);
    }
}

void NKDbgPrintfW(LPCWSTR format, ...) {
    if (!format) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::wstring text = platform::formatWide(1023, format, args);
    va_end(args);
    emit(text);
}

namespace platform {

void setDebugSink(DebugSink s) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(s);
}

} // namespace platform
