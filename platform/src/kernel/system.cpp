// Memory status and the module file name setting.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/kernel.h"

namespace {

DWORD clamp32(uint64_t bytes) {
    return DWORD(std::min<uint64_t>(bytes, 0xFFFFFFFFULL));
}

struct ModuleName {
    std::mutex lock;
    std::wstring path;
};

ModuleName& moduleName() {
    static ModuleName* name = new ModuleName;
    return *name;
}

uint64_t residentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) {
        return 0;
    }
    unsigned long long size = 0, resident = 0;
    int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (!status) {
        return;
    }
    uint64_t totalKb = 0, availableKb = 0, freeKb = 0, cachedKb = 0, swapTotalKb = 0, swapFreeKb = 0;
    bool haveAvailable = false;
    if (FILE* f = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            char key[64];
            unsigned long long value;
            if (std::sscanf(line, "%63[^:]: %llu", key, &value) != 2) {
                continue;
            }
            if (!std::strcmp(key, "MemTotal")) {
                totalKb = value;
            } else if (!std::strcmp(key, "MemAvailable")) {
                availableKb = value;
                haveAvailable = true;
            } else if (!std::strcmp(key, "MemFree")) {
                freeKb = value;
            } else if (!std::strcmp(key, "Cached")) {
                cachedKb = value;
            } else if (!std::strcmp(key, "SwapTotal")) {
                swapTotalKb = value;
            } else if (!std::strcmp(key, "SwapFree")) {
                swapFreeKb = value;
            }
        }
        std::fclose(f);
    }
    if (!haveAvailable) {
        availableKb = freeKb + cachedKb;
    }
    availableKb = std::min(availableKb, totalKb);
    // The address space a process may use: its limit, else what memory and swap can back. What it maps
    // is counted by its resident size (a sanitizer's reserved shadow would otherwise fill the space).
    uint64_t totalVirtual = (totalKb + swapTotalKb) * 1024;
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        totalVirtual = limit.rlim_cur;
    }
    uint64_t used = residentBytes();

    std::memset(status, 0, sizeof *status);
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwMemoryLoad = totalKb ? DWORD(100 - availableKb * 100 / totalKb) : 0;
    status->dwTotalPhys = clamp32(totalKb * 1024);
    status->dwAvailPhys = clamp32(availableKb * 1024);
    status->dwTotalPageFile = clamp32(swapTotalKb * 1024);
    status->dwAvailPageFile = clamp32(std::min(swapFreeKb, swapTotalKb) * 1024);
    status->dwTotalVirtual = clamp32(totalVirtual);
    status->dwAvailVirtual = clamp32(totalVirtual > used ? totalVirtual - used : 0);
}

namespace platform {

void setModuleFileName(const wchar_t* handsetPath) {
    ModuleName& m = moduleName();
    std::lock_guard<std::mutex> guard(m.lock);
    m.path = handsetPath ? handsetPath : L"";
}

std::wstring moduleFileNameSetting() {
    ModuleName& m = moduleName();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.path;
}

} // namespace platform
