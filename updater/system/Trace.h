// The updater's trace lines (the handset's debug output): written to stderr when KIVO_UPDATER_TRACE is
// set, and handed to a sink that tests install to read them.
#pragma once

#include <functional>
#include <string>

namespace updater {

void trace(const std::wstring& line);
// Formats with the handset's wide printf rules (%s takes wide text).
void tracef(const wchar_t* format, ...);

// Tests: every trace line also goes to the sink; an empty function removes it.
void setTraceSink(std::function<void(const std::wstring&)> sink);

} // namespace updater
