// Named events across the processes of the handset: one mapped file per name in the named-object folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "internal.h"

namespace platform {

namespace {

std::mutex& folderLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::function<std::string()>& folderProvider() {
    static auto* f = new std::function<std::string()>;
    return *f;
}

} // namespace

void setNamedObjectFolder(std::function<std::string()> folder) {
    std::lock_guard<std::mutex> g(folderLock());
    folderProvider() = std::move(folder);
}

std::string namedObjectFolder() {
    std::function<std::string()> provider;
    {
        std::lock_guard<std::mutex> g(folderLock());
        provider = folderProvider();
    }
    if (provider) {
        return provider();
    }
    // A program without the file-system area: the same folder below the handset's default root.
    std::string root;
    if (const char* env = std::getenv("KIVO_HANDSET_ROOT"); env && *env) {
        root = env;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        root = std::string(xdg) + "/kivo-handset";
    } else {
        const char* home = std::getenv("HOME");
        root = std::string(home && *home ? home : "/tmp") + "/.local/share/kivo-handset";
    }
    return root + "/Windows/Temp/kivo-events";
}

} // namespace platform

namespace platform::kernel {

namespace {

// A file name for any event name: FNV-1a of the name's characters, so that every program agrees.
std::string fileFor(const std::wstring& name) {
    uint64_t h = 1469598103934665603ull;
    for (wchar_t c : name) {
        uint32_t v = (uint32_t)c;
        for (int i = 0; i < 4; ++i) {
            h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
    }
    char buf[32];
    snprintf(buf, sizeof buf, "%016llx.event", (unsigned long long)h);
    return buf;
}

void makeFolders(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            ::mkdir(dir.substr(0, i).c_str(), 0700);
        }
    }
}

} // namespace

std::unique_ptr<SharedEvent> SharedEvent::open(const std::wstring& name, bool manualReset, bool initialState,
                                               bool& existed) {
    std::string dir = platform::namedObjectFolder();
    makeFolders(dir);
    int fd = ::open((dir + "/" + fileFor(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_size < (off_t)sizeof(SharedEventState) &&
                                  ::ftruncate(fd, sizeof(SharedEventState)) != 0)) {
        ::close(fd);
        return nullptr;
    }
    void* map = ::mmap(nullptr, sizeof(SharedEventState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    auto event = std::make_unique<SharedEvent>();
    event->_fd = fd;
    event->state = static_cast<SharedEventState*>(map);
    // No other holder: a fresh event (what an earlier run left in the file does not count).
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        event->state->manualReset = manualReset ? 1 : 0;
        event->state->signaled.store(initialState ? 1 : 0);
        existed = false;
    } else {
        existed = true;
    }
    ::flock(fd, LOCK_SH); // held for the event's life
    return event;
}

SharedEvent::~SharedEvent() {
    if (state) {
        ::munmap(state, sizeof(SharedEventState));
    }
    if (_fd >= 0) {
        ::close(_fd);
    }
}

} // namespace platform::kernel
