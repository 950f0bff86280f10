// Trace lines go to one place so that tests can read the ones that carry meaning.
#include "updater/system/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/text.h"
#include "updater/system/Text.h"

namespace updater {
namespace {

// Created on first use, as is the sink below, so tracing works even while other files' static
// objects are still being built.
std::mutex& sinkLock() {
    static std::mutex lock;
    return lock;
}

std::function<void(const std::wstring&)>& sink() {
    static std::function<void(const std::wstring&)> s;
    return s;
}

} // namespace

void trace(const std::wstring& line) {
    if (std::getenv("KIVO_UPDATER_TRACE")) {
        std::fputs(toUtf8(line).c_str(), stderr);
    }
    // The lock is held while the sink runs. A sink must therefore not trace or call setTraceSink
    // itself, as this mutex cannot be taken twice by one thread.
    std::lock_guard<std::mutex> guard(sinkLock());
    if (sink()) {
        sink()(line);
    }
}

void tracef(const wchar_t* format, ...) {
    wchar_t buffer[1024];
    va_list args;
    va_start(args, format);
    _vsnwprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
    va_end(args);
    // _vsnwprintf writes no terminator when the text fills the buffer, so the last place is set by
    // hand. Longer lines are cut to 1023 characters.
    buffer[sizeof buffer / sizeof buffer[0] - 1] = L'\0';
    trace(buffer);
}

void setTraceSink(std::function<void(const std::wstring&)> s) {
    std::lock_guard<std::mutex> guard(sinkLock());
    sink() = std::move(s);
}

} // namespace updater
