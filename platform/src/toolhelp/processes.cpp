// Processes of our own programs: which host processes count as ours, and their handles (open, wait, end).
// Processes are seen through /proc and held through pidfds, so a handle never reaches a process that
// merely got the same id after ours ended.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/toolhelp.h"
#include "processes.h"

namespace platform::toolhelp {
namespace {

// The program map's host names of our built programs and the handset names they stand for.
struct ProgramName {
    const char* host;
    const wchar_t* handset;
};
constexpr ProgramName kOurPrograms[] = {
    {"kivo-maps", L"Kivo Maps.exe"},
    {"kivo-maps-updater", L"Kivo Maps Updater.exe"},
    {"orbisto", L"Orbisto.exe"},
};

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int openPidfd(int pid) {
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

// The handset root a process runs on, from its environment, by the rule the layer uses for its own.
std::string rootOfProcess(const std::string& procDir) {
    std::string root, xdg, home;
    if (FILE* f = std::fopen((procDir + "/environ").c_str(), "re")) {
        std::string entry;
        for (int c = std::fgetc(f);; c = std::fgetc(f)) {
            if (c == EOF || c == '\0') {
                if (entry.rfind("KIVO_HANDSET_ROOT=", 0) == 0) {
                    root = entry.substr(18);
                } else if (entry.rfind("XDG_DATA_HOME=", 0) == 0) {
                    xdg = entry.substr(14);
                } else if (entry.rfind("HOME=", 0) == 0) {
                    home = entry.substr(5);
                }
                entry.clear();
                if (c == EOF) {
                    break;
                }
            } else {
                entry.push_back(char(c));
            }
        }
        std::fclose(f);
    }
    if (root.empty()) {
        root = !xdg.empty() ? xdg + "/kivo-handset" : home + "/.local/share/kivo-handset";
    }
    return root;
}

bool sameFolder(const std::string& a, const std::string& b) {
    char ra[PATH_MAX], rb[PATH_MAX];
    if (::realpath(a.c_str(), ra) && ::realpath(b.c_str(), rb)) {
        return std::strcmp(ra, rb) == 0;
    }
    return a == b;
}

bool pidfdEnded(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

class ProcessObject : public WaitableObject {
public:
    ProcessObject(DWORD id, int fd) : id(id), fd(fd) {}
    ~ProcessObject() override { ::close(fd); }
    const DWORD id;
    const int fd;
    std::atomic<bool> terminated{false};
    std::atomic<DWORD> terminateCode{0};

    bool isSignaled(DWORD, uint64_t) const override { return pidfdEnded(fd); }
    DWORD acquire(DWORD, uint64_t) override { return WAIT_OBJECT_0; }
};

// Waiters on process handles are woken when a watched process ends: one thread looks at the open
// process handles while there are any.
class ProcessWatcher {
public:
    static ProcessWatcher& instance() {
        static ProcessWatcher* watcher = new ProcessWatcher; // never destroyed: its thread may outlive main
        return *watcher;
    }

    void watch(const std::shared_ptr<ProcessObject>& process) {
        std::lock_guard<std::mutex> guard(_lock);
        _watched.push_back({process, false});
        if (!_running) {
            _running = true;
            std::thread([this] {
                platform::nameThread("process-watch");
                run();
            }).detach();
        }
    }

private:
    struct Entry {
        std::weak_ptr<ProcessObject> process;
        bool ended;
    };

    void run() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bool changed = false;
            {
                std::lock_guard<std::mutex> guard(_lock);
                for (Entry& e : _watched) {
                    auto p = e.process.lock();
                    if (p && !e.ended && pidfdEnded(p->fd)) {
                        e.ended = true;
                        changed = true;
                    }
                }
                _watched.erase(std::remove_if(_watched.begin(), _watched.end(),
                                              [](const Entry& e) { return e.process.expired() || e.ended; }),
                               _watched.end());
                if (_watched.empty() && !changed) {
                    _running = false;
                    return;
                }
            }
            if (changed) {
                changeWaitState([] {});
            }
        }
    }

    std::mutex _lock;
    std::vector<Entry> _watched;
    bool _running = false;
};

} // namespace

bool readOurProcess(int pid, OurProcess& out) {
    const std::string dir = "/proc/" + std::to_string(pid);
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid()) {
        return false;
    }
    char target[4096];
    ssize_t n = ::readlink((dir + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0) {
        return false; // ended, a zombie, or a kernel thread
    }
    target[n] = '\0';
    std::string exe = target;
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() &&
        exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0) {
        exe.resize(exe.size() - deleted.size());
    }
    std::wstring name = platform::handsetProgramName(exe);
    if (name.empty()) {
        return false;
    }
    // A built program that runs on another handset root belongs to another handset (another test, or
    // the user's own run): it is not seen from this one.
    if (platform::handsetPath(exe).empty() && !sameFolder(rootOfProcess(dir), platform::handsetRoot())) {
        return false;
    }
    out.pid = pid;
    out.parentPid = 0;
    out.threads = 1;
    out.exeName = name;
    if (FILE* f = std::fopen((dir + "/status").c_str(), "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned value = 0;
            if (std::sscanf(line, "PPid: %u", &value) == 1) {
                out.parentPid = value;
            } else if (std::sscanf(line, "Threads: %u", &value) == 1) {
                out.threads = value;
            }
        }
        std::fclose(f);
    }
    return true;
}

std::vector<OurProcess> ourProcesses() {
    std::vector<OurProcess> out;
    std::vector<int> pids;
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            char* end = nullptr;
            long pid = std::strtol(e->d_name, &end, 10);
            if (pid > 0 && end && *end == '\0') {
                pids.push_back(int(pid));
            }
        }
        ::closedir(d);
    }
    std::sort(pids.begin(), pids.end());
    for (int pid : pids) {
        OurProcess p;
        if (readOurProcess(pid, p)) {
            out.push_back(std::move(p));
        }
    }
    return out;
}

} // namespace platform::toolhelp

using namespace platform::toolhelp;

std::wstring platform::handsetProgramName(const std::string& nativeExecutable) {
    std::wstring below = platform::handsetPath(nativeExecutable);
    if (!below.empty()) {
        size_t slash = below.rfind(L'\\');
        return slash == std::wstring::npos ? below : below.substr(slash + 1);
    }
    const std::string base = baseName(nativeExecutable);
    for (const ProgramName& p : kOurPrograms) {
        if (base == p.host) {
            return p.handset;
        }
    }
    return std::wstring();
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    if (processId == 0 || processId > 0x7fffffff) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int pid = int(processId);
    // The pidfd first, then the check: the process it holds is the one that was checked.
    int fd = openPidfd(pid);
    if (fd < 0) {
        SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : platform::errorFromErrno(errno));
        return nullptr;
    }
    OurProcess p;
    if (!readOurProcess(pid, p)) {
        const bool gone = pidfdEnded(fd);
        ::close(fd);
        SetLastError(gone ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto object = std::make_shared<ProcessObject>(processId, fd);
    ProcessWatcher::instance().watch(object);
    return platform::registerHandle(object);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    auto object = platform::handleAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (pidfdEnded(object->fd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    object->terminateCode = exitCode;
    object->terminated = true;
    if (::syscall(SYS_pidfd_send_signal, object->fd, SIGKILL, nullptr, 0) != 0) {
        const int error = errno;
        object->terminated = false;
        SetLastError(error == ESRCH ? ERROR_ACCESS_DENIED : platform::errorFromErrno(error));
        return FALSE;
    }
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto object = platform::handleAs<ProcessObject>(process);
    if (!object || !exitCode) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!pidfdEnded(object->fd)) {
        *exitCode = STILL_ACTIVE;
    } else {
        *exitCode = object->terminated ? object->terminateCode.load() : 0;
    }
    return TRUE;
}
