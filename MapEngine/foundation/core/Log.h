// The console log. A line is the prefix ("INFO ", "WARN " or "ERROR"), ":", the message and a line feed,
// written as one piece. Messages beyond 2,047 characters are cut and an error line says so.
#pragma once

#include <cstdint>

// Lines below this level are not written; debug lines never are.
constexpr int32_t kLogMinimumLevel = 300;
constexpr int32_t kLogLevelInfo = 300;
constexpr int32_t kLogLevelWarn = 400;
constexpr int32_t kLogLevelError = 500;

// Wide formats follow the handset's rules: %s takes a wide string.
void logDebug(const wchar_t* format, ...);
void logInfo(const wchar_t* format, ...);
void logWarn(const wchar_t* format, ...);
void logError(const wchar_t* format, ...);

// Narrow formats (%s narrow), for texts that arrive narrow (SQLite's messages).
void logInfoA(const char* format, ...);
void logErrorA(const char* format, ...);

// Placeholder operations report themselves: "NOT IMPLEMENTED : %s".
void notImplemented(const wchar_t* name);
