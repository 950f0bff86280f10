// The console: one line-atomic UTF-8 writer that every logger of the program uses, wide or narrow
// (glibc forbids mixing wide and narrow output on one stream). Tests capture it.
#pragma once

#include <string>

namespace platform {

// Writes text as one piece (a line, with its line feed, as the caller made it). Thread-safe; pieces of
// different threads never mix.
void consoleWrite(const std::string& utf8);
void consoleWrite(const std::wstring& wide); // converted to UTF-8; invalid units become U+FFFD

// Capture: while active, every piece goes into the capture (and not to stdout).
void beginConsoleCapture();
std::string endConsoleCapture(); // returns what was captured and stops capturing
std::string consoleCaptured();   // what was captured so far, capture continues

} // namespace platform
