// Shared by the toolhelp area's files: the processes of our own programs as /proc shows them.
#pragma once

#include <dirent.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::toolhelp {

struct OurProcess {
    int pid = 0;
    DWORD parentPid = 0;
    DWORD threads = 1;
    std::wstring exeName; // the handset file name
};

// false when the process is gone, belongs to another user, or is not one of our programs.
bool readOurProcess(int pid, OurProcess& out);
// Every running process of ours, in process-id order.
std::vector<OurProcess> ourProcesses();

} // namespace platform::toolhelp
