// The console: one line-atomic UTF-8 writer that every logger of the program uses, wide or narrow
// (glibc forbids mixing wide and narrow output on one stream). Tests capture it.
#pragma once

#include <string>

namespace platform {

// Writes text as one piece (a line, with its line feed, as the caller made it). Thread-safe; pieces of
// different threads never mix.
void consoleWrite(const std::string& utf8);
void consoleWrite(const std::wstring& wide); // converted to UTF-8; invalid units become U+FFFD

// The program's log lines. By default they are console pieces like any other. With a log file set, every
// line is appended to the file and only error lines still reach the console, so that a run's terminal
// shows what went wrong and nothing else. $KIVO_LOG (a native path) sets the file when none was set
// before the first line.
void consoleLog(const std::string& utf8, bool error);
void consoleLog(const std::wstring& wide, bool error);
void setConsoleLogFile(const std::string& nativePath); // empty: none (the lines go to the console)

// Capture: while active, every piece goes into the capture (and not to stdout).
void beginConsoleCapture();
std::string endConsoleCapture(); // returns what was captured and stops capturing
std::string consoleCaptured();   // what was captured so far, capture continues

} // namespace platform
