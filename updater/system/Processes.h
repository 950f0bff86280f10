// Finding and ending the processes of our programs by their handset file names ("Kivo Maps.exe").
// The platform shows only our own programs, so a name from outside input cannot reach any other process.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace updater {

// Null (with a trace line of the platform's message) when the process cannot be opened.
HANDLE openProcessById(DWORD pid);
// true only when TerminateProcess succeeded.
bool terminateProcessById(DWORD pid);
// A process that cannot be opened counts as ended. A running one gets up to 2000 ms to end on its own
// before it is terminated.
bool endProcessById(DWORD pid);

// The ids of the running processes whose executable name equals name without regard to case; false for
// an empty name or a failed snapshot. The calling process is never among them: the updater must not end
// itself when its own name is asked for.
bool findProcessByName(const std::wstring& name, std::vector<DWORD>& ids);
// true when none runs, or every one of them has ended (endProcessById).
bool terminateProcessesByName(const std::wstring& name);
// terminateProcessById for each, without waiting; true when all succeeded (false for an empty list).
bool terminateProcesses(const std::vector<DWORD>& ids);

} // namespace updater
