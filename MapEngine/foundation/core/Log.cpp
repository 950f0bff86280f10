#include "foundation/core/Log.h"

#include <cstdarg>
#include <string>

#include "foundation/core/BasicString.h"
#include "foundation/core/BoundedFormat.h"
#include "platform/console.h"
#include "platform/text.h"

namespace {

// Error lines reach the terminal even when the log goes to a file ($KIVO_LOG).
void writeWide(int32_t level, const wchar_t* prefix, const std::wstring& message) {
    std::wstring line(prefix);
    line += L':';
    line += message;
    line += L'\n';
    platform::consoleLog(line, level >= kLogLevelError);
}

void writeNarrow(int32_t level, const char* prefix, const std::string& message) {
    std::string line(prefix);
    line += ':';
    line += message;
    line += '\n';
    platform::consoleLog(line, level >= kLogLevelError);
}

void logWide(int32_t level, const wchar_t* prefix, const wchar_t* format, va_list args) {
    if (level < kLogMinimumLevel || !format) {
        return;
    }
    bool cut = false;
    writeWide(level, prefix, formatBoundedWide(format, args, &cut));
    if (cut) {
        reportFormatCut();
    }
}

void logNarrow(int32_t level, const char* prefix, const char* format, va_list args) {
    if (level < kLogMinimumLevel || !format) {
        return;
    }
    bool cut = false;
    writeNarrow(level, prefix, formatBoundedNarrow(format, args, &cut));
    if (cut) {
        reportFormatCut();
    }
}

} // namespace

std::wstring formatBoundedWide(const wchar_t* format, va_list args, bool* cut) {
    return platform::formatWide(kMaxFormattedLength, format, args, cut);
}

std::string formatBoundedNarrow(const char* format, va_list args, bool* cut) {
    return platform::formatNarrow(kMaxFormattedLength, format, args, cut);
}

void reportFormatCut() {
    // A fixed text that cannot be cut itself, so reporting never recurses.
    writeWide(kLogLevelError, L"ERROR", L"formatted text cut at 2047 characters");
}

void logDebug(const wchar_t*, ...) {}

void logInfo(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    logWide(kLogLevelInfo, L"INFO ", format, args);
    va_end(args);
}

void logWarn(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    logWide(kLogLevelWarn, L"WARN ", format, args);
    va_end(args);
}

void logError(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    logWide(kLogLevelError, L"ERROR", format, args);
    va_end(args);
}

void logInfoA(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logNarrow(kLogLevelInfo, "INFO ", format, args);
    va_end(args);
}

void logErrorA(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logNarrow(kLogLevelError, "ERROR", format, args);
    va_end(args);
}

void notImplemented(const wchar_t* name) {
    logError(L"NOT IMPLEMENTED : %s", name);
}
